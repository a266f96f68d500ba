// Editing the page-setup form's fields: each box and option writes its member of the working copy, a
// box left with a value its member refuses takes the focus back, and the font and colour choosers
// edit their members.

#include "dialog/fieldbindings.h"
#include "dialog/frmvchpgsetup_p.h"
#include "host/failure.h"
#include "host/hostutility.h"
#include "platform/dispatchcall.h"
#include "platform/widgets/commondialog.h"
#include "platform/widgets/float3d.h"
#include "platform/widgets/inttext3d.h"
#include "settings/voucherpage.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <cmath>
#include <limits>

namespace Ordwen {

namespace {

/// A box's value for a single-precision member; error 6 beyond its range.
float toSingle(double v)
{
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max())))
        raiseError(StdError::Overflow);
    return float(v);
}

} // namespace

void frmVchPgSetupPrivate::writeField(const FieldBinding &b, QWidget *box)
{
    if (m_isFilling || !m_workingPage)
        return;
    // A value the page cannot take (a length beyond its range) is not stored; typing goes on.
    ignoringFailure([&] {
        switch (b.kind) {
        case FieldKind::Caption:
        case FieldKind::Title:
            setFieldText(*m_workingPage, b, m_adjustVoucher, m_voucherList, static_cast<QLineEdit *>(box)->text());
            return;
        case FieldKind::Length:
        case FieldKind::ColumnWidth:
            setFieldLength(*m_workingPage, b, toSingle(static_cast<Float3D *>(box)->value()));
            return;
        case FieldKind::LinesPerNote:
            m_workingPage->setLinesPerNote(static_cast<IntText3D *>(box)->value());
            return;
        case FieldKind::Option:
            return;
        }
    });
}

void frmVchPgSetupPrivate::validateField(const FieldBinding &b, NumericBox *box, bool &cancel)
{
    // A box that loses the focus only because a refused box takes it back is not being left.
    if (m_isFilling || m_refusedBox)
        return;
    switch (b.refusal) {
    case Refusal::None:
        return;
    case Refusal::Zero:
        cancel = box->numericValue() == 0;
        break;
    case Refusal::ZeroOrBelow:
        cancel = static_cast<IntText3D *>(box)->value() <= 0;
        break;
    }
    if (!cancel)
        return;
    // The focus has already gone to the next control; taking it back makes that one lose it at once,
    // and its own value, refused or not, must not pull the focus further.
    m_refusedBox = box;
    box->setFocus(Qt::OtherFocusReason);
    m_refusedBox = nullptr;
}

void frmVchPgSetupPrivate::tabChanged()
{
    // A box that refused its value while its page went away holds the focus on a hidden page: the
    // page comes back, so that what is typed goes where the user sees it.
    QWidget *focus = q->focusWidget();
    if (!focus || focus->isVisible() || !m_tab->isVisible())
        return;
    for (int i = 0; i < m_tab->count(); ++i) {
        if (m_tab->widget(i)->isAncestorOf(focus)) {
            m_tab->setCurrentIndex(i);
            focus->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void frmVchPgSetupPrivate::optionToggled(int group, int index, bool checked)
{
    // Toggled, not clicked: an option chosen through the accessibility interface, or by a script,
    // is written as one chosen with the mouse or the keyboard.
    if (!checked || m_isFilling || !m_workingPage)
        return;
    setOptionValue(*m_workingPage, OptionGroup(group), index);
}

void frmVchPgSetupPrivate::unitToggled(bool checked)
{
    if (!checked || m_isFilling)
        return;
    FillControls(m_workingPage.get());
}

// ---------------------------------------------------------------------------------------------------
// The font and colour choosers

namespace {

/// A chooser command: a cancelled chooser ends it silently, any other failure is reported.
template<class Fn> void runChooser(Fn &&body) noexcept
{
    try {
        body();
    } catch (...) {
        const ErrorRecord rec = recordFromCurrentException(QStringLiteral("Ordwen"));
        if (rec.number == CommonDialog::CancelErrorNumber && rec.source == CommonDialog::errorSource())
            return;
        ErrorInfo::set(rec);
        HostUtility::ReportError(rec);
    }
}

} // namespace

void frmVchPgSetupPrivate::btnFontClick(int index)
{
    runChooser([&] {
        const AutoObject font(need(m_workingPage).font(index + 1));
        if (!font)
            raiseError(StdError::ObjectNotSet);
        // The entry number font may be any font; the others must scale.
        m_cmd->flags = index == 3 ? CommonDialog::ScreenFonts | CommonDialog::PrinterFonts
                                  : CommonDialog::ScreenFonts | CommonDialog::PrinterFonts | CommonDialog::ScalableOnly;
        m_cmd->fontName = font.get(QStringLiteral("Name")).toString();
        m_cmd->fontBold = font.get(QStringLiteral("Bold")).toBool();
        m_cmd->fontItalic = font.get(QStringLiteral("Italic")).toBool();
        m_cmd->fontSize = double(float(font.get(QStringLiteral("Size")).toDouble()));
        m_cmd->fontStrikethru = font.get(QStringLiteral("Strikethrough")).toBool();
        m_cmd->fontUnderline = font.get(QStringLiteral("Underline")).toBool();
        m_cmd->cancelError = true;
        m_cmd->showFont();

        font.put(QStringLiteral("Name"), Variant(m_cmd->fontName));
        font.put(QStringLiteral("Size"), Variant(m_cmd->fontSize));
        font.put(QStringLiteral("Bold"), Variant(m_cmd->fontBold));
        font.put(QStringLiteral("Italic"), Variant(m_cmd->fontItalic));

        showFontPreview(
            index, m_cmd->fontName, m_cmd->fontBold, m_cmd->fontItalic, font.get(QStringLiteral("Size")).toDouble());
    });
}

void frmVchPgSetupPrivate::btnColorClick(int index)
{
    runChooser([&] {
        VoucherPage &working = need(m_workingPage);
        m_cmd->flags = CommonDialog::RgbInit | CommonDialog::FullOpen;
        m_cmd->color = working.color(index + 1);
        m_cmd->cancelError = true;
        m_cmd->showColor();
        working.setColor(index + 1, m_cmd->color);
        setBackground(m_lblclr[index], CommonDialog::toQColor(m_cmd->color));
    });
}

} // namespace Ordwen
