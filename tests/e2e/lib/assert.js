// Checks shared by the end-to-end scripts; a script takes them with load("lib/assert.js").
// A failed check throws, which ends the script with exit status 1 and the message on standard error.

function check(cond, what) {
    if (!cond)
        throw new Error("check failed: " + what);
}

function show(v) {
    if (typeof v === "string")
        return JSON.stringify(v);
    return String(v);
}

// Strict equality; NaN equals NaN, and -0 differs from 0 (a bit-for-bit comparison of numbers).
function eq(actual, expected, what) {
    if (!Object.is(actual, expected))
        throw new Error(what + ": expected " + show(expected) + ", got " + show(actual));
}

// Runs fn and expects an automation error with that number.
function fails(number, fn, what) {
    var error;
    try {
        fn();
    } catch (e) {
        error = e;
    }
    if (error === undefined)
        throw new Error(what + ": no error, expected error " + number);
    if (error.number !== number)
        throw new Error(what + ": expected error " + number + ", got " + (error.number !== undefined ? "error " + error.number + " " : "") + error.message);
    return error;
}

function same(a, b, what) {
    check(SameObject(a, b), what + ": not the same object");
}

function notSame(a, b, what) {
    check(!SameObject(a, b), what + ": the same object");
}
