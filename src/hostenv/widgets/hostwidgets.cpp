// ordwen_hostenv_widgets: the host components' message and input boxes, the help window and the form
// fonts. The host environment loads this library on first use (hostenv/hostwidgets_p.h).

#include "hostenv/hostwidgets_p.h"

#include "platform/dispatchcall.h"
#include "platform/stdfont.h"
#include "platform/widgets/application.h"
#include "platform/widgets/formobject.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

namespace Ordwen::HostEnv {

namespace {

// Character sets of the standard font object for the two Chinese scripts.
constexpr qint16 CharsetGb2312 = 134;
constexpr qint16 CharsetBig5 = 136;
constexpr qint16 CharsetDefault = 1;

enum class Script { Simplified, Traditional, Other };

// Trims and upper-cases first, so " chs" counts as CHS. An empty or unknown code gives Other, for
// which familyForLanguage() returns the default family.
Script scriptOf(const QString &language)
{
    const QString code = language.trimmed().toUpper();
    if (code == QLatin1String("CHS"))
        return Script::Simplified;
    if (code == QLatin1String("CHT"))
        return Script::Traditional;
    return Script::Other;
}

class Widgets final : public HostWidgets
{
public:
    // The Ordwen:: qualifier is needed: the bare name would find this member and recurse without
    // end.
    bool ensureGuiApplication() override { return Ordwen::ensureGuiApplication(); }

    void showErrorBox(const ErrorRecord &error) override
    {
        Ordwen::ensureGuiApplication();
        const QString title = error.source.isEmpty() ? QCoreApplication::applicationName() : error.source;
        QMessageBox box(QMessageBox::Critical, title, error.description, QMessageBox::Ok);
        // The number is filled in first; being digits, it cannot bring in a marker that the source
        // would then replace. Number 5 from "Demo" reads "5 (Demo)".
        box.setInformativeText(QStringLiteral("%1 (%2)").arg(error.number).arg(error.source));
        box.exec();
    }

    // Returns a dialog without a parent, which the caller owns; askText() puts it in a unique_ptr.
    // A QApplication must exist already, since nothing here creates one.
    QInputDialog *createInputDialog(
        const QString &title, const QString &prompt, const QString &text, qint32 maxLength) override
    {
        auto *dialog = new QInputDialog;
        dialog->setInputMode(QInputDialog::TextInput);
        dialog->setWindowTitle(title);
        dialog->setLabelText(prompt);
        if (QLineEdit *edit = dialog->findChild<QLineEdit *>()) {
            // QInputDialog has no length limit of its own, so it is set on the line edit inside.
            // With 5, a proposed "abcdefgh" becomes "abcde"; zero or less sets no limit here.
            if (maxLength > 0)
                edit->setMaxLength(maxLength);
        }
        // Set after the limit, so a proposed text that is too long arrives cut as the user would see it.
        dialog->setTextValue(text);
        return dialog;
    }

    bool askText(const QString &title, const QString &prompt, QString &text, qint32 maxLength) override
    {
        Ordwen::ensureGuiApplication();
        std::unique_ptr<QInputDialog> dialog(createInputDialog(title, prompt, text, maxLength));
        // On cancel `text` stays untouched. An accepted empty text returns true, so callers must
        // go by the result and not by the text.
        if (dialog->exec() != QDialog::Accepted)
            return false;
        text = dialog->textValue();
        return true;
    }

    void showMessageBox(const QString &message) override
    {
        Ordwen::ensureGuiApplication();
        QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), message, QMessageBox::Ok);
        box.exec();
    }

    void openHelpWindow(const HelpRequest &request) override
    {
        if (!Ordwen::ensureGuiApplication())
            raiseError(StdError::Automation, QStringLiteral("Help needs a GUI application"), HelpTool::progId());
        // One window serves successive requests. Closing it deletes it (WA_DeleteOnClose), which
        // sets the QPointer to null, so the next request builds a new one; a plain pointer would
        // dangle.
        static QPointer<QTextBrowser> window;
        if (!window) {
            window = new QTextBrowser;
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setObjectName(QStringLiteral("ordwenHelpWindow"));
            window->setOpenExternalLinks(true);
            window->resize(720, 560);
        }
        // Set before the source, as loading the page may already look up files that lie beside it.
        window->setSearchPaths({QFileInfo(request.path).absolutePath()});
        window->setSource(QUrl::fromLocalFile(request.path));
        // Read after setSource(), since the title comes from the loaded page. Without one,
        // "guide.en.html" gives "guide.en".
        const QString title = window->documentTitle();
        window->setWindowTitle(title.isEmpty() ? QFileInfo(request.path).completeBaseName() : title);
        window->show();
        window->raise();
    }

    QString familyForLanguage(const QString &language) override
    {
        QString defaultFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QFontDatabase::WritingSystem ws = QFontDatabase::Any;
        switch (scriptOf(language)) {
        case Script::Simplified:
            ws = QFontDatabase::SimplifiedChinese;
            break;
        case Script::Traditional:
            ws = QFontDatabase::TraditionalChinese;
            break;
        case Script::Other:
            return defaultFamily;
        }
        QString preferred = QStringLiteral("WenQuanYi Micro Hei");
        const QStringList families = QFontDatabase::families(ws);
        // Looked up among the script's fonts first, ignoring case, then among all installed fonts
        // by exact name, in case it is not listed for this writing system.
        if (families.contains(preferred, Qt::CaseInsensitive) || QFontDatabase::families().contains(preferred))
            return preferred;
        // Without the preferred family any font that covers the script will do; with none the default
        // font still shows the texts through the system's fallback fonts.
        return families.isEmpty() ? defaultFamily : families.first();
    }

    void applyFormFont(IDispatch *form, const QString &family, const QString &language) override
    {
        if (QWidget *widget = widgetOf(form)) {
            QList<QWidget *> widgets {widget};
            widgets += widget->findChildren<QWidget *>();
            // The font is set on each descendant too, because a widget with a family of its own
            // would not take its parent's. Only the family changes; each widget keeps its size and
            // style.
            for (QWidget *w : std::as_const(widgets)) {
                QFont f = w->font();
                f.setFamilies({family});
                w->setFont(f);
            }
            return;
        }

        const AutoObject target {ComPtr<IDispatch>(form)};
        const QFont current = qFontOf(target.get(QStringLiteral("Font")).toObject().get());
        // A new font object takes over the size and style, so other holders of the old one see no
        // change.
        ComPtr<StdFont> font = StdFont::create();
        font->setName(family);
        // pointSizeF() is -1 for a font sized in pixels; the new font then keeps the size that
        // create() gave it.
        if (current.pointSizeF() > 0)
            font->setSize(Currency::fromDouble(current.pointSizeF()));
        font->setBold(current.bold());
        font->setItalic(current.italic());
        font->setUnderline(current.underline());
        font->setStrikethrough(current.strikeOut());
        switch (scriptOf(language)) {
        case Script::Simplified:
            font->setCharset(CharsetGb2312);
            break;
        case Script::Traditional:
            font->setCharset(CharsetBig5);
            break;
        case Script::Other:
            font->setCharset(CharsetDefault);
            break;
        }
        target.putRef(QStringLiteral("Font"), Variant(font->asDispatch()));
    }
};

} // namespace

} // namespace Ordwen::HostEnv

// The object is created on the first call and shared by later ones; callers must not delete it. C
// linkage gives the function an unmangled name, by which it can be looked up in the loaded
// library.
extern "C" Q_DECL_EXPORT Ordwen::HostEnv::HostWidgets *ordwen_hostenv_widgets()
{
    static Ordwen::HostEnv::Widgets widgets;
    return &widgets;
}
