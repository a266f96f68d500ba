#include "platform/widgets/commondialog.h"

#include "platform/errorinfo.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QWidget>

namespace Ordwen {

namespace {

class QtChooser final : public CommonChooser
{
public:
    bool chooseFont(FontChoice &choice, QWidget *owner) override
    {
        QFont initial(choice.name);
        if (choice.size > 0)
            initial.setPointSizeF(choice.size);
        initial.setBold(choice.bold);
        initial.setItalic(choice.italic);
        initial.setStrikeOut(choice.strikethrough);
        initial.setUnderline(choice.underline);

        QFontDialog dialog(initial, owner);
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        if (choice.flags & CommonDialog::ScalableOnly)
            dialog.setOption(QFontDialog::ScalableFonts);
        if (!(choice.flags & CommonDialog::Effects)) {
            // Without effects the chooser offers no underline or strikeout: hide that part.
            for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
                box->hide();
            for (QGroupBox *group : dialog.findChildren<QGroupBox *>())
                if (!group->findChildren<QCheckBox *>().isEmpty())
                    group->hide();
        }
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QFont chosen = dialog.selectedFont();
        choice.name = chosen.family();
        if (chosen.pointSizeF() > 0)
            choice.size = chosen.pointSizeF();
        choice.bold = chosen.bold();
        choice.italic = chosen.italic();
        if (choice.flags & CommonDialog::Effects) {
            choice.strikethrough = chosen.strikeOut();
            choice.underline = chosen.underline();
        }
        return true;
    }

    bool chooseColor(ColorChoice &choice, QWidget *owner) override
    {
        QColorDialog dialog(owner);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (choice.flags & CommonDialog::RgbInit)
            dialog.setCurrentColor(CommonDialog::toQColor(choice.color));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice.color = CommonDialog::fromQColor(dialog.selectedColor());
        return true;
    }
};

CommonChooser *g_chooser = nullptr;

} // namespace

CommonDialog::CommonDialog(QObject *parent) : QObject(parent) { }

void CommonDialog::setChooser(CommonChooser *c)
{
    g_chooser = c;
}

CommonChooser &CommonDialog::chooser()
{
    static QtChooser qtChooser;
    return g_chooser ? *g_chooser : qtChooser;
}

QColor CommonDialog::toQColor(qint32 value)
{
    const auto v = quint32(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

qint32 CommonDialog::fromQColor(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return qint32(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

QWidget *CommonDialog::owner() const
{
    QObject *p = parent();
    while (p && !p->isWidgetType())
        p = p->parent();
    return p ? static_cast<QWidget *>(p)->window() : nullptr;
}

void CommonDialog::raiseCancel()
{
    raiseError(CancelErrorNumber, QStringLiteral("Cancel was selected."), errorSource());
}

void CommonDialog::showFont()
{
    FontChoice choice {fontName, fontSize, fontBold, fontItalic, fontStrikethru, fontUnderline, flags};
    if (!chooser().chooseFont(choice, owner())) {
        if (cancelError)
            raiseCancel();
        return;
    }
    fontName = choice.name;
    fontSize = choice.size;
    fontBold = choice.bold;
    fontItalic = choice.italic;
    fontStrikethru = choice.strikethrough;
    fontUnderline = choice.underline;
}

void CommonDialog::showColor()
{
    ColorChoice choice {color, flags};
    if (!chooser().chooseColor(choice, owner())) {
        if (cancelError)
            raiseCancel();
        return;
    }
    color = choice.color;
}

} // namespace Ordwen
