// After the workers: every scheme of every worker is stored once, whole, as its last save wrote it.
// The driver defines WORKERS, COUNT and ROUNDS.
load("schemes_common.js");

var names = storedNames();
eq(names.length, WORKERS * COUNT, "number of schemes: " + names.join("|"));
for (var w = 1; w <= WORKERS; ++w) {
    for (var k = 1; k <= COUNT; ++k) {
        var name = "w" + w + "-" + k;
        eq(names.filter(function (n) { return n === name; }).length, 1, name + " listed once");
        eq(loadMarker(name), 1000 * w + 10 * ROUNDS + k, name);
    }
}
