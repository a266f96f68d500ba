// The page-setup form's captions in the session language, their mnemonics, and the numeric boxes
// sized for the longest number they can show in the form's font.

#include "dialog/dialogtexts.h"
#include "dialog/fieldbindings.h"
#include "dialog/frmvchpgsetup_p.h"
#include "dialog/mnemonics.h"
#include "host/failure.h"
#include "host/mmts.h"
#include "platform/widgets/numericbox.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include <limits>
#include <span>

namespace Ordwen {

void frmVchPgSetupPrivate::ApplyCaptions()
{
    using namespace DialogTexts;
    ignoringFailure([&] { SetFormFont(q); });
    ignoringFailure([&] { q->setWindowTitle(tt(DialogTexts::Caption)); });

    // Every caption first as plain text; the frames' titles stay so.
    auto setCaption = [this](const char *name, const QString &text) {
        QWidget *w = control(QString::fromLatin1(name));
        if (!w)
            raiseError(StdError::ObjectRequired);
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(label->buddy() ? Mnemonics::marked(text, QChar()) : text);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setText(Mnemonics::marked(text, QChar()));
        else if (auto *frame = qobject_cast<QGroupBox *>(w))
            frame->setTitle(text);
    };
    for (const ControlCaption &c : TopBand)
        ignoringFailure([&] { setCaption(c.control, tt(c.source)); });
    for (int i = 0; i < 6; ++i)
        ignoringFailure([&] { need(m_tab).setTabText(i, Mnemonics::marked(tt(TabCaptions[i]), QChar())); });
    const std::span<const ControlCaption> pages[] = {VoucherTab, EntryTab, SizeTab, OptionsTab, FontTab, ColorTab};
    for (const std::span<const ControlCaption> &page : pages)
        for (const ControlCaption &c : page)
            ignoringFailure([&] { setCaption(c.control, tt(c.source)); });
    // The two labels that depend on the adjustment flags.
    ignoringFailure(
        [&] { setCaption("Label1(27)", tt(m_adjustVoucher && m_voucherList ? AdjustPeriodLabel : PeriodLabel)); });
    ignoringFailure(
        [&] { setCaption("Label1(11)", tt(m_adjustVoucher && !m_voucherList ? AdjustPeriodLabel : DateLabel)); });
    ignoringFailure([&] { applyMnemonics(); });
    ignoringFailure([&] { fitNumberBoxes(); }); // after the form's font is set

    const QString placeholder = tt(FontPreviewPlaceholder);
    for (QLabel *preview : m_lblFont)
        ignoringFailure([&] { need(preview).setText(placeholder); });

    // Boxes are named by their labels, the swatches by their buttons.
    for (QLabel *label : q->findChildren<QLabel *>())
        if (QWidget *buddy = label->buddy())
            buddy->setAccessibleName(Mnemonics::unmarked(label->text()));
    for (int i = 0; i < 12; ++i)
        if (auto *button = qobject_cast<QAbstractButton *>(control(QStringLiteral("btnColor(%1)").arg(i))))
            m_lblclr[i]->setAccessibleName(Mnemonics::unmarked(button->text()));
    // (A form without its controls, the measuring instance, has no labels, buddies or buttons here.)
}

void frmVchPgSetupPrivate::applyMnemonics()
{
    using namespace DialogTexts;
    // A control takes a mnemonic when it is a button or a box's label.
    auto caption = [this](const char *name) -> QString {
        QWidget *w = control(QString::fromLatin1(name));
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->buddy() ? Mnemonics::unmarked(label->text()) : QString();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            return Mnemonics::unmarked(button->text());
        return {};
    };
    auto setMarked = [this](const char *name, const QString &text, QChar letter) {
        QWidget *w = control(QString::fromLatin1(name));
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(Mnemonics::marked(text, letter));
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setText(Mnemonics::marked(text, letter));
    };
    struct Page
    {
        QList<const char *> controls;
        QStringList captions;
    };
    Page pages[6];
    const std::span<const ControlCaption> tables[] = {VoucherTab, EntryTab, SizeTab, OptionsTab, FontTab, ColorTab};
    QStringList everyPageCaption;
    for (int p = 0; p < 6; ++p) {
        QList<const char *> names;
        if (p == 0)
            names << "Label1(27)"
                  << "Label1(11)";
        for (const ControlCaption &c : tables[p])
            names << c.control;
        for (const char *name : names) {
            const QString text = caption(name);
            if (text.isEmpty())
                continue;
            pages[p].controls << name;
            pages[p].captions << text;
        }
        everyPageCaption << pages[p].captions;
    }

    // The band, the closing buttons and the tabs are seen with every page: each gets a letter, the one
    // the pages want least, and the controls of each page share the letters left.
    QStringList bandCaptions;
    for (const ControlCaption &c : TopBand)
        bandCaptions << caption(c.control);
    for (int i = 0; i < 6; ++i)
        bandCaptions << Mnemonics::unmarked(need(m_tab).tabText(i));
    const QHash<QChar, int> demand = Mnemonics::demandOf(everyPageCaption);
    const QList<QChar> bandLetters = Mnemonics::assign(bandCaptions, {}, &demand);
    QSet<QChar> taken;
    for (qsizetype i = 0; i < bandLetters.size(); ++i) {
        if (i < qsizetype(std::size(TopBand)))
            setMarked(TopBand[i].control, bandCaptions[i], bandLetters[i]);
        else
            m_tab->setTabText(
                int(i - qsizetype(std::size(TopBand))), Mnemonics::marked(bandCaptions[i], bandLetters[i]));
        if (!bandLetters[i].isNull())
            taken.insert(bandLetters[i]);
    }
    for (const Page &page : pages) {
        const QList<QChar> letters = Mnemonics::assign(page.captions, taken);
        for (qsizetype i = 0; i < letters.size(); ++i)
            setMarked(page.controls[i], page.captions[i], letters[i]);
    }
}

void frmVchPgSetupPrivate::fitNumberBoxes()
{
    // Each numeric box is wide enough for the longest number the fill can show in it: seven
    // significant digits with a sign, either after "0.000" or with an exponent; the entries per
    // voucher as a 32-bit integer.
    const QString widestLength[] = {numberText(-0.0008888888f), numberText(-8.888888e-38f), numberText(-8.888888e37f)};
    const QString widestCount = QString::number(std::numeric_limits<qint32>::min());
    for (const FieldBinding &b : fieldBindings()) {
        auto *box = qobject_cast<NumericBox *>(control(QString::fromLatin1(b.control)));
        if (!box)
            continue;
        const QFontMetrics fm(box->font());
        int advance = 0;
        if (b.kind == FieldKind::LinesPerNote)
            advance = fm.horizontalAdvance(widestCount);
        else
            for (const QString &text : widestLength)
                advance = qMax(advance, fm.horizontalAdvance(text));
        // What QLineEdit draws the text in: inside its frame, two pixels in from each side, and the
        // text needs one pixel more than its advance.
        const QMargins margins = box->textMargins();
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QSize contents(advance + 1 + 2 * 2 + margins.left() + margins.right(), fm.height());
        const int width = box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width();
        box->setFixedWidth(qMax(width, b.kind == FieldKind::LinesPerNote ? tw(885) : tw(900)));
    }
}

} // namespace Ordwen
