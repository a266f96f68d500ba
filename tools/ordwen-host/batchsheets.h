#pragma once

#include "sheetsource.h"

#include "render/sheetlayout.h"
#include "render/vouchersource.h"

#include <QCache>
#include <QObject>

#include <optional>

namespace OrdwenHost {

/// How the preview and its printing put the voucher pages of a batch on paper of `paperMm`: without
/// `perSheet` one page a sheet, the paper turned as printing turns it; with it (1 to 3, 0 for as many as
/// fit the paper's height) that many one above the other on the upright paper, or as many as fit. With
/// `asGiven` the paper is never turned (a printer's paper as its dialog left it). What does not fit is
/// said in `notes`.
Ordwen::Render::SheetLayout sheetLayoutFor(const Ordwen::Render::PrintLayout &layout, const QSizeF &paperMm,
    std::optional<int> perSheet, bool asGiven, QStringList &notes);

/// The sheets of a batch of vouchers as a SheetSource: each voucher is read when a sheet that holds it is
/// drawn or asked about, and the last few read are kept. The batch is opened at once: until its vouchers
/// have been counted (a slice at a time from the event loop, countPages()), a voucher not yet read is
/// taken to fill one page, and sheetsChanged() says when the count came out otherwise.
class BatchSheets : public QObject, public SheetSource
{
    Q_OBJECT

public:
    /// `dpi`: the resolution findings are measured at; `notes`: said on every sheet (the paper's fit).
    BatchSheets(std::shared_ptr<const Ordwen::Render::VoucherRenderer> renderer, Ordwen::Render::VoucherSource source,
        Ordwen::Render::SheetLayout layout, bool cutMarks, QStringList notes, qreal dpi);

    int sheetCount() const override;
    QSizeF sheetSize(int) const override;
    void paintSheet(int index, QPainter &painter, qreal dpi) const override;
    QStringList findings(int index) const override;
    QString refusal(int index, qreal dpi) const override;

    /// Starts counting the pages of every voucher from the event loop, a few milliseconds at a time.
    void countPages();
    /// Counts the pages of every voucher now.
    void countAllPages();
    bool counted() const { return m_known >= m_source.count(); }

Q_SIGNALS:
    /// The sheets came out otherwise than taken before the vouchers were counted.
    void sheetsChanged();

private:
    struct Place
    {
        qsizetype voucher = 0;
        int page = 0;
        QPointF origin;
    };
    QList<Place> places(int sheet) const;
    qint64 pageTotal() const;
    Ordwen::Render::BatchVoucher voucher(qsizetype index) const;
    QString where(const Ordwen::Render::BatchVoucher &voucher, qsizetype index) const;
    bool countSome(qint64 budgetNs);

    std::shared_ptr<const Ordwen::Render::VoucherRenderer> m_renderer;
    Ordwen::Render::VoucherSource m_source;
    Ordwen::Render::SheetLayout m_layout;
    bool m_cutMarks = false;
    QStringList m_notes;
    qreal m_dpi = 0;
    Ordwen::Render::BatchPages m_pages; // of the vouchers counted so far
    qsizetype m_known = 0;
    bool m_allSingle = true;
    mutable QCache<qsizetype, Ordwen::Render::BatchVoucher> m_read {16};
};

} // namespace OrdwenHost
