// Opens the page-setup dialog for a person (here: xdialog.sh with real key events) and prints what
// it returned and what the store holds afterwards.
var page = CreateObject("Ordwen.VoucherPage");
var confirmed = page.call("ShowSetupWindow");
var names = page.call("LoadSettings");
var stored = [];
for (var i = 1; names !== Nothing && i <= names.get("Count"); i++)
    stored.push(names.get("Item", i));
print("result", confirmed, "schemes", stored.join(","));
