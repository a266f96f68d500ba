// The script host's bridge: values in both directions, wrappers, Nothing, calls by dispatch id and
// the errors that calls throw.
load("lib/assert.js");

var p = CreateObject("Ordwen.VoucherPage");
var f = CreateObject("StdFont");

// Numbers: integral values in the 32-bit range travel as Long, anything else as Double.
p.put("Color", 1, 2147483647);
eq(p.get("Color", 1), 2147483647, "largest Long");
p.put("Color", 1, -2147483648);
eq(p.get("Color", 1), -2147483648, "smallest Long");
fails(6, function () { p.put("Color", 1, 2147483648); }, "one past the Long range is a Double that overflows");
p.put("UserDefinedScale", 0.1);
eq(p.get("UserDefinedScale"), 0.1, "a Double keeps every bit");
p.put("UserDefinedScale", 4294967296);
eq(p.get("UserDefinedScale"), 4294967296, "a large integral number is a Double");
p.put("TopMargin", 0.1);
eq(p.get("TopMargin"), Math.fround(0.1), "a Single is widened exactly");
eq(f.get("Size"), 9, "Currency as its value");
f.put("Size", 10.5);
eq(f.get("Size"), 10.5, "Currency with decimals");

// Booleans, texts, Null and Empty.
p.put("ReturnOK", true);
eq(p.get("ReturnOK"), true, "Boolean");
p.put("txtCaption", "记账凭证 'x'");
eq(p.get("txtCaption"), "记账凭证 'x'", "String");
fails(94, function () { p.put("txtCaption", null); }, "null is Null, which a text cannot take");
p.put("txtCaption", undefined);
eq(p.get("txtCaption"), "", "undefined is Empty, which a text takes as empty");

// Trailing undefined arguments leave optional parameters out; the value of a put is never left out.
p.put("txtTitle", 3, "币别");
eq(p.get("txtTitle", 3, undefined), "币别", "trailing undefined index dropped");
p.put("txtTitle", 3, undefined, "汇率");
eq(p.get("txtTitle", 3), "汇率", "trailing undefined before the value dropped");
fails(449, function () { p.get("txtTitle", undefined); }, "a required index left out");

// Objects: wrappers pass their object, Nothing the null reference.
p.putref("TitleFont", f);
same(p.get("TitleFont"), f, "wrapper in, same object out");
eq(p.get("Font", 5), Nothing, "a null reference comes back as Nothing itself");
check(Nothing !== null && Nothing !== undefined, "Nothing is neither null nor undefined");
eq(String(Nothing), "Nothing", "Nothing as text");
check(SameObject(Nothing, Nothing), "Nothing is the same as Nothing");
check(!SameObject(f, Nothing), "an object is not Nothing");
notSame(CreateObject("StdFont"), CreateObject("StdFont"), "two new fonts");
fails(13, function () { SameObject(f, 1); }, "SameObject on a number");
check(String(p).indexOf("VoucherPage") >= 0, "a wrapper names its interface: " + String(p));

// Arrays, nested, with objects in them, there and back.
var c = CreateObject("Collection");
c.call("Add", [1, "a", 2.5, [true, null, f]]);
var back = c.get("Item", 1);
check(Array.isArray(back) && back.length === 4, "an array comes back as an array");
eq(back[0], 1, "item 0"); eq(back[1], "a", "item 1"); eq(back[2], 2.5, "item 2");
check(Array.isArray(back[3]), "a nested array");
eq(back[3][0], true, "nested Boolean"); eq(back[3][1], null, "nested Null");
same(back[3][2], f, "an object inside an array");
var loop = []; loop.push(loop);
fails(13, function () { c.call("Add", loop); }, "an array that holds itself");
fails(13, function () { p.put("txtCaption", {}); }, "a plain object");
fails(13, function () { p.put("txtCaption", function () {}); }, "a function");

// Members by name (without regard to letter case) and by dispatch id.
eq(p.dispid("txtCaption"), 0x40030007, "dispatch id of a name");
eq(p.dispid("TXTCAPTION"), 0x40030007, "names match without regard to letter case");
eq(p.dispid(0x40030007), 0x40030007, "dispatch id of a dispatch id");
p.put(0x40030007, "by id");
eq(p.get("txtCaption"), "by id", "put by dispatch id");
eq(p.get(0x68030002, 3), "汇率", "indexed get by dispatch id");
eq(c.call(c.dispid("Item"), 1)[1], "a", "call by dispatch id");
fails(438, function () { p.get("NoSuchMember"); }, "an unknown name");
fails(438, function () { p.dispid("NoSuchMember"); }, "dispatch id of an unknown name");
fails(438, function () { p.get(12345); }, "an unknown dispatch id");
fails(424, function () { p.get.call({}, "txtCaption"); }, "a wrapper method on something that is not a wrapper");

// What a failing call throws.
var e = fails(9, function () { p.get("txtTitle", 11); }, "index out of range");
check(e instanceof Error, "an Error");
eq(e.description, "Subscript out of range", "description");
eq(e.source, "Ordwen", "source");
eq(e.message, "error 9: Subscript out of range", "message");
e = fails(429, function () { CreateObject("No.Such.Class"); }, "an unknown ProgID");
check(e.description.indexOf("No.Such.Class") >= 0, "the description names the ProgID: " + e.description);

// load() reports a file it cannot read as an error of the script.
var loadError;
try { load("lib/no-such-file.js"); } catch (err) { loadError = err; }
check(loadError instanceof Error && loadError.number === undefined, "load of a missing file throws a script error");
print("scripthost ok");
