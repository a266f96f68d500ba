var expectedDefaultName = "預設設定", otherNames = ["缺省设置", "Default settings"];
load("../lib/defaultscheme.js");
