// Opens the page-setup dialog through ShowSetupWindow on the sample layout, saves a picture of it once
// it is on screen and cancels it. Used by scripts/screenshots.sh and to look at the layout.
//
//   dialog_snapshot [--lang CODE] [--tab N] OUT.png
//   dialog_snapshot [--lang CODE] --inventory FILE
//
// With --inventory it writes one line per control instead, "name<TAB>role<TAB>accessible name" (the
// role as Qt's accessibility names it), and keeps the dialog open until FILE.done exists, so that an
// assistive-technology client can read and use it meanwhile; then it writes what the client changed
// in the working copy to FILE.values ("PrintCy=1" and so on, one member a line).

#include "dialog/frmvchpgsetup.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/widgets/application.h"
#include "render/sample.h"
#include "settings/voucherpage.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMetaEnum>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

bool writeInventory(const Ordwen::frmVchPgSetup &dialog, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    for (const QString &name : dialog.controlNames()) {
        QWidget *w = dialog.control(name);
        if (!w)
            continue; // no visible part
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (!a)
            continue;
        // A box is named by its label.
        QString accessibleName = a->text(QAccessible::Name);
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (label->buddy() == w)
                accessibleName = w->accessibleName();
        out << name << '\t' << roleName(a->role()) << '\t' << accessibleName << '\n';
    }
    if (auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("Tab1")))
        for (int i = 0; i < tabs->count(); ++i)
            out << QStringLiteral("Tab1 tab %1").arg(i) << '\t' << roleName(QAccessible::PageTab) << '\t'
                << QString(tabs->tabText(i)).remove(QLatin1Char('&')) << '\n';
    return true;
}

/// What the client changed meanwhile: the working copy's print options, unit and a length in it.
bool writeValues(const Ordwen::frmVchPgSetup &dialog, const QString &file)
{
    const Ordwen::VoucherPage *page = dialog.workingPage();
    QFile f(file);
    if (!page || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    out << "PrintCy=" << page->printCy() << '\n'
        << "PrintQty=" << page->printQty() << '\n'
        << "ViewRmb=" << page->viewRmb() << '\n'
        << "ScaleMode=" << page->scaleMode() << '\n'
        << "TopMargin=" << page->length(Ordwen::Length::TopMargin) << '\n';
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace Ordwen;
    QString lang = QStringLiteral("CHS");
    QString out;
    int tab = 0;
    QString inventory;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--lang") && i + 1 < argc)
            lang = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--inventory") && i + 1 < argc)
            inventory = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--tab") && i + 1 < argc)
            tab = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            out = a;
    }
    if (out.isEmpty() && inventory.isEmpty()) {
        std::fprintf(stderr, "usage: dialog_snapshot [--lang CODE] [--tab N] OUT.png | --inventory FILE\n");
        return 2;
    }
    ensureGuiApplication();
    QTemporaryDir dir;
    HostEnv::registerHostComponents();
    registerComponentClasses();
    HostEnv::setProfileStorePath(dir.filePath(QStringLiteral("profile.db")));
    HostEnv::setSessionProperties(QStringLiteral("Language=%1;").arg(lang));

    // The layout a reader meets first: the sample scheme that ordwen-host seeds an empty store with,
    // as the default scheme, in the session language.
    const ComPtr<VoucherPage> page = VoucherPage::create();
    Render::applySampleLayout(*page);
    if (!page->saveSetting(QString())) {
        std::fprintf(stderr, "dialog_snapshot: the sample scheme could not be stored\n");
        return 1;
    }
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
        if (!inventory.isEmpty()) {
            saved = writeInventory(*static_cast<frmVchPgSetup *>(dialog), inventory);
            for (int waited = 0; waited < 1200 && !QFile::exists(inventory + QStringLiteral(".done")); ++waited)
                QTest::qWait(100);
            saved = saved && writeValues(*static_cast<frmVchPgSetup *>(dialog), inventory + QStringLiteral(".values"));
            dialog->reject();
            return;
        }
        saved = dialog->grab().save(out);
        std::printf("%dx%d client area, device pixel ratio %.1f\n", dialog->width(), dialog->height(),
            dialog->devicePixelRatioF());
        dialog->reject();
    });
    page->showSetupWindow(false, false);
    return saved ? 0 : 1;
}
