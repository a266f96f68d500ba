// The sample voucher host: stands in for the accounting client's voucher screen. It publishes its
// session, creates a VoucherPage, loads the default scheme (seeding an empty store with the sample
// layout) or a named one, and shows, renders or prints a voucher with that layout.

#include "hostoptions.h"
#include "hostwindow.h"
#include "output.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/languageinfo.h"
#include "hostenv/profilestorepglocation.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/errorinfo.h"
#include "platform/widgets/application.h"
#include "render/sample.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using namespace Ordwen;
using namespace OrdwenHost;

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Errors the component has reported through the host utility so far.
int g_reports = 0;

void writeLine(FILE *stream, const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void note(const QString &text)
{
    writeLine(stderr, QStringLiteral("ordwen-host: ") + text);
}

int badUsage(const QString &why)
{
    note(why);
    writeLine(stderr, usageLine());
    return ExitUsage;
}

QtMessageHandler g_defaultHandler = nullptr;
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_defaultHandler(type, context, message);
}

/// Reads the voucher file; an error text naming the line and field when it is not a voucher.
std::optional<QString> readVoucher(const QString &path, Render::VoucherData &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    if (file.size() > Render::MaximumVoucherFileSize)
        return QStringLiteral("%1: the file is larger than %2 bytes").arg(path).arg(Render::MaximumVoucherFileSize);
    const Render::VoucherParseResult parsed = Render::parseVoucher(file.read(Render::MaximumVoucherFileSize + 1));
    if (!parsed)
        return QStringLiteral("%1: %2").arg(path, parsed.error.toString());
    out = *parsed.voucher;
    return std::nullopt;
}

/// Loads the scheme to show: the named one, or the default one, which an empty store gets from the
/// sample layout. An error text when there is none.
std::optional<QString> loadScheme(VoucherPage &page, const Options &options)
{
    if (options.scheme) {
        if (!page.getSetting(*options.scheme))
            return QStringLiteral("no scheme named \"%1\" in the store %2")
                .arg(*options.scheme, HostEnv::profileStorePath());
        return std::nullopt;
    }
    const int reportsBefore = g_reports;
    if (page.getSetting(QString()))
        return std::nullopt;
    // A load that failed with a report (a file that is not a store, say) is no empty store: leave it be.
    if (g_reports != reportsBefore)
        return QStringLiteral("the default scheme cannot be read from the store %1").arg(HostEnv::profileStorePath());
    Render::applySampleLayout(page);
    if (!page.saveSetting(QString()))
        return QStringLiteral("the store %1 holds no default scheme, and the sample scheme could not be saved there")
            .arg(HostEnv::profileStorePath());
    note(QStringLiteral("the store %1 had no default scheme; it now holds the sample scheme")
             .arg(HostEnv::profileStorePath()));
    return std::nullopt;
}

/// Opens the page-setup dialog and saves a picture of it, then closes it with Cancel.
std::optional<QString> screenshotSetupDialog(VoucherPage &page, const QString &path, QString &why)
{
    bool saved = false;
    int tries = 0;
    auto *poll = new QTimer;
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) {
            if (++tries > 200)
                poll->stop();
            return;
        }
        poll->stop();
        saved = dialog->grab().save(path, "PNG");
        dialog->close();
    });
    poll->start();
    try {
        page.showSetupWindow(false, false);
    } catch (const AutomationError &e) {
        why = QStringLiteral("%1 (error %2)").arg(e.record().description).arg(e.number());
    }
    poll->stop();
    delete poll;
    if (saved)
        return QFileInfo(path).absoluteFilePath();
    if (why.isEmpty())
        why = QStringLiteral("the dialog did not open");
    return std::nullopt;
}

int run(const Options &options, Render::VoucherData voucher)
{
    ComPtr<VoucherPage> page = VoucherPage::create();
    if (const std::optional<QString> error = loadScheme(*page, options)) {
        note(*error);
        return ExitFailed;
    }

    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
    if (!options.renderTo && !options.print && !headless) {
        HostWindow window(page, voucher);
        window.show();
        return QApplication::exec();
    }

    std::unique_ptr<Render::VoucherRenderer> renderer;
    try {
        renderer = std::make_unique<Render::VoucherRenderer>(*page);
    } catch (const AutomationError &e) {
        note(QStringLiteral("the layout cannot be prepared for printing: %1 (error %2)")
                 .arg(e.record().description)
                 .arg(e.number()));
        return ExitFailed;
    }
    // What had to give, measured at the resolution the voucher goes out at: shortened captions and texts
    // and an unbalanced voucher are warnings; a value that cannot be printed whole refuses the voucher.
    const bool pdf = options.renderTo && options.renderTo->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    const qreal dpi = options.print ? Render::VoucherRenderer::ReferenceDpi : pdf ? 1200 : options.dpi;
    bool refused = false;
    for (const Render::Finding &finding : renderer->findings(voucher, dpi)) {
        note(finding.message());
        refused = refused || finding.isError();
    }
    if (refused)
        return ExitFailed;
    if (const std::optional<QString> why = renderer->problem(voucher, dpi)) {
        note(*why);
        return ExitFailed;
    }

    if (options.print) {
        QStringList notes;
        const QString error = printVoucher(*renderer, voucher, options.printer, notes);
        for (const QString &n : notes)
            note(n);
        if (!error.isEmpty()) {
            note(error);
            return ExitFailed;
        }
        return 0;
    }

    QString target;
    QString folder;
    if (options.renderTo) {
        target = *options.renderTo;
    } else {
        // No display: the voucher and the setup dialog go to files instead of a window.
        if (options.outDir) {
            folder = *options.outDir;
            if (!QDir().mkpath(folder)) {
                note(QStringLiteral("cannot create the folder %1").arg(folder));
                return ExitFailed;
            }
        } else {
            QTemporaryDir temporary(QDir::temp().filePath(QStringLiteral("ordwen-host-XXXXXX")));
            temporary.setAutoRemove(false);
            if (!temporary.isValid()) {
                note(QStringLiteral("cannot create a folder for the pictures: %1").arg(temporary.errorString()));
                return ExitFailed;
            }
            folder = temporary.path();
        }
        target = QDir(folder).filePath(QStringLiteral("voucher.png"));
    }
    const Written written = renderToFile(*renderer, voucher, target, options.dpi);
    if (!written.ok()) {
        note(written.error);
        return ExitFailed;
    }
    for (const QString &path : written.paths)
        writeLine(stdout, path);
    if (!options.renderTo) {
        QString why;
        if (const std::optional<QString> shot
            = screenshotSetupDialog(*page, QDir(folder).filePath(QStringLiteral("setup-dialog.png")), why))
            writeLine(stdout, *shot);
        else
            note(QStringLiteral("no picture of the page-setup dialog: %1").arg(why));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options options;
    if (const std::optional<QString> error = parseArguments(args, options))
        return badUsage(*error);
    if (options.help) {
        writeLine(stdout, helpText().trimmed());
        return 0;
    }
    Render::VoucherData voucher;
    if (options.voucherFile) {
        if (const std::optional<QString> error = readVoucher(*options.voucherFile, voucher)) {
            note(*error);
            return ExitUsage;
        }
    } else {
        voucher = Render::sampleVoucher();
    }

    g_defaultHandler = qInstallMessageHandler(messageHandler);
    if (!ensureGuiApplication()) {
        note(QStringLiteral("no application object for windows can be created"));
        return ExitFailed;
    }
    QCoreApplication::setApplicationName(QStringLiteral("ordwen-host"));

    const bool console = options.renderTo || options.print
        || QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
    if (console) {
        // Without a window, the host utility answers on the console so that nothing waits for a user.
        HostEnv::DefaultHostUtility::setReportHook([](const ErrorRecord &e) {
            ++g_reports;
            writeLine(stderr, QStringLiteral("ReportError: %1 %2 (%3)").arg(e.number).arg(e.description, e.source));
        });
        HostEnv::DefaultHostUtility::setInputHook(
            [](const QString &, const QString &, QString &, qint32) { return false; });
        HostEnv::DefaultHostUtility::setMessageHook([](const QString &message) { writeLine(stdout, message); });
    } else {
        HostEnv::DefaultHostUtility::setReportHook([](const ErrorRecord &e) {
            ++g_reports;
            QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("ordwen-host"),
                QStringLiteral("%1 (%2)\n%3").arg(e.description).arg(e.number).arg(e.source));
        });
    }
    ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
    HostEnv::registerHostComponents();
    registerComponentClasses();
    if (options.store)
        HostEnv::setProfileStorePath(
            HostEnv::isServerLocation(*options.store) ? *options.store : QFileInfo(*options.store).absoluteFilePath());
    // The session as the client publishes it; the component reads the language from it. Without
    // --lang the client's language is the user's locale, as the language information reports it, so
    // that the default scheme's name is the one ordwen-script finds under the same locale.
    const QString language = options.language ? *options.language : HostEnv::LanguageInfo::currentLanguage();
    HostEnv::setSessionProperties(
        QStringLiteral("Language=%1;").arg(language) + QStringLiteral("UserID=%1;").arg(options.user));
    HostEnv::setCurrentUserId(options.user);

    const int status = run(options, std::move(voucher));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
    return status;
}
