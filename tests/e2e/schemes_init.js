// Creates the store file with a section of another application, so that the workers find a store
// but no scheme tables: the first saves of all of them race to create those.
load("lib/assert.js");

var profile = CreateObject("TavBase.UserProfile");
profile.call("Load", "OTHER", "Section");
var table = CreateObject("ADODB.Recordset");
table.get("Fields").call("Append", "FName", 202, 10);
table.call("Open");
profile.get("Dictionary").call("SetItem", "Section", table);
profile.call("Save", "OTHER", "Section");
eq(CreateObject("Ordwen.VoucherPage").call("LoadSettings"), Nothing, "no scheme table yet");
