// A short tour of the voucher page layout object, as a host program drives it through automation.
// Run it with: scripts/run.sh [--lang CHS|CHT|ENG]

var page = CreateObject("Ordwen.VoucherPage");

// Captions of the voucher's header and footer, and two column titles of the entry grid.
page.put("txtCaption", "记账凭证");
page.put("txtVchDate", "日期：");
page.put("txtPreparer", "制单人：");
page.put("txtTitle", 1, "摘要");
page.put("txtTitle", 6, "借方");
print("caption:", page.get("txtCaption"));
print("date label:", page.get("txtVchDate"), "| preparer label:", page.get("txtPreparer"));
print("column titles 1 and 6:", page.get("txtTitle", 1), page.get("txtTitle", 6));

// Colours are RGB values stored as they are given (blue in the high byte).
page.put("Color", 4, 0x800000);
print("header text colour: 0x" + page.get("Color", 4).toString(16).toUpperCase());

// The four fonts; Font(1) is the voucher header's font, the same object as TitleFont.
var title = page.get("Font", 1);
title.put("Name", "Noto Serif CJK SC");
title.put("Size", 14);
title.put("Bold", true);
print("title font:", page.get("TitleFont").get("Name"), page.get("TitleFont").get("Size") + " pt",
      "bold:", page.get("TitleFont").get("Bold"), "shared with Font(1):", SameObject(title, page.get("TitleFont")));

// Lengths are given in the caller's unit (ScaleMode 7: centimetres) and kept in HIMETRIC.
page.put("ScaleMode", 7);
page.put("TopMargin", 1.5);
page.put("ColWidth", 1, 4);
print("top margin:", page.get("TopMargin"), "cm; summary column:", page.get("ColWidth", 1), "cm");
page.put("ScaleMode", 8);
print("top margin:", page.get("TopMargin"), "HIMETRIC (hundredths of a millimetre)");

// Options and their defaults.
print("scale mode:", page.get("ScaleMode"), "| user scale:", page.get("UserDefinedScale"),
      "| automatic currency and quantity columns allowed:", page.get("AllowAutoPrintCyAndQty"));

// The default scheme is stored under "缺省设置" rendered in the session language; the host's
// resource loader shows what that name is in each language.
["CHS", "CHT", "ENG"].forEach(function (language) {
    var loader = CreateObject("ZelRESLOADER.Loader");
    loader.put("ResFileBaseName", "oru");
    loader.put("LanguageID", language);
    print("default scheme name (" + language + "):", loader.call("LoadString", "缺省设置"));
});

// A copy takes every layout member of its source.
var copy = CreateObject("Ordwen.VoucherPage");
copy.call("CopyFrom", page);
print("copy caption:", copy.get("txtCaption"), "| copy top margin:", copy.get("TopMargin"),
      "| copy shares the title font:", SameObject(copy.get("Font", 1), page.get("Font", 1)));
