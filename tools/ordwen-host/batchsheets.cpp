/*
 * Lays a batch out on sheets, paints them one at a time and says what is wrong with the vouchers
 * on them. Finding how many pages a voucher has means reading it, so counting goes on in slices
 * from the event loop while sheets can already be shown: m_known vouchers are counted, their pages
 * are in m_pages, and the rest are taken to have one page. places() turns a sheet number into
 * vouchers and pages under that assumption, and painting, findings and refusals all go through it.
 * When counting ends and some voucher did not have one page, sheetsChanged() is emitted.
 */
#include "batchsheets.h"

#include "hosttexts.h"
#include "paper.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace OrdwenHost {

using namespace Ordwen::Render;

namespace {
constexpr double HimetricPerMm = 100.0;
// 4 ms, short enough for the interface to stay responsive between slices.
constexpr qint64 SliceNs = 4'000'000; // counting from the event loop, at a time
} // namespace

// With `asGiven` the paper is taken in the orientation it has; otherwise it may be turned for a
// single voucher and is upright for stacked ones. Problems go to `notes` and a layout is returned
// in all cases.
SheetLayout sheetLayoutFor(
    const PrintLayout &layout, const QSizeF &paperMm, std::optional<int> perSheet, bool asGiven, QStringList &notes)
{
    const QSizeF page = layout.pageSize();
    const QSizeF need = page / HimetricPerMm;
    const QPageSize paper(paperMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (asGiven) {
        Fit fit;
        fit.tooWide = std::max(0.0, need.width() - paperMm.width());
        fit.tooTall = std::max(0.0, need.height() - paperMm.height());
        if (!perSheet && !fit.fits())
            notes << fitWarning(need, paper, fit);
    }
    if (!perSheet) {
        if (asGiven)
            return SheetLayout(page, paperMm * HimetricPerMm, 1);
        const Fit fit = fitOnPaper(need, paper);
        if (const QString warning = fitWarning(need, paper, fit); !warning.isEmpty())
            notes << warning;
        return SheetLayout(page, OrdwenHost::paperMm(paper, fit.orientation) * HimetricPerMm, 1);
    }
    const QSizeF upright = asGiven ? paperMm : OrdwenHost::paperMm(paper, QPageLayout::Portrait);
    const int fitting = SheetLayout::fitting(page.height(), upright.height() * HimetricPerMm);
    int n = *perSheet == 0 ? fitting : *perSheet;
    // The same tolerance of 0.01 mm as in stacked(), but here a count that is too high is noted
    // and replaced by the one from fitting(), where stacked() gives up.
    if (n * page.height() > upright.height() * HimetricPerMm + 1) {
        notes << hostText(
            QT_TRANSLATE_NOOP("oru",
                "每张纸放不下 %1 张凭证：纸张 %2 可打印的高度为 %3 mm，一张凭证（连同边距）高 %4 mm；最多放得下 %5 张"))
                     .arg(n)
                     .arg(paper.name())
                     .arg(upright.height(), 0, 'f', 1)
                     .arg(need.height(), 0, 'f', 1)
                     .arg(fitting * page.height() <= upright.height() * HimetricPerMm + 1 ? fitting : 0);
        n = fitting;
    }
    if (need.width() > upright.width() + 0.01) {
        Fit across;
        across.tooWide = need.width() - upright.width();
        notes << fitWarning(need, paper, across);
    }
    return SheetLayout(page, upright * HimetricPerMm, n);
}

BatchSheets::BatchSheets(std::shared_ptr<const VoucherRenderer> renderer, VoucherSource source, SheetLayout layout,
    bool cutMarks, QStringList notes, qreal dpi)
    : m_renderer(std::move(renderer)), m_source(std::move(source)), m_layout(layout), m_cutMarks(cutMarks),
      m_notes(std::move(notes)), m_dpi(dpi)
{
}

qint64 BatchSheets::pageTotal() const
{
    // Pages counted so far plus one for each voucher not counted yet. With 10 vouchers, 4 of them
    // counted at 6 pages together, that makes 6 + 6 = 12.
    return m_pages.pages() + (m_source.count() - m_known);
}

int BatchSheets::sheetCount() const
{
    return int(std::min<qint64>(m_layout.sheetCount(pageTotal()), std::numeric_limits<int>::max()));
}

QSizeF BatchSheets::sheetSize(int) const
{
    return m_layout.sheet() / HimetricPerMm;
}

QList<BatchSheets::Place> BatchSheets::places(int sheet) const
{
    QList<Place> out;
    for (const SheetSlot &slot : m_layout.slots(sheet, pageTotal())) {
        Place place;
        place.origin = slot.origin;
        // Pages past the counted ones map to one voucher each. With 4 vouchers counted at 6 pages,
        // page 8 is voucher 4 + (8 - 6) = 6, counted from 0.
        if (slot.page < m_pages.pages()) {
            const auto [v, p] = m_pages.at(slot.page);
            place.voucher = v;
            place.page = p;
        } else {
            place.voucher = m_known + qsizetype(slot.page - m_pages.pages()); // not counted yet: one page
        }
        out << place;
    }
    return out;
}

BatchVoucher BatchSheets::voucher(qsizetype index) const
{
    // A copy: the kept one may go when the next is read.
    if (const BatchVoucher *kept = m_read.object(index))
        return *kept;
    BatchVoucher read = m_source.read(index);
    m_read.insert(index, new BatchVoucher(read));
    return read;
}

QString BatchSheets::where(const BatchVoucher &voucher, qsizetype index) const
{
    if (!voucher.origin.file.isEmpty())
        return QStringLiteral("%1:%2: ").arg(voucher.origin.file).arg(voucher.origin.line);
    return QStringLiteral("#%1: ").arg(index + 1);
}

void BatchSheets::paintSheet(int index, QPainter &painter, qreal dpi) const
{
    const QSizeF sheet = sheetSize(index);
    painter.save();
    // The sheet is in millimetres, hence 25.4 to the inch here, while the scale below is for
    // HIMETRIC. Clipping keeps a voucher larger than the paper from being painted outside the
    // sheet.
    painter.setClipRect(QRectF(0, 0, sheet.width() / 25.4 * dpi, sheet.height() / 25.4 * dpi));
    const qreal scale = dpi / 2540.0; // device pixels per HIMETRIC
    for (const Place &place : places(index)) {
        const BatchVoucher read = voucher(place.voucher);
        if (read) {
            drawOnSheet(painter, *m_renderer, *read.voucher, place.page, place.origin, dpi);
            continue;
        }
        // A voucher that cannot be read keeps its place, crossed out, with why.
        const QRectF box(place.origin * scale, m_layout.page() * scale);
        // A line of 0.3 mm, at least one pixel wide so that it stays visible on a small preview.
        painter.setPen(QPen(QColor(0xc0, 0x20, 0x20), std::max(1.0, 30 * scale)));
        painter.drawRect(box);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        QFont font = painter.font();
        // Letters of 4 mm, 47 pixels at 300 dpi, with a floor of 6 so that the size does not fall
        // to zero.
        font.setPixelSize(std::max(6, qRound(400 * scale)));
        painter.setFont(font);
        painter.drawText(box.adjusted(300 * scale, 300 * scale, -300 * scale, -300 * scale),
            Qt::AlignCenter | Qt::TextWordWrap, read.errorText());
    }
    if (m_cutMarks)
        drawCutMarks(painter, m_layout, dpi);
    painter.restore();
}

QStringList BatchSheets::findings(int index) const
{
    if (index < 0 || index >= sheetCount())
        return {};
    QStringList out = m_notes;
    for (const Place &place : places(index)) {
        const BatchVoucher read = voucher(place.voucher);
        if (!read) {
            out << read.errorText();
            continue;
        }
        for (const Finding &finding : m_renderer->findings(*read.voucher, m_dpi)) {
            // Finding pages count from 1 and places from 0; page 0 stands for the whole voucher,
            // so such a finding shows on every sheet that has a page of it.
            if (finding.page == 0 || finding.page == place.page + 1)
                out << where(read, place.voucher) + finding.message();
        }
    }
    return out;
}

// The first reason found on the sheet, in slot order; an empty string means that nothing stands
// against printing it.
QString BatchSheets::refusal(int index, qreal dpi) const
{
    for (const Place &place : places(index)) {
        const BatchVoucher read = voucher(place.voucher);
        if (!read)
            return read.errorText();
        if (const std::optional<QString> why = m_renderer->problem(*read.voucher, dpi))
            return where(read, place.voucher) + *why;
    }
    return {};
}

bool BatchSheets::countSome(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    const qsizetype count = m_source.count();
    // A negative budget means no limit. The clock is looked at between vouchers, so a slice can
    // overrun by the time one voucher takes.
    while (m_known < count && (budgetNs < 0 || clock.nsecsElapsed() < budgetNs)) {
        // Read straight from the source, so that counting does not push the vouchers of the
        // visible sheets out of m_read. An unreadable one counts as one page, the place where
        // paintSheet() draws its crossed box.
        const BatchVoucher read = m_source.read(m_known);
        const int pages = read ? m_renderer->pageCount(*read.voucher) : 1;
        m_pages.append(pages);
        m_allSingle = m_allSingle && pages == 1;
        // m_pages and m_known must advance together, as places() derives voucher numbers from
        // both.
        ++m_known;
    }
    return m_known >= count;
}

void BatchSheets::countPages()
{
    if (counted())
        return;
    // With `this` as context the call is dropped if the object goes first. An unfinished slice
    // queues the next, which lets other events in between.
    QTimer::singleShot(0, this, [this] {
        if (!countSome(SliceNs)) {
            countPages();
            return;
        }
        // If all vouchers had one page, the assumption held and no sheet has moved, so nothing is
        // emitted.
        if (!m_allSingle) {
            m_read.clear();
            Q_EMIT sheetsChanged();
        }
    });
}

void BatchSheets::countAllPages()
{
    // Signals only when this call itself met the first voucher that has not exactly one page.
    const bool wasSingle = m_allSingle;
    countSome(-1);
    if (wasSingle && !m_allSingle)
        Q_EMIT sheetsChanged();
}

} // namespace OrdwenHost
