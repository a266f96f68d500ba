// First process: builds a table with one field of each stored type and saves it in the profile store.
load("lib/assert.js");

var rs = CreateObject("ADODB.Recordset");
rs.put("CursorLocation", 3);
var fields = rs.get("Fields");
fields.call("Append", "FSingle", 4, 0, -1);
fields.call("Append", "FMoney", 6, 8, -1);
fields.call("Append", "FFlag", 11, 0, -1);
fields.call("Append", "FBig", 20, 0, -1);
fields.call("Append", "FText", 202, 20, -1);
fields.call("Append", "FNumeric", 131, 0, -1);
rs.call("Open");

var rows = [
    [1.5, 10.5, true, 9007199254740991, "凭证 'A'", 0.25],
    [-0.125, -922337203685477.5, false, -5, "", 3],
    [3.25, 0, true, 0, "第三行", -1.5],
];
rows.forEach(function (r) {
    rs.call("AddNew");
    ["FSingle", "FMoney", "FFlag", "FBig", "FText", "FNumeric"].forEach(function (name, i) {
        rs.put("Collect", name, r[i]);
    });
});
rs.call("AddNew");                 // a fourth row left all Null
rs.call("Update");
fails(3001, function () { rs.put("Collect", "FText", "twenty-one characters"); }, "a text longer than its field");

var profile = CreateObject("TavBase.UserProfile");
profile.call("Load", "E2E", "Tables");
profile.get("Dictionary").call("SetItem", "Typed", rs);
profile.call("Save", "E2E", "Tables");
print("saved");
