// Lengths in every unit, page measures and print settings, as a host script uses them.
load("lib/assert.js");
function single(x) { return Math.fround(x); }

var p = CreateObject("Ordwen.VoucherPage");

// Each unit, written in its own unit and read back in HIMETRIC.
var cases = [
    [7, 1, 1000], [1, 1440, 2540], [5, 2, 5080], [6, 2.5, 250], [2, 72, 2540], [0, 5, 50], [8, 123.25, 123.25],
];
cases.forEach(function (c) {
    p.put("ScaleMode", c[0]);
    p.put("TopMargin", c[1]);
    p.put("ColWidth", 4, c[1]);
    p.put("ScaleMode", 8);
    eq(p.get("TopMargin"), c[2], "mode " + c[0] + " stores");
    eq(p.get("ColWidth", 4), c[2], "mode " + c[0] + " column width stores");
});

// Centimetres in, inches out: 1000 / 2540 rounded to single precision.
p.put("ScaleMode", 7);
p.put("TopMargin", 1);
p.put("ScaleMode", 5);
eq(p.get("TopMargin"), single(1000 / 2540), "centimetres read in inches");

// User-defined unit, and a scale of 0.
p.put("ScaleMode", 0);
p.put("BottomMargin", 5);
eq(p.get("BottomMargin"), 5, "user unit reads back");
p.put("UserDefinedScale", 20);
eq(p.get("BottomMargin"), 2.5, "a new scale changes how it reads");
p.put("UserDefinedScale", 0);
fails(11, function () { p.get("BottomMargin"); }, "scale 0 get");
p.put("BottomMargin", 3);
p.put("ScaleMode", 8);
eq(p.get("BottomMargin"), 0, "scale 0 put stores 0");

// A mode outside the table fails both ways and keeps the stored value.
p.put("LeftMargin", 77);
p.put("ScaleMode", 42);
fails(5, function () { p.get("LeftMargin"); }, "invalid mode get");
fails(5, function () { p.put("LeftMargin", 1); }, "invalid mode put");
p.put("ScaleMode", 8);
eq(p.get("LeftMargin"), 77, "stored value kept");

// Pixels: one inch of pixels at the screen's resolution is 2540 HIMETRIC.
p.put("ScaleMode", 5);
p.put("RightMargin", 1);
p.put("ScaleMode", 3);
var ppi = p.get("RightMargin");
check(ppi > 0, "pixels per inch");
p.put("RightMargin", ppi * 2);
p.put("ScaleMode", 8);
eq(Math.round(p.get("RightMargin")), 5080, "two inches of pixels");

// NoteWidth and NoteHeight.
p.put("ScaleMode", 8);
for (var i = 1; i <= 7; i++) p.put("ColWidth", i, i * 100);
p.put("DetailMode", 0);
eq(p.get("NoteWidth"), 100 + 200 + 600 + 700, "no detail columns");
p.put("DetailMode", 2);
eq(p.get("NoteWidth"), 2800, "all seven columns");
p.put("h1", 500); p.put("h2", 400); p.put("SizeHeaderHeight", 600); p.put("SizeTotalHeight", 700);
p.put("SizeEntryHeight", 50); p.put("LinesPerNote", 0);
eq(p.get("NoteHeight"), 500 + 1200 + 600 + 700, "without lines");
p.put("LinesPerNote", 10);
eq(p.get("NoteHeight"), 3500, "with ten lines");

// SetPrintSetting: detail mode from the options, line heights from the fonts, unit restored.
[[1, 1, 0], [2, 0, 3], [0, 1, 1]].forEach(function (c) {
    p.put("PrintCy", c[0]); p.put("PrintQty", c[1]); p.put("ScaleMode", 7);
    p.call("SetPrintSetting");
    eq(p.get("DetailMode"), c[2], "DetailMode for " + c[0] + "/" + c[1]);
    eq(p.get("ScaleMode"), 7, "unit restored");
});
p.put("ScaleMode", 8);
var big = CreateObject("StdFont"); big.put("Size", 20);
p.putref("TitleFont", big);
p.call("SetPrintSetting");
check(p.get("h1") > p.get("h2"), "a 20 pt title line is taller than a 9 pt text line");
print("units ok");
