// The host's preview window on a batch of 10,000 vouchers (a JSON Lines file, read on demand): from
// show() to the first sheet painted on screen, and from asking for sheet 5,000 to it being painted; the
// median of several windows, each new. Measured on the display the run has (bench/run.sh starts Xvfb for
// it), never in the tests.
//
//   bench_preview [RUNS] [--vouchers N] [--grab FILE.png]
//
// --grab also saves a picture of the window on its twelfth sheet, with its thumbnails.

#include "hostwindow.h"
#include "sheetpreview.h"
#include "sheetview.h"
#include "thumbnails.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/widgets/application.h"
#include "render/sample.h"
#include "render/vouchersource.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace Ordwen;
using namespace OrdwenHost;

/// Writes `count` vouchers of the sample, numbered from 1, one a line; every twelfth with a long summary.
bool writeBatch(const QString &path, int count)
{
    QFile sample(QStringLiteral(ORDWEN_SOURCE_DIR "/docs/sample-voucher.json"));
    if (!sample.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = QJsonDocument::fromJson(sample.readAll()).toJson(QJsonDocument::Compact);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (int i = 1; i <= count; ++i) {
        QByteArray v = line;
        v.replace("\"0012\"", "\"" + QByteArray::number(i).rightJustified(5, '0') + "\"");
        if (i % 12 == 0) // now and then a summary too long for its box, which its sheet says
            v.replace("\"报销差旅费\"",
                "\"报销市场部第四季度赴华东、华南、华北、西南各地区重点客户走访、产品推介会、年度行业展会及供应商现场审"
                "核的差旅费、住宿费和交通费\"");
        out.write(v + '\n');
    }
    return out.flush();
}

/// Waits until the preview's sheet `index` has been painted; the milliseconds since `clock` started.
double untilShown(SheetView &view, int index, const QElapsedTimer &clock)
{
    bool shown = false;
    const QMetaObject::Connection c
        = QObject::connect(&view, &SheetView::sheetShown, [&](int at) { shown = shown || at == index; });
    while (!shown && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 11;
    int vouchers = 10000;
    QString grab;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--vouchers" && i + 1 < argc)
            vouchers = std::max(5000, QByteArray(argv[++i]).toInt()); // sheet 5,000 must be there
        else if (a == "--grab" && i + 1 < argc)
            grab = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else
            runs = std::max(1, a.toInt());
    }
    ensureGuiApplication();
    QTemporaryDir work;
    // The batch named as a user names it, from the folder it is in.
    const QString batchFile = QStringLiteral("month.jsonl");
    if (!work.isValid() || !QDir::setCurrent(work.path()) || !writeBatch(batchFile, vouchers)) {
        std::fprintf(stderr, "bench_preview: cannot write the batch\n");
        return 1;
    }
    qputenv("CUPS_SERVER", work.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit()); // the paper alone
    ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
    HostEnv::registerHostComponents();
    registerComponentClasses();
    HostEnv::setProfileStorePath(work.filePath(QStringLiteral("profile.db")));
    HostEnv::setSessionProperties(QStringLiteral("Language=CHS;"));
    ComPtr<VoucherPage> page = VoucherPage::create();
    Render::applySampleLayout(*page);
    page->saveSetting(QString());

    std::vector<double> open;
    std::vector<double> first;
    std::vector<double> paging;
    int drawn = 0;
    int thumbnails = 0;
    int sheets = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        Render::VoucherSource batch;
        if (const QString error = batch.open(batchFile); !error.isEmpty()) {
            std::fprintf(stderr, "bench_preview: %s\n", qPrintable(error));
            return 1;
        }
        HostWindow window(page, Render::sampleVoucher());
        window.setBatch(batch, std::nullopt, false);
        open.push_back(clock.nsecsElapsed() / 1e6);
        SheetPreview &preview = *window.preview();
        clock.restart();
        window.show();
        first.push_back(untilShown(*preview.view(), 0, clock));
        QApplication::processEvents();
        clock.restart();
        preview.setCurrentSheet(4999);
        paging.push_back(untilShown(*preview.view(), 4999, clock));
        drawn = preview.view()->drawnSheets();
        thumbnails = preview.thumbnails()->thumbnails()->drawn();
        sheets = preview.view()->sheetCount();
        if (run == 0 && !grab.isEmpty()) {
            preview.setCurrentSheet(11);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 400)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!window.grab().save(grab, "PNG"))
                std::fprintf(stderr, "bench_preview: cannot save %s\n", qPrintable(grab));
        }
    }
    std::printf("preview window, a JSON Lines batch of %d vouchers (%d sheets), on %s, median of %d windows:\n",
        vouchers, sheets, qPrintable(QGuiApplication::platformName()), runs);
    std::printf("  batch indexed and window built: %.1f ms\n", median(open));
    std::printf("  first sheet painted, from show(): %.1f ms (target <= 100 ms)\n", median(first));
    std::printf("  paging to sheet 5,000, until painted: %.1f ms (target <= 100 ms)\n", median(paging));
    std::printf("  sheets drawn: %d, thumbnails drawn: %d\n", drawn, thumbnails);
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
    return 0;
}
