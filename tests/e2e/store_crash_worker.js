// The child of the crash test: runs a fixed sequence of scheme saves and deletions and acknowledges
// each on standard output ("ack I") only after it returned, until the parent kills it. Operation I
// acts on the scheme "c" + I % 5: every seventh deletes it, the others save it with the marker I + 1.
// With SABOTAGE set, each save is made non-atomic on purpose (first with a wrong caption, then whole),
// which the check after a kill must catch. The driver defines SABOTAGE.
load("schemes_common.js");

load("store_crash_worker_ops.js");

for (var i = 0; i < 30000; ++i) {
    var op = operation(i);
    var p = CreateObject("Ordwen.VoucherPage");
    if (op.del) {
        eq(p.call("DeleteSetting", op.name), true, "DeleteSetting " + op.name);
    } else {
        markPage(p, op.marker);
        if (SABOTAGE) {
            p.put("txtCaption", "half");
            eq(p.call("SaveSetting", op.name), true, "SaveSetting " + op.name);
            p.put("txtCaption", "m" + op.marker);
        }
        eq(p.call("SaveSetting", op.name), true, "SaveSetting " + op.name);
    }
    print("ack", i);
}
