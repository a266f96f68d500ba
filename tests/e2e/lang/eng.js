var expectedDefaultName = "Default settings", otherNames = ["缺省设置", "預設設定"];
load("../lib/defaultscheme.js");
