#include "render/batchwriter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

namespace Ordwen::Render {

namespace {

QString escapedXml(const QString &text)
{
    return text.toHtmlEscaped();
}

// The XMP packet of a PDF/A-1b document. Every entry of the document information dictionary that the PDF
// writer puts there (title, program, producer, creation date) must say the same here, so the creation
// date is the one the writer takes when it begins, to the second.
QByteArray archiveMetadata(const PdfDocumentInfo &info, const QDateTime &created)
{
    const QString date = created.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
    QString xmp
        = QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                         "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                         "    <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">\n"
                         "      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n");
    xmp = xmp.arg(escapedXml(info.title));
    if (!info.author.isEmpty())
        xmp += QStringLiteral("      <dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                   .arg(escapedXml(info.author));
    xmp += QStringLiteral("    </rdf:Description>\n"
                          "    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\" "
                          "xmp:CreatorTool=\"%1\" xmp:CreateDate=\"%2\" xmp:ModifyDate=\"%2\"/>\n"
                          "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" "
                          "pdf:Producer=\"Qt %3\"/>\n"
                          "    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\" "
                          "pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n"
                          "  </rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end='w'?>")
               .arg(escapedXml(info.creator), date, QString::fromLatin1(qVersion()));
    return xmp.toUtf8();
}

QString voucherName(const VoucherData &v)
{
    if (v.group.isEmpty())
        return v.number;
    if (v.number.isEmpty())
        return v.group;
    return v.group + QLatin1Char('-') + v.number;
}

QString range(const QString &first, const QString &last)
{
    if (first == last || last.isEmpty())
        return first;
    if (first.isEmpty())
        return last;
    return first + QStringLiteral(" … ") + last;
}

} // namespace

SheetSink::~SheetSink() = default;

BatchWriter::BatchWriter(const VoucherRenderer &renderer, SheetLayout sheets, Settings settings)
    : m_renderer(renderer), m_sheets(sheets), m_settings(settings)
{
}

BatchOutcome BatchWriter::write(const VoucherSource &source, SheetSink &sink, const Progress &progress) const
{
    BatchOutcome out;
    const qreal dpi = sink.dpi();
    const qsizetype total = source.count();
    // A batch of one says nothing of where its voucher stands, as a single voucher never did.
    const bool named = total > 1;
    bool drawing = true;
    QPainter *painter = nullptr;
    int slot = m_sheets.perSheet(); // the first page starts a sheet
    QList<Finding> captionsSaid;

    const auto where = [&](const VoucherOrigin &origin, qsizetype i) {
        if (!named)
            return QString();
        if (origin.file.isEmpty())
            return QStringLiteral("#%1: ").arg(i + 1);
        return QStringLiteral("%1: line %2: ").arg(origin.file).arg(origin.line);
    };
    const auto refuse = [&](qsizetype i, const VoucherOrigin &origin, const QString &reason, bool malformed) {
        out.refused.append({i, origin, reason, malformed});
        if (!m_settings.skipBad)
            drawing = false;
    };
    // Refuses the voucher for its first error finding and says its warnings; true when it is refused.
    const auto judge = [&](qsizetype i, const VoucherOrigin &origin, const QList<Finding> &findings) {
        for (const Finding &f : findings) {
            if (f.isError()) {
                refuse(i, origin, where(origin, i) + f.message(), false);
                return true;
            }
        }
        for (const Finding &f : findings) {
            if (f.kind == Finding::Kind::CaptionShortened) {
                if (captionsSaid.contains(f))
                    continue;
                captionsSaid.append(f);
                out.warnings << f.message();
            } else {
                out.warnings << where(origin, i) + f.message();
            }
        }
        return false;
    };

    // Draws the voucher's pages in the next places; answers whether any page had to give something.
    const auto draw = [&](const VoucherData &voucher) {
        bool gave = false;
        for (int p = 0, pages = m_renderer.pageCount(voucher); p < pages; ++p) {
            if (slot == m_sheets.perSheet()) {
                if (painter && !sink.endSheet())
                    return gave;
                painter = sink.beginSheet(out.sheets);
                if (!painter)
                    return gave;
                ++out.sheets;
                slot = 0;
                if (m_settings.cutMarks)
                    drawCutMarks(*painter, m_sheets, dpi);
            }
            const RenderedPage page = drawOnSheet(*painter, m_renderer, voucher, p, m_sheets.slotOrigin(slot++), dpi);
            gave = gave || !page.findings.isEmpty();
            ++out.pages;
        }
        return gave;
    };

    for (qsizetype i = 0; i < total; ++i) {
        const BatchVoucher read = source.read(i);
        if (!read) {
            refuse(i, read.origin, read.errorText(), true);
        } else if (const VoucherData &voucher = *read.voucher;
                   !voucher.entries.isEmpty() && m_renderer.layout().linesPerNote < 1) {
            refuse(i, read.origin, where(read.origin, i) + m_renderer.problem(voucher, dpi).value_or(QString()), false);
        } else if (m_settings.skipBad || !drawing) {
            // Checked before it is drawn, or only checked once the output is not to be used.
            if (!judge(i, read.origin, m_renderer.findings(voucher, dpi)) && drawing) {
                draw(voucher);
                ++out.vouchers;
            }
        } else {
            // Drawn at once; what had to give is known from the pages as drawn, and only a voucher that had
            // to give something is laid out again for its findings.
            const bool gave = draw(voucher) || voucher.debitTotal() != voucher.creditTotal();
            if (!gave || !judge(i, read.origin, m_renderer.findings(voucher, dpi)))
                ++out.vouchers;
        }
        if (!sink.error().isEmpty()) {
            out.error = sink.error();
            return out;
        }
        if (progress && !progress(i + 1, total)) {
            out.cancelled = true;
            return out;
        }
    }
    if (painter && !sink.endSheet())
        out.error = sink.error();
    return out;
}

PdfSheetSink::PdfSheetSink(QIODevice &device, const QPageLayout &page, const PdfDocumentInfo &info, qreal dpi)
    : m_pdf(std::make_unique<QPdfWriter>(&device))
{
    m_pdf->setCreator(info.creator);
    m_pdf->setTitle(info.title);
    m_pdf->setResolution(qRound(dpi));
    m_pdf->setPageLayout(page);
    if (info.archive) {
        m_pdf->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // The writer stamps the information dictionary with the time it begins, to the second; begin at
        // the start of a second so that the metadata written here carries the same one.
        QDateTime now = QDateTime::currentDateTime();
        if (now.time().msec() > 900) {
            QThread::msleep(unsigned(1000 - now.time().msec()));
            now = QDateTime::currentDateTime();
        }
        m_pdf->setDocumentXmpMetadata(archiveMetadata(info, now));
        m_painter = std::make_unique<QPainter>(m_pdf.get());
    }
}

PdfSheetSink::~PdfSheetSink()
{
    finish();
}

QPainter *PdfSheetSink::beginSheet(qint64 sheet)
{
    if (!m_painter)
        m_painter = std::make_unique<QPainter>(m_pdf.get());
    else if (sheet > 0)
        m_pdf->newPage();
    return m_painter.get();
}

qreal PdfSheetSink::dpi() const
{
    return m_pdf->resolution();
}

void PdfSheetSink::finish()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

PdfDocumentInfo batchDocumentInfo(const VoucherSource &source)
{
    PdfDocumentInfo info;
    if (source.count() == 0)
        return info;
    const BatchVoucher first = source.read(0);
    const BatchVoucher last = source.read(source.count() - 1);
    const VoucherData a = first.voucher.value_or(VoucherData());
    const VoucherData b = last.voucher.value_or(VoucherData());
    QString title = range(voucherName(a), voucherName(b));
    const QString dates = range(a.date, b.date);
    if (!dates.isEmpty())
        title = title.isEmpty() ? dates : title + QStringLiteral(", ") + dates;
    if (title.isEmpty())
        title = QFileInfo(first.origin.file).completeBaseName();
    info.title = title;
    info.author = a.preparer == b.preparer || b.preparer.isEmpty()
        ? a.preparer
        : (a.preparer.isEmpty() ? b.preparer : a.preparer + QStringLiteral(", ") + b.preparer);
    return info;
}

} // namespace Ordwen::Render
