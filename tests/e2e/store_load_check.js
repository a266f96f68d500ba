// After the load run: every acknowledged save is there, whole, as the last acknowledgement of its name
// says, and listed once. The driver defines EXPECTED (name -> marker).
load("schemes_common.js");

var names = storedNames();
var count = 0;
for (var name in EXPECTED) {
    ++count;
    eq(names.filter(function (n) { return n === name; }).length, 1, name + " listed once");
    eq(loadMarker(name), EXPECTED[name], name);
}
eq(names.length, count, "schemes stored: " + names.join("|"));
print("checked", count, "schemes");
