// One of N processes saving, loading and listing schemes for a given time. Each save is acknowledged on
// standard output ("ack NAME MARKER") only after SaveSetting returned True; a refused save prints
// "failed NAME". The driver defines WORKER (1 to 16) and SECONDS.
load("schemes_common.js");

var NAMES = 6;
var start = Date.now();
var saves = 0, loads = 0, lists = 0, failed = 0, slowest = 0;
for (var i = 0; Date.now() - start < SECONDS * 1000; ++i) {
    var name = "w" + WORKER + "-" + (i % NAMES);
    if (i % 4 < 2) {
        var marker = 1900 * WORKER + (saves % 1899) + 1;
        var p = CreateObject("Ordwen.VoucherPage");
        markPage(p, marker);
        var began = Date.now();
        var ok = p.call("SaveSetting", name);
        slowest = Math.max(slowest, Date.now() - began);
        if (ok) {
            print("ack", name, marker);
            ++saves;
        } else {
            print("failed", name);
            ++failed;
        }
    } else if (i % 4 == 2) {
        loadMarker(name); // throws when the scheme mixes two saves
        ++loads;
    } else {
        storedNames();
        ++lists;
    }
}
print("done", WORKER, "saves", saves, "failed", failed, "loads", loads, "lists", lists, "slowest", slowest);
