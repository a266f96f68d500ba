// Filling the page-setup form from a page: texts, lengths, print options, colours and fonts, each in
// steps that ignore their own failure, all under the filling guard.

#include "dialog/dialogtexts.h"
#include "dialog/fieldbindings.h"
#include "dialog/frmvchpgsetup_p.h"
#include "host/failure.h"
#include "platform/dispatchcall.h"
#include "platform/widgets/commondialog.h"
#include "settings/units.h"
#include "settings/voucherpage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

namespace Ordwen {

namespace {

/// The page being shown; error 91 for none.
VoucherPage &requirePage(VoucherPage *page)
{
    if (!page)
        raiseError(StdError::ObjectNotSet);
    return *page;
}

QString trimSpaces(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

/// The font preview text: name, size and "pt.".
QString fontDescription(const QString &name, double points)
{
    return name + QLatin1Char(' ') + pointSizeText(points) + QStringLiteral(" pt.");
}

} // namespace

void frmVchPgSetupPrivate::FillControls(VoucherPage *page)
{
    if (!m_tab)
        return; // without controls every step fails
    m_isFilling = true;
    fillTexts(page);
    fillLengths(page);
    fillOptions(page);
    fillColours(page);
    fillFonts(page);
    m_isFilling = false;
}

void frmVchPgSetupPrivate::fillTexts(VoucherPage *page)
{
    // Captions and column titles, as stored.
    for (const FieldBinding &b : fieldBindings()) {
        if (b.kind != FieldKind::Caption && b.kind != FieldKind::Title)
            continue;
        ignoringFailure([&] {
            auto *box = qobject_cast<QLineEdit *>(control(QString::fromLatin1(b.control)));
            if (!box)
                raiseError(StdError::ObjectRequired);
            QString text = fieldText(requirePage(page), b, m_adjustVoucher, m_voucherList);
            if (b.kind == FieldKind::Caption && trimSpaces(text).isEmpty()) {
                // A blank adjustment caption shows what it stands for; the member stays blank.
                const Caption shown = boundCaption(Caption(b.member), m_adjustVoucher, m_voucherList);
                if (shown == Caption::txtAdjustVoucher)
                    text = tt(DialogTexts::AdjustPeriodLabel);
                else if (shown == Caption::txtAdjustPeriod)
                    text = tt(DialogTexts::AdjustPeriodPlaceholder);
            }
            box->setText(text);
            box->setCursorPosition(0); // a text longer than its box shows its start
        });
    }
}

void frmVchPgSetupPrivate::fillLengths(VoucherPage *page)
{
    // The unit of the lengths.
    ignoringFailure([&] {
        const int unit = m_optUnit->checkedId();
        requirePage(page).setScaleMode(unit == 0 ? ScaleModes::Centimeters
                : unit == 1                      ? ScaleModes::Inches
                                                 : ScaleModes::Pixels);
    });

    // Lengths in that unit, then the entries per voucher.
    for (const FieldBinding &b : fieldBindings()) {
        if (b.kind != FieldKind::Length && b.kind != FieldKind::ColumnWidth && b.kind != FieldKind::LinesPerNote)
            continue;
        ignoringFailure([&] {
            auto *box = qobject_cast<QLineEdit *>(control(QString::fromLatin1(b.control)));
            if (!box)
                raiseError(StdError::ObjectRequired);
            if (b.kind == FieldKind::LinesPerNote)
                box->setText(QString::number(requirePage(page).linesPerNote()));
            else
                box->setText(numberText(fieldLength(requirePage(page), b)));
            box->setCursorPosition(0);
        });
    }
}

void frmVchPgSetupPrivate::fillOptions(VoucherPage *page)
{
    // Print options, brought into range.
    bool allowAuto = true;
    ignoringFailure([&] {
        VoucherPage &p = requirePage(page);
        allowAuto = p.allowAutoPrintCyAndQty();
        if (!allowAuto) {
            if (p.printCy() == 2)
                p.setPrintCy(0);
            if (p.printQty() == 2)
                p.setPrintQty(0);
        }
    });
    for (OptionGroup g : {OptionGroup::PrintCy, OptionGroup::PrintQty, OptionGroup::ViewRmb}) {
        ignoringFailure([&] {
            VoucherPage &p = requirePage(page);
            qint32 v = optionValue(p, g);
            if (v < 0 || v > 2) {
                v = 0;
                setOptionValue(p, g, v);
            }
            m_optGroups[int(g)]->button(v)->setChecked(true);
        });
    }
    ignoringFailure([&] {
        if (page && !allowAuto) {
            m_optGroups[int(OptionGroup::PrintQty)]->button(2)->setEnabled(false);
            m_optGroups[int(OptionGroup::PrintCy)]->button(2)->setEnabled(false);
        }
    });
}

void frmVchPgSetupPrivate::fillColours(VoucherPage *page)
{
    for (int i = 1; i <= 12; ++i)
        ignoringFailure([&] { setBackground(m_lblclr[i - 1], CommonDialog::toQColor(requirePage(page).color(i))); });
}

void frmVchPgSetupPrivate::fillFonts(VoucherPage *page)
{
    for (int i = 1; i <= 4; ++i) {
        ignoringFailure([&] {
            // Font(i) as the caller reads it: a slot the caller never set holds the default font, which
            // OK stores, so that is what the preview describes.
            const ComPtr<IDispatch> f = requirePage(page).font(i);
            if (!f)
                raiseError(StdError::ObjectNotSet);
            const AutoObject font(f);
            const QString name = font.get(QStringLiteral("Name")).toString();
            const bool bold = font.get(QStringLiteral("Bold")).toBool();
            const bool italic = font.get(QStringLiteral("Italic")).toBool();
            const double size = font.get(QStringLiteral("Size")).toDouble();
            showFontPreview(i - 1, name, bold, italic, size);
        });
    }
}

void frmVchPgSetupPrivate::showFontPreview(int slot, const QString &name, bool bold, bool italic, double size)
{
    QLabel *preview = m_lblFont[slot];
    QFont shown = preview->font();
    shown.setFamilies({name});
    shown.setBold(bold);
    shown.setItalic(italic);
    preview->setFont(shown);
    preview->setText(fontDescription(name, size));
}

} // namespace Ordwen
