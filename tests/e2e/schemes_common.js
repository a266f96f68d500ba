// Marked schemes for the store's end-to-end runs: every save writes one marker into every caption,
// title, length, colour and font size, so that a loaded scheme shows which save it came from and
// whether it mixes two.
load("lib/assert.js");

var CAPTIONS = ["txtCaption", "txtPeriod", "txtCurrency", "txtVchDate", "txtTransDate", "txtSerialNum",
    "txtReference", "txtVchGroup", "txtVchNum", "txtAtt", "txtSettleType", "txtSettNo", "txtChecker",
    "txtPreparer", "txtPoster", "txtCashier", "txtHandle", "TxtTransNo", "txtTotal", "txtApprove",
    "txtFootNote", "txtAdjustVoucher", "txtAdjustPeriod"];
var LENGTHS = ["SizeHeaderHeight", "SizeEntryHeight", "SizeTotalHeight", "TopMargin", "BottomMargin",
    "LeftMargin", "RightMargin"];

function fontSizeFor(marker) { return 1 + marker % 500; }

function markPage(p, marker) {
    var text = "m" + marker;
    CAPTIONS.forEach(function (c) { p.put(c, text); });
    for (var i = 1; i <= 10; ++i) p.put("txtTitle", i, text);
    LENGTHS.forEach(function (l) { p.put(l, marker); });
    for (var i = 1; i <= 7; ++i) p.put("ColWidth", i, marker);
    for (var i = 1; i <= 12; ++i) p.put("Color", i, marker);
    for (var i = 1; i <= 4; ++i) p.get("Font", i).put("Size", fontSizeFor(marker));
    p.put("LinesPerNote", marker);
}

// The one marker of a loaded page; throws when any member carries another.
function markerOf(p, what) {
    var marker = p.get("LinesPerNote");
    var text = "m" + marker;
    CAPTIONS.forEach(function (c) { eq(p.get(c), text, what + " " + c); });
    for (var i = 1; i <= 10; ++i) eq(p.get("txtTitle", i), text, what + " txtTitle(" + i + ")");
    LENGTHS.forEach(function (l) { eq(p.get(l), marker, what + " " + l); });
    for (var i = 1; i <= 7; ++i) eq(p.get("ColWidth", i), marker, what + " ColWidth(" + i + ")");
    for (var i = 1; i <= 12; ++i) eq(p.get("Color", i), marker, what + " Color(" + i + ")");
    for (var i = 1; i <= 4; ++i) eq(p.get("Font", i).get("Size"), fontSizeFor(marker), what + " Font(" + i + ")");
    return marker;
}

function saveMarked(name, marker) {
    var p = CreateObject("Ordwen.VoucherPage");
    markPage(p, marker);
    eq(p.call("SaveSetting", name), true, "SaveSetting " + name);
}

// The marker of a stored scheme, or undefined when it is not stored.
function loadMarker(name) {
    var p = CreateObject("Ordwen.VoucherPage");
    if (!p.call("GetSetting", name))
        return undefined;
    return markerOf(p, name);
}

function storedNames() {
    var list = CreateObject("Ordwen.VoucherPage").call("LoadSettings");
    var names = [];
    if (SameObject(list, Nothing))
        return names;
    for (var i = 1; i <= list.get("Count"); ++i) names.push(list.call("Item", i));
    return names;
}
