// Second process: reads the table back with its field definitions and typed values; another user sees
// nothing. The driver defines EXPECT_ROWS (true for the saving user).
load("lib/assert.js");

var profile = CreateObject("TavBase.UserProfile");
profile.call("Load", "E2E", "Tables");
var dict = profile.get("Dictionary");
if (!EXPECT_ROWS) {
    eq(dict.get("Count"), 0, "another user's section is empty");
} else {
    eq(dict.get("Count"), 1, "one table");
    eq(dict.call("KeyAt", 1), "Typed", "its key");
    var rs = dict.call("GetValue", "Typed");
    var fields = rs.get("Fields");
    var defs = [["FSingle", 4], ["FMoney", 6], ["FFlag", 11], ["FBig", 20], ["FText", 202], ["FNumeric", 131]];
    eq(fields.get("Count"), defs.length, "field count");
    defs.forEach(function (d, i) {
        var f = fields.get("Item", i);
        eq(f.get("Name"), d[0], "field " + i + " name");
        eq(f.get("Type"), d[1], "field " + i + " type");
    });
    eq(fields.get("Item", "ftext").get("DefinedSize"), 20, "text size, field found in any letter case");
    eq(rs.get("RecordCount"), 4, "rows");
    rs.call("MoveFirst");
    var expected = [
        [1.5, 10.5, true, 9007199254740991, "凭证 'A'", 0.25],
        [-0.125, -922337203685477.5, false, -5, "", 3],
        [3.25, 0, true, 0, "第三行", -1.5],
        [null, null, null, null, null, null],
    ];
    expected.forEach(function (r, row) {
        check(!rs.get("EOF"), "row " + row + " present");
        ["FSingle", "FMoney", "FFlag", "FBig", "FText", "FNumeric"].forEach(function (name, i) {
            eq(rs.get("Collect", name), r[i], "row " + row + " " + name);
        });
        rs.call("MoveNext");
    });
    check(rs.get("EOF"), "no further rows");
    rs.put("Filter", "FText = '凭证 ''A''' Or FBig < 0");
    eq(rs.get("RecordCount"), 2, "a filter over the loaded rows");
}
print("read");
