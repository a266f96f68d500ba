// Scheme operations inside a transaction the host holds open on the store join it: the host groups
// several of them into one unit, and its commit or rollback decides for all.
load("lib/assert.js");
load("schemes_common.js");

var host = CreateObject("TavBase.UserProfile");

host.call("BeginTransaction");
saveMarked("joined", 3);
eq(loadMarker("joined"), 3, "a save inside the host's transaction is seen inside it");
host.call("RollbackTransaction");
eq(loadMarker("joined"), undefined, "the host's rollback undoes the save");
eq(storedNames().length, 0, "and the list shows nothing");

host.call("BeginTransaction");
saveMarked("A", 4);
saveMarked("B", 5);
eq(CreateObject("Ordwen.VoucherPage").call("DeleteSetting", "A"), true, "a delete inside the transaction");
eq(host.get("InTransaction"), true, "the host's transaction is still open");
host.call("CommitTransaction");
eq(storedNames().join(","), "B", "the host's commit keeps every operation of the unit");
eq(loadMarker("B"), 5, "scheme B");

// Without a transaction of the host's, each operation is a unit of its own, as always.
saveMarked("C", 6);
eq(loadMarker("C"), 6, "a lone save");
print("ok");
