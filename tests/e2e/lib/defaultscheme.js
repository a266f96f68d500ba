// The default scheme's name in the session language. Run with a fresh --store; the caller defines
// `expectedDefaultName` (the name in the session language) and `otherNames` (its renderings in other
// languages) before loading this file.
load("assert.js");

var page = CreateObject("Ordwen.VoucherPage");
eq(page.get("SettingName"), "", "a new object's SettingName is empty");

// An empty name stands for the default scheme, which is stored under the object's default name.
eq(page.call("SaveSetting", ""), true, "SaveSetting of the default scheme");
eq(page.get("SettingName"), "", "SettingName stays empty for the default scheme");
var list = page.call("LoadSettings");
check(list !== Nothing, "LoadSettings lists the saved scheme");
eq(list.get("Count"), 1, "one scheme stored");
eq(list.get("Item", 1), expectedDefaultName, "the default scheme's name");

// Saving under that name explicitly is saving the default scheme; a rendering of another language is
// an ordinary scheme name.
page.put("SettingName", "x");
eq(page.call("SaveSetting", expectedDefaultName), true, "SaveSetting under the default name");
eq(page.get("SettingName"), "", "the default name is blanked in SettingName");
eq(page.call("LoadSettings").get("Count"), 1, "still one scheme");
otherNames.forEach(function (name) {
    eq(page.call("SaveSetting", name), true, "SaveSetting " + name);
    eq(page.get("SettingName"), name, name + " is an ordinary scheme name here");
});
eq(page.call("LoadSettings").get("Count"), 1 + otherNames.length, "schemes stored");
print("default scheme name ok:", expectedDefaultName);
