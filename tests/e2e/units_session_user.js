// The session's user id is learnt when the setup form first loads, here as the measuring surface of the
// first conversion in a unit other than HIMETRIC or the user's own; colour rows saved before carry 0.
load("lib/assert.js");

function userOfColorRows(name) {
    var profile = CreateObject("TavBase.UserProfile");
    profile.call("Load", "ORU", "VoucherPageColor");
    var rs = profile.get("Dictionary").call("GetValue", "VoucherPageColor");
    rs.put("Filter", "FSettingName = '" + name + "'");
    eq(rs.get("RecordCount"), 12, name + ": twelve colour rows");
    return rs.get("Collect", "FUserID");
}

var p = CreateObject("Ordwen.VoucherPage");
p.put("ScaleMode", 0);
p.put("TopMargin", 3);                 // the user's own unit needs no surface
eq(p.call("SaveSetting", "before"), true, "save before any form loaded");
eq(userOfColorRows("before"), 0, "rows saved before the first load");

p.put("ScaleMode", 7);
p.get("TopMargin");                    // the first conversion through the surface loads the form
eq(p.call("SaveSetting", "after"), true, "save after the surface loaded");
eq(userOfColorRows("after"), 77, "rows saved after it carry --user");
print("session user ok");
