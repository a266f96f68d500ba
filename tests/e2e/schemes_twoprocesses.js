// One stage of two processes sharing one store file; the driver runs the stages one after the other.
load("schemes_common.js");

if (STAGE === 1) {
    saveMarked("first", 1);
    saveMarked("O'Brien", 2);
    saveMarked("", 3);
} else if (STAGE === 2) {
    // A second process sees what the first saved, and changes it.
    var names = storedNames();
    eq(names.length, 3, "schemes after the first process: " + names.join("|"));
    eq(names[0], "first", "first listed");
    eq(names[1], "O'Brien", "second listed");
    eq(loadMarker("first"), 1, "first");
    eq(loadMarker("O'Brien"), 2, "O'Brien");
    eq(loadMarker(""), 3, "the default scheme");
    saveMarked("first", 11);
    eq(CreateObject("Ordwen.VoucherPage").call("DeleteSetting", "O'Brien"), true, "DeleteSetting");
    saveMarked("second", 12);
} else {
    eq(storedNames().length, 3, "three schemes after the second process: " + storedNames().join("|"));
    eq(loadMarker("first"), 11, "first as the second process saved it");
    eq(loadMarker("second"), 12, "second");
    eq(loadMarker(""), 3, "the default scheme is untouched");
    eq(loadMarker("O'Brien"), undefined, "O'Brien is deleted");
}
