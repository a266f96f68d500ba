// A voucher file of arbitrary bytes, read by the voucher reader and drawn by the renderer, as
// `ordwen-host --voucher FILE --render` does. The reader accepts a file or refuses it with a line and a
// column inside the file; a file it accepts is valid JSON (Qt's own JSON reader reads it, with the same
// member names and texts) and a voucher within the format's limits; the renderer draws its first and
// last page, in three layouts, on an image of the page's size, or says why the layout cannot print it.

#include "fuzzsupport.h"

#include "platform/widgets/application.h"
#include "render/sample.h"
#include "render/voucher.h"
#include "render/voucherrenderer.h"
#include "settings/voucherpage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <vector>

using namespace Ordwen;
using namespace Ordwen::Render;

namespace {

// Low resolution keeps an image small: the sample voucher is about 240 by 170 pixels.
constexpr qreal kDpi = 30;

std::vector<std::unique_ptr<VoucherRenderer>> &renderers()
{
    static std::vector<std::unique_ptr<VoucherRenderer>> all;
    return all;
}

// The sample layout; the same with both kinds of details and two entry lines a page; and one whose
// amount columns are too narrow for digit cells, with three.
void makeRenderers()
{
    ComPtr<VoucherPage> sample = VoucherPage::create();
    applySampleLayout(*sample);
    renderers().push_back(std::make_unique<VoucherRenderer>(*sample));

    ComPtr<VoucherPage> details = VoucherPage::create();
    applySampleLayout(*details);
    details->setPrintCy(0);
    details->setPrintQty(0);
    details->setLinesPerNote(2);
    renderers().push_back(std::make_unique<VoucherRenderer>(*details));

    ComPtr<VoucherPage> narrow = VoucherPage::create();
    applySampleLayout(*narrow);
    narrow->setColWidth(6, narrow->colWidth(6) / 4);
    narrow->setColWidth(7, narrow->colWidth(7) / 4);
    narrow->setLinesPerNote(3);
    renderers().push_back(std::make_unique<VoucherRenderer>(*narrow));
}

void checkRefusal(const QByteArray &bytes, const VoucherError &e)
{
    if (e.message.isEmpty())
        OrdwenFuzz::fail("a refusal without a message");
    if (e.line < 1 || e.column < 1)
        OrdwenFuzz::fail("a refusal outside the file", e.toString());
    // The line lies in the file (bytes counted as lines: a column is counted in characters).
    if (e.line > bytes.count('\n') + 1)
        OrdwenFuzz::fail("a refusal past the last line", e.toString());
    if (!e.toString().startsWith(QStringLiteral("line %1, column %2: ").arg(e.line).arg(e.column)))
        OrdwenFuzz::fail("a refusal's text does not start with its place", e.toString());
}

// A caption as Qt reads it: a text, or a whole number written as a number (as "attachments": 3).
bool sameText(const QJsonObject &o, const char *key, const QString &ours)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return ours.isEmpty();
    if (v.isDouble()) {
        bool ok = false;
        return ours.toDouble(&ok) == v.toDouble() && ok;
    }
    // Qt drops a U+FEFF that starts a text (it decodes each text as a UTF-8 file of its own); JSON keeps it.
    QString kept = ours;
    if (kept.startsWith(QChar(0xfeff)) && !v.toString().startsWith(QChar(0xfeff)))
        kept.remove(0, 1);
    return v.isString() && v.toString() == kept;
}

// What the reader accepted is JSON that Qt reads the same.
void compareWithQt(QByteArray bytes, const VoucherData &v)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        OrdwenFuzz::fail("accepted a file that is not JSON", error.errorString());
    const QJsonObject o = doc.object();
    const std::pair<const char *, const QString *> texts[] = {{"date", &v.date}, {"group", &v.group},
        {"number", &v.number}, {"note", &v.note}, {"preparer", &v.preparer}, {"reference", &v.reference}};
    for (const auto &[key, value] : texts)
        if (!sameText(o, key, *value))
            OrdwenFuzz::fail("a text reads otherwise than Qt reads it", QString::fromLatin1(key));
    const QJsonArray entries = o.value(QLatin1String("entries")).toArray();
    if (entries.size() != v.entries.size())
        OrdwenFuzz::fail("another number of entries than Qt reads");
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QJsonObject e = entries[k].toObject();
        if (!sameText(e, "summary", v.entries[k].summary) || !sameText(e, "account", v.entries[k].account))
            OrdwenFuzz::fail("an entry's text reads otherwise than Qt reads it", QString::number(k + 1));
    }
}

void checkVoucher(const VoucherData &v)
{
    if (v.activeRow < 0 || v.activeRow > v.entries.size() || v.activeColumn < 0 || v.activeColumn > 7)
        OrdwenFuzz::fail("an active cell outside the grid");
    for (const QString *t : {&v.date, &v.note, &v.number, &v.attachments, &v.approver})
        if (t->size() > 1000)
            OrdwenFuzz::fail("a text over 1000 characters accepted");
    // The totals lie within the range of amounts (debitTotal() saturates where they would not).
    std::optional<Money> debit = Money();
    std::optional<Money> credit = Money();
    for (const VoucherEntry &e : v.entries) {
        debit = debit ? debit->plus(e.debit) : std::nullopt;
        credit = credit ? credit->plus(e.credit) : std::nullopt;
    }
    if (!debit || !credit || *debit != v.debitTotal() || *credit != v.creditTotal())
        OrdwenFuzz::fail("a total outside the range of amounts");
}

void render(const VoucherData &v)
{
    for (const auto &renderer : renderers()) {
        if (renderer->problem(v))
            continue;
        const int pages = renderer->pageCount(v);
        if (pages < 1)
            OrdwenFuzz::fail("a voucher of no pages");
        const QSizeF size = renderer->layout().pageSize() * kDpi / 2540.0;
        for (int index : {0, pages - 1}) {
            const QImage image = renderer->renderImage(v, index, kDpi);
            if (image.isNull() || std::abs(image.width() - size.width()) > 1
                || std::abs(image.height() - size.height()) > 1)
                OrdwenFuzz::fail(
                    "a page image of the wrong size", QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
            if (pages == 1)
                break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)argc;
    (void)argv;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureGuiApplication();
    makeRenderers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const VoucherParseResult parsed = parseVoucher(bytes);
    if (!parsed) {
        checkRefusal(bytes, parsed.error);
        return 0;
    }
    compareWithQt(bytes, *parsed.voucher);
    checkVoucher(*parsed.voucher);
    render(*parsed.voucher);
    return 0;
}
