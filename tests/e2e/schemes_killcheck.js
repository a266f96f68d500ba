// After a process was killed in the middle of its saves: each scheme loads whole (one marker) and is
// at least as new as the last save that returned True. The driver defines LAST, the last marker
// printed for each name (0 when none), and TOP, the highest marker printed.
load("schemes_common.js");

// The save that was cut off, if it got as far as its commit.
var cut = "k" + (TOP + 1) % 5;
for (var i = 0; i < 5; ++i) {
    var name = "k" + i;
    var cutOff = name === cut ? TOP + 1 : -1;
    var marker = loadMarker(name);
    if (LAST[name] === 0) {
        // Never confirmed: either not stored, or stored whole by the save that was cut off.
        check(marker === undefined || marker === cutOff, name + " unconfirmed but stored as " + marker);
        continue;
    }
    check(marker !== undefined, name + " lost after a save that returned True");
    check(marker === LAST[name] || marker === cutOff, name + " is " + marker + ", last confirmed " + LAST[name]);
}
// The store still takes saves.
saveMarked("after", 7);
eq(loadMarker("after"), 7, "a save after the kill");
