// The sample voucher host: stands in for the accounting client's voucher screen. It publishes its
// session, creates a VoucherPage, loads the default scheme (seeding an empty store with the sample
// layout) or a named one, and shows, renders or prints a voucher with that layout.

#include "batch.h"
#include "calibration.h"
#include "commandline.h"
#include "hostoptions.h"
#include "hostsetup.h"
#include "hosttexts.h"
#include "hostwindow.h"
#include "output.h"
#include "paper.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/languageinfo.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/errorinfo.h"
#include "platform/moduleloader.h"
#include "platform/widgets/application.h"
#include "render/sample.h"
#include "render/vouchersource.h"
#include "scan/layoutscan.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinterInfo>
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
QString g_lastReport; // the description of the last report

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
    // A display that cannot be reached is said once, in our words, when the run goes headless.
    const QLatin1String category(context.category ? context.category : "");
    if ((category == QLatin1String("qt.qpa.xcb") && message.startsWith(QLatin1String("could not connect to display")))
        || (category == QLatin1String("qt.qpa.plugin")
            && message.startsWith(QLatin1String("Could not load the Qt platform plugin")))
        || (category == QLatin1String("qt.qpa.plugin")
            && message.startsWith(QLatin1String("Could not find the Qt platform plugin"))))
        return;
    g_defaultHandler(type, context, message);
}

bool isHeadless()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}

/// The Qt platform for this run, unless QT_QPA_PLATFORM names one: files and printers need no display,
/// so --render and --print run offscreen; a window is tried on the display and, when the display
/// cannot be reached (a dropped remote login, a cron job with a stale DISPLAY), the run goes headless
/// instead of aborting. True when a display was to be tried.
bool choosePlatform(const Options &options)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    if (options.renderTo || options.print || options.calibrate || options.printCalibration) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    }
    QByteArrayList platforms;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        platforms << "wayland";
    if (qEnvironmentVariableIsSet("DISPLAY"))
        platforms << "xcb";
    if (platforms.isEmpty())
        return false; // no display at all: ensureGuiApplication() goes offscreen
    platforms << "offscreen";
    qputenv("QT_QPA_PLATFORM", platforms.join(';'));
    return true;
}

/// Loads the scheme to show: the named one, or the default one, which an empty store gets from the
/// sample layout. An error text when there is none.
std::optional<QString> loadScheme(VoucherPage &page, const Options &options)
{
    const int reportsBefore = g_reports;
    if (options.scheme) {
        if (page.getSetting(*options.scheme))
            return std::nullopt;
        // A load that failed with a report is the store's error, not a missing scheme.
        if (g_reports != reportsBefore)
            return hostText(QT_TRANSLATE_NOOP("oru", "不能读取方案“%1”：%2")).arg(*options.scheme, g_lastReport);
        return hostText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %2 中没有名为“%1”的方案"))
            .arg(*options.scheme, HostEnv::profileStorePath());
    }
    if (page.getSetting(QString()))
        return std::nullopt;
    // A load that failed with a report (a file that is not a store, say) is no empty store: leave it be.
    if (g_reports != reportsBefore)
        return hostText(QT_TRANSLATE_NOOP("oru", "不能从用户配置存储 %1 读取缺省方案"))
            .arg(HostEnv::profileStorePath());
    Render::applySampleLayout(page);
    if (!page.saveSetting(QString()))
        return hostText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 中没有缺省方案，示例方案也不能保存到那里"))
            .arg(HostEnv::profileStorePath());
    note(hostText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 中原来没有缺省方案；现在存有示例方案"))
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
        why = hostText(QT_TRANSLATE_NOOP("oru", "对话框没有打开"));
    return std::nullopt;
}

std::optional<QPageSize> paperWish(const Options &options)
{
    return options.paper ? paperFromText(*options.paper) : std::nullopt;
}

/// --calibrate and --print-calibration: shows, sets or prints a printer's calibration.
int calibrate(const Options &options)
{
    if (options.printCalibration) {
        QStringList notes;
        QString job;
        const QString error = printAlignmentPage(*options.printCalibration, paperWish(options), notes, job);
        for (const QString &n : notes)
            note(n);
        if (!error.isEmpty()) {
            note(error);
            return ExitFailed;
        }
        writeLine(stdout, job);
        return 0;
    }
    QString printer = *options.calibrate;
    Calibration calibration;
    if (const std::optional<QString> error = loadCalibration(printer, calibration)) {
        note(*error);
        return ExitFailed;
    }
    if (options.dx || options.dy || options.scaleY) {
        // Only a printer the print service knows, by the name it knows it by.
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (info.isNull()) {
            note(hostText(QT_TRANSLATE_NOOP("oru", "没有名为“%1”的打印机（已知的有：%2）"))
                     .arg(printer, QPrinterInfo::availablePrinterNames().join(QStringLiteral(", "))));
            return ExitFailed;
        }
        printer = info.printerName();
        calibration.dx = options.dx.value_or(calibration.dx);
        calibration.dy = options.dy.value_or(calibration.dy);
        calibration.scaleY = options.scaleY.value_or(calibration.scaleY);
        if (const std::optional<QString> error = saveCalibration(printer, calibration)) {
            note(*error);
            return ExitFailed;
        }
    }
    writeLine(stdout, QStringLiteral("%1: %2").arg(printer, calibration.toText()));
    return 0;
}

/// --layout-from-scan: the layout the scan's grid determines, over the captions, fonts and colours of
/// the source scheme, saved as the new scheme; the report on standard output, the overlay beside the
/// scan or at --out. The scan library is loaded only here.
int layoutFromScan(const Options &options)
{
    ComPtr<VoucherPage> page = VoucherPage::create();
    Options source = options;
    source.scheme = options.fromScheme;
    if (const std::optional<QString> error = loadScheme(*page, source)) {
        note(*error);
        return ExitFailed;
    }
    const QString scan = *options.layoutFromScan;
    Scan::ScanResult result;
    QImage overlay;
    QString report;
    try {
        const auto analyse
            = moduleFunction<Scan::LayoutFromScanFunction>(Scan::LibraryName, Scan::LayoutFromScanSymbol);
        const Scan::ScanRequest request {scan, double(options.scanDpi)};
        analyse(&request, page.get(), &result, &overlay, &report);
    } catch (const AutomationError &e) {
        note(QStringLiteral("%1 (%2)").arg(e.record().description).arg(e.number()));
        return ExitFailed;
    }
    writeLine(result.ok() ? stdout : stderr, report);
    if (!result.ok())
        return ExitFailed;

    const QFileInfo info(scan);
    QString target = info.dir().filePath(info.completeBaseName() + QStringLiteral("-overlay.png"));
    if (options.outDir)
        target = options.outDir->endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
            ? *options.outDir
            : QDir(*options.outDir).filePath(info.completeBaseName() + QStringLiteral("-overlay.png"));
    if (!overlay.save(target, "PNG")) {
        note(hostText(QT_TRANSLATE_NOOP("oru", "不能写入叠加图 %1")).arg(target));
        return ExitFailed;
    }
    writeLine(stdout, QFileInfo(target).absoluteFilePath());
    if (!page->saveSetting(*options.scheme)) {
        note(hostText(QT_TRANSLATE_NOOP("oru", "找到的布局没有保存为方案“%1”（原因见上面的报告）"))
                 .arg(*options.scheme));
        return ExitFailed;
    }
    writeLine(stdout, hostText(QT_TRANSLATE_NOOP("oru", "已保存为方案“%1”")).arg(*options.scheme));
    return 0;
}

int run(const Options &options, const Render::VoucherData &voucher, const Render::VoucherSource &source)
{
    ComPtr<VoucherPage> page = VoucherPage::create();
    if (const std::optional<QString> error = loadScheme(*page, options)) {
        note(*error);
        return ExitFailed;
    }

    if (!options.renderTo && !options.print && !isHeadless()) {
        HostWindow window(page, voucher, paperWish(options));
        if (source.count() > 1 || options.perSheet) // a batch: the preview pages through all of it
            window.setBatch(source, options.perSheet, options.cutMarks);
        window.setDataOnly(options.dataOnly);
        window.show();
        return QApplication::exec();
    }

    std::unique_ptr<Render::VoucherRenderer> renderer;
    try {
        renderer = std::make_unique<Render::VoucherRenderer>(*page);
    } catch (const AutomationError &e) {
        note(hostText(QT_TRANSLATE_NOOP("oru", "不能按这个布局准备打印：%1（错误 %2）"))
                 .arg(e.record().description)
                 .arg(e.number()));
        return ExitFailed;
    }
    // What is laid out, found and refused is the same for the data alone; only the drawing leaves the form out.
    if (options.dataOnly)
        renderer->setParts(Render::Parts::DataOnly);
    // Blank stationery: the form of one voucher without data, whatever vouchers were given.
    const Render::VoucherSource blank = Render::VoucherSource::ofVouchers({Render::VoucherData()});
    if (options.formOnly)
        renderer->setParts(Render::Parts::FormOnly);
    if (options.renderTo || options.print)
        return runBatch(options, *renderer, options.formOnly ? blank : source, note,
            [](const QString &line) { writeLine(stdout, line); });

    // No display: the voucher and the setup dialog go to files. What had to give is said as for --render.
    bool refused = false;
    for (const Render::Finding &finding : renderer->findings(voucher, options.dpi)) {
        note(finding.message());
        refused = refused || finding.isError();
    }
    if (refused)
        return ExitFailed;
    if (const std::optional<QString> why = renderer->problem(voucher, options.dpi)) {
        note(*why);
        return ExitFailed;
    }

    QString target;
    QString folder;
    {
        if (options.outDir) {
            folder = *options.outDir;
            if (!QDir().mkpath(folder)) {
                note(hostText(QT_TRANSLATE_NOOP("oru", "不能建立文件夹 %1")).arg(folder));
                return ExitFailed;
            }
        } else {
            QTemporaryDir temporary(QDir::temp().filePath(QStringLiteral("ordwen-host-XXXXXX")));
            temporary.setAutoRemove(false);
            if (!temporary.isValid()) {
                note(hostText(QT_TRANSLATE_NOOP("oru", "不能为图片建立文件夹：%1")).arg(temporary.errorString()));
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
    {
        QString why;
        if (const std::optional<QString> shot
            = screenshotSetupDialog(*page, QDir(folder).filePath(QStringLiteral("setup-dialog.png")), why))
            writeLine(stdout, *shot);
        else
            note(hostText(QT_TRANSLATE_NOOP("oru", "没有页面设置对话框的图片：%1")).arg(why));
    }
    return 0;
}

} // namespace

// An error no step handled (a server store whose module cannot be loaded, say) ends the program with its
// message and status 1, never with an abort.
int main(int argc, char **argv)
try {
    const QStringList args = Tools::CommandLine::arguments(argc, argv);
    Options options;
    if (const std::optional<QString> error = parseArguments(args, options))
        return badUsage(*error);
    if (options.help) {
        writeLine(stdout, helpText().trimmed());
        return 0;
    }
    g_defaultHandler = qInstallMessageHandler(messageHandler);
    const bool displayAsked = choosePlatform(options);
    if (!ensureGuiApplication()) {
        note(QStringLiteral("no application object for windows can be created"));
        return ExitFailed;
    }
    QCoreApplication::setApplicationName(QStringLiteral("ordwen-host"));

    const bool console
        = options.renderTo || options.print || options.calibrate || options.printCalibration || isHeadless();
    if (console) {
        // Without a window, the host utility answers on the console so that nothing waits for a user.
        HostEnv::DefaultHostUtility::setReportHook([](const ErrorRecord &e) {
            ++g_reports;
            g_lastReport = e.description;
            writeLine(stderr, QStringLiteral("ReportError: %1 %2 (%3)").arg(e.number).arg(e.description, e.source));
        });
        HostEnv::DefaultHostUtility::setInputHook(
            [](const QString &, const QString &, QString &, qint32) { return false; });
        HostEnv::DefaultHostUtility::setMessageHook([](const QString &message) { writeLine(stdout, message); });
    } else {
        HostEnv::DefaultHostUtility::setReportHook([](const ErrorRecord &e) {
            ++g_reports;
            g_lastReport = e.description;
            QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("ordwen-host"),
                QStringLiteral("%1 (%2)\n%3").arg(e.description).arg(e.number).arg(e.source));
        });
    }
    Tools::setUpHost(options.store);
    // The session as the client publishes it; the component reads the language from it. Without
    // --lang the client's language is the user's locale, as the language information reports it, so
    // that the default scheme's name is the one ordwen-script finds under the same locale.
    const QString language = options.language ? *options.language : HostEnv::LanguageInfo::currentLanguage();
    HostEnv::setSessionProperties(
        QStringLiteral("Language=%1;").arg(language) + QStringLiteral("UserID=%1;").arg(options.user));
    HostEnv::setCurrentUserId(options.user);
    if (displayAsked && isHeadless())
        note(hostText(QT_TRANSLATE_NOOP("oru", "不能连接显示器 %1；没有窗口，凭证写入文件"))
                 .arg(qEnvironmentVariable(
                     qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY")));

    if (options.calibrate || options.printCalibration) {
        const int status = calibrate(options);
        ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
        return status;
    }

    // Read once the session is set up, so that its errors come in the session's language. A batch is only
    // indexed here; its vouchers are read as they are printed. A single voucher that cannot be read, and
    // the first of a batch shown in a window, stop the run before anything else.
    Render::VoucherSource source;
    Render::VoucherData voucher;
    if (options.voucherFile) {
        QFile file(*options.voucherFile);
        const bool unreadable = !QFileInfo(*options.voucherFile).isDir() && !file.open(QIODevice::ReadOnly);
        const QString error = unreadable
            ? hostText(QT_TRANSLATE_NOOP("oru", "不能读取 %1：%2")).arg(*options.voucherFile, file.errorString())
            : source.open(*options.voucherFile);
        std::optional<QString> refusal;
        if (!error.isEmpty()) {
            refusal = error;
        } else if (source.count() == 1 || !(options.renderTo || options.print)) {
            Render::BatchVoucher first = source.read(0);
            if (first)
                voucher = std::move(*first.voucher);
            else if (source.count() == 1 && file.size() > Render::MaximumVoucherFileSize)
                refusal = hostText(QT_TRANSLATE_NOOP("oru", "%1：文件大于 %2 字节"))
                              .arg(*options.voucherFile)
                              .arg(Render::MaximumVoucherFileSize);
            else
                refusal = first.errorText();
        }
        if (refusal) {
            note(*refusal);
            ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
            return ExitUsage;
        }
    } else {
        voucher = Render::sampleVoucher();
        source = Render::VoucherSource::ofVouchers({voucher});
    }

    const int status = options.layoutFromScan ? layoutFromScan(options) : run(options, voucher, source);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
    return status;
} catch (const AutomationError &e) {
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
    note(QStringLiteral("error %1: %2").arg(e.number()).arg(e.record().description));
    return ExitFailed;
} catch (const std::exception &e) {
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
    note(QString::fromLocal8Bit(e.what()));
    return ExitFailed;
}
