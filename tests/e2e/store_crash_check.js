// After a kill: the store (checked whole by its first whole-section load in this process) holds exactly
// the schemes of the operations up to the last acknowledged one, or up to the one after it (done, not
// yet acknowledged). Each scheme must be whole. The driver defines LAST (-1: none acknowledged).
load("schemes_common.js");
load("store_crash_worker_ops.js");

// Scheme loads and the list read only the rows they need; a whole load of a section first has SQLite
// check every page of the file, and fails here when one is damaged.
CreateObject("TavBase.UserProfile").call("Load", "ORU", "VoucherPage");

function stateAfter(count) {
    var state = {};
    for (var i = 0; i < count; ++i) {
        var op = operation(i);
        if (op.del)
            delete state[op.name];
        else
            state[op.name] = op.marker;
    }
    return state;
}

function sameState(a, b) {
    var ka = Object.keys(a).sort(), kb = Object.keys(b).sort();
    if (ka.join() !== kb.join())
        return false;
    return ka.every(function (k) { return a[k] === b[k]; });
}

var stored = {};
storedNames().forEach(function (name) {
    check(stored[name] === undefined, name + " listed twice");
    stored[name] = loadMarker(name); // throws when the scheme mixes two saves
});
var acknowledged = stateAfter(LAST + 1), inFlight = stateAfter(LAST + 2);
check(sameState(stored, acknowledged) || sameState(stored, inFlight),
    "after operation " + LAST + " the store holds " + JSON.stringify(stored) + ", expected "
    + JSON.stringify(acknowledged) + " or " + JSON.stringify(inFlight));
print("consistent after", LAST);
