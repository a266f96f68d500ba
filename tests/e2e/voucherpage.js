// The voucher page object through automation: creation, defaults, every member by name and by
// dispatch id, index errors, font slots and CopyFrom.
load("lib/assert.js");

function newPage() { return CreateObject("Ordwen.VoucherPage"); }

// Creation by ProgID; an unknown ProgID cannot be created.
check(String(newPage()).indexOf("_VoucherPage") >= 0, "Ordwen.VoucherPage creates a _VoucherPage");
fails(429, function () { CreateObject("Ordwen.NoSuchPage"); }, "unknown ProgID");

var captions = ["txtCaption", "txtPeriod", "txtCurrency", "txtVchDate", "txtTransDate", "txtSerialNum",
    "txtReference", "txtVchGroup", "txtVchNum", "txtAtt", "txtSettleType", "txtSettNo", "txtChecker",
    "txtPreparer", "txtPoster", "txtCashier", "txtHandle", "TxtTransNo", "txtTotal", "txtApprove", "txtFootNote"];
var lengths = [["h1", 0x6803000C], ["h2", 0x6803000B], ["SizeHeaderHeight", 0x6803000A],
    ["SizeEntryHeight", 0x68030009], ["SizeTotalHeight", 0x68030008], ["TopMargin", 0x68030007],
    ["BottomMargin", 0x68030006], ["LeftMargin", 0x68030005], ["RightMargin", 0x68030004]];

// Plain members: [name, dispatch id, default, sample value].
var plain = [
    ["UserDefinedScale", 0x40030001, 10, 2.75],
    ["DetailMode", 0x40030004, 0, 3],
    ["ReturnOK", 0x40030005, false, true],
    ["SettingName", 0x40030006, "", "月末凭证"],
    ["PrintCy", 0x40030026, 0, 2],
    ["ViewRmb", 0x40030027, 0, 1],
    ["PrintQty", 0x40030028, 0, 1],
    ["LinesPerNote", 0x40030029, 0, 12],
    ["ScaleMode", 0x4003002A, 8, 7],
    ["AllowAutoPrintCyAndQty", 0x4003002B, true, false],
    ["txtAdjustVoucher", 0x4003003D, "", "调整日期："],
    ["txtAdjustPeriod", 0x4003003E, "", "调整期间："],
];
captions.forEach(function (name, i) { plain.push([name, 0x40030007 + i, "", name + " 文字"]); });
lengths.forEach(function (l, i) { plain.push([l[0], l[1], 0, 1234.5 + i]); });

// Indexed members: [name, dispatch id, valid indexes, sample value for index i].
var indexed = [
    ["txtTitle", 0x68030002, 10, function (i) { return "标题" + i; }],
    ["ColWidth", 0x68030003, 7, function (i) { return 100.25 * i; }],
    ["Color", 0x68030001, 12, function (i) { return i === 12 ? -1 : 0x010203 * i; }],
];

// Every member has its fixed dispatch id, whatever the letter case of the name.
var others = [["TitleFont", 0x4003002C], ["TextFont", 0x4003002D], ["TabHeadFont", 0x4003002E],
    ["MoneyFont", 0x4003002F], ["NoteWidth", 0x6803000E], ["NoteHeight", 0x6803000D],
    ["SetPrintSetting", 0x6003000F], ["DeleteSetting", 0x60030012], ["GetSetting", 0x60030013],
    ["SaveSetting", 0x60030014], ["CopyFrom", 0x60030015], ["ShowSetupWindow", 0x60030016],
    ["LoadSettings", 0x60030017], ["Font", 0x68030000]];
var probe = newPage();
plain.concat(indexed, others).forEach(function (m) {
    eq(probe.dispid(m[0]), m[1], "dispatch id of " + m[0]);
    eq(probe.dispid(m[0].toUpperCase()), m[1], "dispatch id of " + m[0].toUpperCase());
});

// Defaults of a new object.
var fresh = newPage();
plain.forEach(function (m) {
    eq(fresh.get(m[0]), m[2], "default " + m[0]);
    eq(fresh.get(m[1]), m[2], "default " + m[0] + " by dispatch id");
});
indexed.forEach(function (m) {
    for (var i = 1; i <= m[2]; i++)
        eq(fresh.get(m[0], i), m[0] === "txtTitle" ? "" : 0, "default " + m[0] + "(" + i + ")");
});
eq(fresh.get("NoteWidth"), 0, "default NoteWidth");
eq(fresh.get("NoteHeight"), 0, "default NoteHeight");
var stdFont = CreateObject("StdFont");
for (var k = 1; k <= 4; k++) {
    var df = fresh.get("Font", k);
    eq(df.get("Name"), stdFont.get("Name"), "Font(" + k + ") starts as a default font: name");
    eq(df.get("Size"), stdFont.get("Size"), "Font(" + k + ") starts as a default font: size");
    eq(df.get("Bold"), false, "Font(" + k + ") starts as a default font: bold");
}

// Write and read every plain member by name and by dispatch id, each on an object of its own so that
// a member that writes into another one shows.
plain.forEach(function (m) {
    var byName = newPage();
    byName.put(m[0], m[3]);
    eq(byName.get(m[0]), m[3], m[0] + " put and get by name");
    eq(byName.get(m[1]), m[3], m[0] + " put by name, get by dispatch id");
    var byId = newPage();
    byId.put(m[1], m[3]);
    eq(byId.get(m[0]), m[3], m[0] + " put by dispatch id, get by name");
    plain.forEach(function (o) {
        if (o[0] !== m[0])
            eq(byName.get(o[0]), o[2], "writing " + m[0] + " leaves " + o[0]);
    });
});
indexed.forEach(function (m) {
    var byName = newPage(), byId = newPage();
    for (var i = 1; i <= m[2]; i++) {
        byName.put(m[0], i, m[3](i));
        byId.put(m[1], i, m[3](i));
    }
    for (i = 1; i <= m[2]; i++) {
        eq(byName.get(m[0], i), m[3](i), m[0] + "(" + i + ") by name");
        eq(byName.get(m[1], i), m[3](i), m[0] + "(" + i + ") put by name, get by dispatch id");
        eq(byId.get(m[0], i), m[3](i), m[0] + "(" + i + ") put by dispatch id");
    }
});

// Indexes outside their range fail with error 9, on get and put, and change nothing.
var bounded = newPage();
indexed.forEach(function (m) {
    bounded.put(m[0], 1, m[3](1));
    bounded.put(m[0], m[2], m[3](m[2]));
    [0, m[2] + 1, -1].forEach(function (bad) {
        fails(9, function () { bounded.get(m[0], bad); }, m[0] + "(" + bad + ") get");
        fails(9, function () { bounded.put(m[0], bad, m[3](2)); }, m[0] + "(" + bad + ") put");
    });
    eq(bounded.get(m[0], 1), m[3](1), m[0] + "(1) unchanged by the failed puts");
    eq(bounded.get(m[0], m[2]), m[3](m[2]), m[0] + "(" + m[2] + ") unchanged by the failed puts");
    for (var i = 2; i < m[2]; i++)
        eq(bounded.get(m[0], i), m[0] === "txtTitle" ? "" : 0, m[0] + "(" + i + ") unchanged by the failed puts");
});

// Font slots: Font(1..4) are TitleFont, TabHeadFont, TextFont and MoneyFont themselves.
var slots = ["TitleFont", "TabHeadFont", "TextFont", "MoneyFont"];
var fp = newPage();
slots.forEach(function (slot, i) {
    same(fp.get("Font", i + 1), fp.get(slot), "Font(" + (i + 1) + ") is " + slot);
    same(fp.get("Font", i + 1), fp.get("Font", i + 1), "Font(" + (i + 1) + ") is the same object each time");
});
notSame(fp.get("Font", 2), fp.get("Font", 3), "the slots are distinct fonts");
[0, 5, -1, 100].forEach(function (bad) { eq(fp.get("Font", bad), Nothing, "Font(" + bad + ") is Nothing"); });

// A get hands out the stored font: changing it changes the object's font.
fp.get("Font", 3).put("Bold", true);
eq(fp.get("TextFont").get("Bold"), true, "a change through Font(3) shows in TextFont");

// putref through a slot shares the caller's font; through Font(Index) it stores a clone.
slots.forEach(function (slot, i) {
    var page = newPage();
    var shared = CreateObject("StdFont");
    shared.put("Size", 11);
    page.putref(slot, shared);
    same(page.get(slot), shared, slot + " holds the caller's font");
    same(page.get("Font", i + 1), shared, "Font(" + (i + 1) + ") after " + slot + " putref");
    shared.put("Size", 12);
    eq(page.get(slot).get("Size"), 12, "a change of the shared font shows in " + slot);

    var original = CreateObject("StdFont");
    original.put("Name", "Serif " + i);
    original.put("Size", 20 + i);
    page.putref("Font", i + 1, original);
    notSame(page.get(slot), original, "Font(" + (i + 1) + ") putref stores a clone");
    eq(page.get(slot).get("Name"), "Serif " + i, "the clone has the name");
    eq(page.get(slot).get("Size"), 20 + i, "the clone has the size");
    original.put("Size", 40);
    eq(page.get(slot).get("Size"), 20 + i, "a later change of the caller's font does not reach " + slot);
    eq(shared.get("Size"), 12, "the font held before is left alone");
});

// Font(5) putref succeeds and changes nothing.
var untouched = newPage();
var before = slots.map(function (s) { return untouched.get(s); });
untouched.putref("Font", 5, CreateObject("StdFont"));
untouched.putref("Font", 0, CreateObject("StdFont"));
slots.forEach(function (s, i) { same(untouched.get(s), before[i], "Font(5) and Font(0) putref leave " + s); });

// Font(Index) putref: a non-font is a type mismatch before the index counts; Nothing is error 91.
var keep = untouched.get("Font", 1);
[1, 5, 0].forEach(function (index) {
    fails(13, function () { untouched.putref("Font", index, "Arial"); }, "Font(" + index + ") putref of a text");
    fails(13, function () { untouched.putref("Font", index, 12); }, "Font(" + index + ") putref of a number");
    fails(13, function () { untouched.putref("Font", index, null); }, "Font(" + index + ") putref of Null");
});
fails(13, function () { untouched.putref("Font", 1, newPage()); }, "Font(1) putref of an object that is not a font");
fails(91, function () { untouched.putref("Font", 1, Nothing); }, "Font(1) putref of Nothing");
same(untouched.get("Font", 1), keep, "Font(1) unchanged after the failed putrefs");
same(untouched.get("TitleFont"), keep, "TitleFont unchanged after the failed putrefs");

// Fonts take putref only, the other members put only.
fails(450, function () { untouched.put("TitleFont", CreateObject("StdFont")); }, "put on a font slot");
fails(450, function () { untouched.put("Font", 1, CreateObject("StdFont")); }, "put on Font(1)");
fails(450, function () { untouched.putref("txtCaption", CreateObject("StdFont")); }, "putref on a text");
fails(450, function () { untouched.putref("ColWidth", 1, CreateObject("StdFont")); }, "putref on ColWidth");
fails(13, function () { untouched.putref("MoneyFont", "Arial"); }, "putref of a text into a slot");
fails(450, function () { untouched.put("NoteWidth", 1); }, "put on the read-only NoteWidth");
same(untouched.get("TitleFont"), keep, "TitleFont unchanged");

// CopyFrom copies the listed members and leaves DetailMode, h1, h2, ReturnOK and AllowAutoPrintCyAndQty.
var src = newPage();
src.put("UserDefinedScale", 2.5);
src.put("SettingName", "来源方案");
captions.concat(["txtAdjustVoucher", "txtAdjustPeriod"]).forEach(function (n) { src.put(n, "源 " + n); });
var awkward = [1 / 3, 0.1, 1e-7, 123456.789, 2.5, -7.25, 3.4e38];
lengths.forEach(function (l, i) { src.put(l[0], awkward[i % awkward.length]); });
[["PrintCy", 1], ["PrintQty", 2], ["LinesPerNote", 17], ["ViewRmb", 2], ["DetailMode", 3], ["ReturnOK", true],
 ["AllowAutoPrintCyAndQty", false]].forEach(function (v) { src.put(v[0], v[1]); });
for (var t = 1; t <= 10; t++) src.put("txtTitle", t, "源标题" + t);
for (var w = 1; w <= 7; w++) src.put("ColWidth", w, awkward[w - 1]);
for (var col = 1; col <= 12; col++) src.put("Color", col, 0x0A0B0C * col);
for (var s = 1; s <= 4; s++) { src.get("Font", s).put("Name", "Source " + s); src.get("Font", s).put("Size", 8 + s); }

var dst = newPage();
dst.put("h1", 11); dst.put("h2", 22);
dst.put("ScaleMode", 0);
dst.put("UserDefinedScale", 3);
dst.put("DetailMode", 1);
var dstFonts = slots.map(function (slot) { return dst.get(slot); });
dst.call("CopyFrom", src);

eq(dst.get("ScaleMode"), 8, "ScaleMode copied");
eq(dst.get("UserDefinedScale"), 2.5, "UserDefinedScale copied");
eq(dst.get("SettingName"), "来源方案", "SettingName copied");
captions.concat(["txtAdjustVoucher", "txtAdjustPeriod"]).forEach(function (n) { eq(dst.get(n), "源 " + n, n + " copied"); });
lengths.forEach(function (l) {
    if (l[0] !== "h1" && l[0] !== "h2")
        eq(dst.get(l[0]), src.get(l[0]), l[0] + " copied bit for bit");
});
eq(dst.get("h1"), 11, "h1 not copied");
eq(dst.get("h2"), 22, "h2 not copied");
eq(dst.get("DetailMode"), 1, "DetailMode not copied");
eq(dst.get("ReturnOK"), false, "ReturnOK not copied");
eq(dst.get("AllowAutoPrintCyAndQty"), true, "AllowAutoPrintCyAndQty not copied");
[["PrintCy", 1], ["PrintQty", 2], ["LinesPerNote", 17], ["ViewRmb", 2]].forEach(function (v) {
    eq(dst.get(v[0]), v[1], v[0] + " copied");
});
for (t = 1; t <= 10; t++) eq(dst.get("txtTitle", t), "源标题" + t, "txtTitle(" + t + ") copied");
for (w = 1; w <= 7; w++) eq(dst.get("ColWidth", w), src.get("ColWidth", w), "ColWidth(" + w + ") copied bit for bit");
for (col = 1; col <= 12; col++) eq(dst.get("Color", col), 0x0A0B0C * col, "Color(" + col + ") copied");
for (s = 1; s <= 4; s++) {
    notSame(dst.get("Font", s), src.get("Font", s), "Font(" + s + ") is a clone, not shared");
    eq(dst.get("Font", s).get("Name"), "Source " + s, "Font(" + s + ") name copied");
    eq(dst.get("Font", s).get("Size"), 8 + s, "Font(" + s + ") size copied");
    src.get("Font", s).put("Size", 30);
    eq(dst.get("Font", s).get("Size"), 8 + s, "a later change of the source's Font(" + s + ") stays there");
    eq(dstFonts[s - 1].get("Size"), stdFont.get("Size"), "the font the copy held before is left alone");
}

// A copy in another unit: the target takes the unit first, so each length keeps its HIMETRIC value.
var cm = newPage();
cm.put("TopMargin", 1500);
cm.put("ColWidth", 2, 2540);
cm.put("ScaleMode", 7);
var cmCopy = newPage();
cmCopy.call("CopyFrom", cm);
eq(cmCopy.get("ScaleMode"), 7, "ScaleMode 7 copied");
cmCopy.put("ScaleMode", 8);
check(Math.abs(cmCopy.get("TopMargin") - 1500) < 1e-3, "TopMargin through centimetres: " + cmCopy.get("TopMargin"));
check(Math.abs(cmCopy.get("ColWidth", 2) - 2540) < 1e-3, "ColWidth(2) through centimetres: " + cmCopy.get("ColWidth", 2));

// A null source fails with error 91 and copies nothing.
var target = newPage();
target.put("txtCaption", "保留");
fails(91, function () { target.call("CopyFrom", Nothing); }, "CopyFrom Nothing");
eq(target.get("txtCaption"), "保留", "nothing copied from Nothing");
print("voucherpage ok");
