#include "platform/widgets/commondialog.h"

#include "platform/errorinfo.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalBlocker>
#include <QTranslator>
#include <QValidator>
#include <QWidget>

#include <limits>
#include <optional>

namespace Ordwen {

namespace {

/// Up to four decimals, trailing zeros dropped, in the size box's number format: "10.5", "9".
QString sizeText(double points, const QLocale &locale)
{
    QString text = locale.toString(points, 'f', 4);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

/// The named style of `family` that draws `bold` and `italic`, the one nearest the plain weights when
/// there are several; empty when the family has none (an alias, or a family not installed).
QString styleFor(const QString &family, bool bold, bool italic)
{
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style) != italic || QFontDatabase::bold(family, style) != bold)
            continue;
        const int distance = qAbs(QFontDatabase::weight(family, style) - wanted);
        if (distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

/// Qt's font dialog around what a font chooser must keep.
///
/// Qt's dialog knows whole point sizes only (it opens a 10.5 pt font on 11), opens a plain font of a
/// family without a style called "Normal" on some other style, and answers for a family outside its
/// list (an alias such as "Sans Serif") without the bold it cannot show. So the size box shows the exact
/// size and takes decimals, and what the user did not touch is handed back as it came: the family, the
/// style and the size each count as chosen only once the user picked or typed in their part.
class FontDialogSession final : public QObject
{
public:
    FontDialogSession(QFontDialog &dialog, const FontChoice &preset) : m_dialog(dialog), m_preset(preset)
    {
        // Qt's dialog lists its families, styles and sizes in this order; the size box is the edit that
        // takes numbers.
        const QList<QListView *> lists = dialog.findChildren<QListView *>();
        if (lists.size() == 3) {
            m_familyList = lists[0];
            m_styleList = lists[1];
            m_sizeList = lists[2];
        } else {
            // A dialog laid out otherwise: its answer is taken as it comes.
            m_familyTouched = m_styleTouched = true;
        }
        // Another writing system lists other families: what the dialog then shows is the user's choice.
        if (auto *writingSystems = dialog.findChild<QComboBox *>())
            connect(writingSystems, &QComboBox::activated, this, [this] { m_familyTouched = m_styleTouched = true; });
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
            if (qobject_cast<const QIntValidator *>(edit->validator()))
                m_sizeEdit = edit;
        m_sample = dialog.findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"));
        for (QListView *list : {m_familyList, m_styleList, m_sizeList}) {
            if (!list)
                continue;
            list->installEventFilter(this);
            list->viewport()->installEventFilter(this);
            connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, list] {
                if (m_userOn == list)
                    touch(list);
            });
        }
        if (m_sizeEdit && m_preset.size > 0) {
            const auto *whole = static_cast<const QIntValidator *>(m_sizeEdit->validator());
            auto *sizes = new QDoubleValidator(whole->bottom(), whole->top(), 4, m_sizeEdit);
            sizes->setNotation(QDoubleValidator::StandardNotation);
            m_sizeEdit->setValidator(sizes);
            m_presetText = sizeText(m_preset.size, sizes->locale());
            m_sizeText = m_presetText;
            showSize();
            // After the dialog's own handlers, which write whole sizes into the box.
            connect(m_sizeEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
                m_sizeText = text;
                showSample();
            });
            connect(m_sizeEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
                if (m_userOn == m_sizeList)
                    m_sizeText = text; // a size picked in the list
                else if (text != m_sizeText)
                    showSize(); // the dialog wrote its whole size back after a family or style change
            });
            // The dialog also writes its size into the box without a signal, then shows the new sample.
            connect(&m_dialog, &QFontDialog::currentFontChanged, this, [this] {
                if (m_sizeEdit->text() != m_sizeText)
                    showSize();
                else
                    showSample();
            });
        }
    }

    /// The choice as the dialog answered it, with the parts the user left alone as they came.
    void answer(FontChoice &choice, const QFont &chosen) const
    {
        if (m_familyTouched)
            choice.name = chosen.family();
        if (m_styleTouched) {
            choice.bold = chosen.bold();
            choice.italic = chosen.italic();
        }
        if (m_sizeEdit && m_preset.size > 0) {
            if (m_sizeText != m_presetText) {
                bool ok = false;
                const double typed = m_sizeEdit->validator()->locale().toDouble(m_sizeText, &ok);
                if (ok && typed > 0)
                    choice.size = typed;
                else if (chosen.pointSizeF() > 0)
                    choice.size = chosen.pointSizeF();
            }
        } else if (chosen.pointSizeF() > 0) {
            choice.size = chosen.pointSizeF();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // A list's current entry that changes while the user presses a key or a button on that list is
        // the user's pick; changes at other times are the dialog's own (a new family's styles, sizes).
        QListView *list = nullptr;
        for (QListView *l : {m_familyList, m_styleList, m_sizeList})
            if (l && (watched == l || watched == l->viewport()))
                list = l;
        const QEvent::Type type = e->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            m_userOn = list;
        else if (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease || type == QEvent::FocusOut)
            m_userOn = nullptr;
        return QObject::eventFilter(watched, e);
    }

private:
    void touch(QListView *list)
    {
        if (list == m_familyList)
            m_familyTouched = true;
        else if (list == m_styleList)
            m_styleTouched = true;
    }

    void showSize()
    {
        const QSignalBlocker quiet(m_sizeEdit);
        m_sizeEdit->setText(m_sizeText);
        showSample();
    }

    /// The sample in the size the box shows, decimals included.
    void showSample()
    {
        bool ok = false;
        const double points = m_sizeEdit->validator()->locale().toDouble(m_sizeText, &ok);
        if (!m_sample || !ok || points <= 0 || m_sample->font().pointSizeF() == points)
            return;
        QFont f = m_sample->font();
        f.setPointSizeF(points);
        m_sample->setFont(f);
    }

    QFontDialog &m_dialog;
    const FontChoice m_preset;
    QListView *m_familyList = nullptr;
    QListView *m_styleList = nullptr;
    QListView *m_sizeList = nullptr;
    QLineEdit *m_sizeEdit = nullptr;
    QLineEdit *m_sample = nullptr;
    QObject *m_userOn = nullptr; ///< the list the user is pressing a key or button on
    QString m_presetText; ///< the size box's text for the preset size
    QString m_sizeText; ///< what the size box is to show: the preset, or what the user typed or picked
    bool m_familyTouched = false;
    bool m_styleTouched = false;
};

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
        // The dialog looks for its style by name.
        const QString style = styleFor(choice.name, choice.bold, choice.italic);
        if (!style.isEmpty())
            initial.setStyleName(style);

        QFontDialog dialog(owner);
        // The dialog lists its families when it is given a font: the filter must be in force by then.
        QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
        if (choice.flags & CommonDialog::ScalableOnly)
            options |= QFontDialog::ScalableFonts;
        dialog.setOptions(options);
        dialog.setCurrentFont(initial);
        if (!(choice.flags & CommonDialog::Effects)) {
            // Without effects the chooser offers no underline or strikeout: hide that part.
            for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
                box->hide();
            for (QGroupBox *group : dialog.findChildren<QGroupBox *>())
                if (!group->findChildren<QCheckBox *>().isEmpty())
                    group->hide();
        }
        const FontDialogSession session(dialog, choice);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QFont chosen = dialog.selectedFont();
        session.answer(choice, chosen);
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

bool CommonDialog::useLanguage(const QString &language)
{
    // Qt names its catalogs after locales; the session names its languages with three letters.
    const QString code = language.trimmed().toUpper();
    const QString locale = code == QLatin1String("CHS") ? QStringLiteral("zh_CN")
        : code == QLatin1String("CHT")                  ? QStringLiteral("zh_TW")
                                                        : QString();
    static QPointer<QTranslator> installed; // owned by the application object
    static std::optional<QString> asked; // the locale whose catalog was asked for last
    if (asked == locale)
        return locale.isEmpty() || installed;
    asked = locale;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (locale.isEmpty())
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QStringLiteral("qtbase_") + locale, folder)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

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
