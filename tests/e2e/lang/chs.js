var expectedDefaultName = "缺省设置", otherNames = ["預設設定", "Default settings"];
load("../lib/defaultscheme.js");
