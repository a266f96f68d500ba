// Opens the page-setup dialog through ShowSetupWindow, saves a picture of it once it is on screen and
// cancels it. Used by scripts/screenshots.sh and to look at the layout.
//
//   dialog_snapshot [--lang CODE] [--tab N] [--scale F] OUT.png

#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/widgets/application.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace Ordwen;
    QString lang = QStringLiteral("CHS");
    QString out;
    int tab = 0;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--lang") && i + 1 < argc)
            lang = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--tab") && i + 1 < argc)
            tab = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            out = a;
    }
    if (out.isEmpty()) {
        std::fprintf(stderr, "usage: dialog_snapshot [--lang CODE] [--tab N] OUT.png\n");
        return 2;
    }
    ensureGuiApplication();
    QTemporaryDir dir;
    HostEnv::registerHostComponents();
    registerComponentClasses();
    HostEnv::setProfileStorePath(dir.filePath(QStringLiteral("profile.db")));
    HostEnv::setSessionProperties(QStringLiteral("Language=%1;").arg(lang));

    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setCaption(Caption::txtCaption, QStringLiteral("记账凭证"));
    page->saveSetting(QStringLiteral("A4"));
    bool saved = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("Tab1")))
            tabs->setCurrentIndex(tab);
        if (!QTest::qWaitForWindowExposed(dialog))
            std::fprintf(stderr, "dialog_snapshot: the dialog was not exposed\n");
        QTest::qWait(200);
        saved = dialog->grab().save(out);
        std::printf("%dx%d client area, device pixel ratio %.1f\n", dialog->width(), dialog->height(),
            dialog->devicePixelRatioF());
        dialog->reject();
    });
    page->showSetupWindow(false, false);
    return saved ? 0 : 1;
}
