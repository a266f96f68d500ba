// The page-setup dialog: ShowSetupWindow from the call to the first paint and back after a close,
// against a bare QDialog with the same widget inventory, built here and shown the same way; and with
// 10,000 stored schemes against none.

#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/dispatchcall.h"
#include "platform/widgets/application.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Ordwen;

/// Closes the modal dialog once it has painted for the first time.
class CloseAfterFirstPaint final : public QObject
{
public:
    // Installed on the application, so it sees the events of every widget. The first paint of a
    // modal dialog or of any widget inside it queues one reject, which ends the dialog's exec().
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type check makes the static_cast valid, as objects that are not widgets pass through
        // here too.
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *dialog = qobject_cast<QDialog *>(static_cast<QWidget *>(watched)->window());
            // A dialog and its children paint many times before the queued call runs; the list
            // keeps each dialog to one pending close.
            if (dialog && dialog->isModal() && !m_closing.contains(dialog)) {
                m_closing.append(dialog);
                // Queued so that the current paint completes and the close runs later from the
                // dialog's event loop. With the dialog as context object, Qt drops the call if the
                // dialog is destroyed first.
                QMetaObject::invokeMethod(
                    dialog,
                    [this, dialog] {
                        // Forget the pointer now: a later dialog may be allocated at the same
                        // address and would otherwise never be closed.
                        m_closing.removeAll(dialog);
                        dialog->reject();
                    },
                    Qt::QueuedConnection);
            }
        }
        // False lets the event go on to its widget, so the paint being timed really happens.
        return false;
    }

private:
    QList<QDialog *> m_closing;
};

/// The same kinds and numbers of widgets as the page-setup form, in the same tabs.
std::unique_ptr<QDialog> bareDialog()
{
    // Only the dialog is owned by the unique_ptr. Widgets and layouts created with new get a Qt
    // parent once their layout is attached to the dialog, and are deleted with it.
    auto dialog = std::make_unique<QDialog>();
    auto *root = new QVBoxLayout(dialog.get());
    // Fixes the dialog at its size hint, so the layout has to work out the size of all the
    // content.
    root->setSizeConstraint(QLayout::SetFixedSize);
    auto *band = new QGroupBox;
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(new QLabel(QStringLiteral("设置方案：")));
    bandLayout->addWidget(new QComboBox);
    bandLayout->addWidget(new QPushButton(QStringLiteral("另存为")));
    bandLayout->addWidget(new QPushButton(QStringLiteral("删除")));
    root->addWidget(band);
    auto *body = new QHBoxLayout;
    auto *tabs = new QTabWidget;
    // `rows` is the total for the page, shared evenly among the frames: (3, 15) gives three frames
    // of five label and edit pairs. It should be a multiple of `frames`, as the division drops any
    // remainder.
    auto fieldPage = [](int frames, int rows) {
        auto *page = new QWidget;
        auto *layout = new QHBoxLayout(page);
        for (int f = 0; f < frames; ++f) {
            auto *frame = new QGroupBox(QStringLiteral("标题"));
            auto *grid = new QGridLayout(frame);
            for (int r = 0; r < rows / frames; ++r) {
                grid->addWidget(new QLabel(QStringLiteral("凭证：")), r, 0);
                grid->addWidget(new QLineEdit, r, 1);
            }
            layout->addWidget(frame);
        }
        return page;
    };
    tabs->addTab(fieldPage(1, 20), QStringLiteral("凭证"));
    tabs->addTab(fieldPage(1, 11), QStringLiteral("分录"));
    tabs->addTab(fieldPage(3, 15), QStringLiteral("尺寸"));
    auto *options = new QWidget;
    auto *optionsLayout = new QHBoxLayout(options);
    for (int g = 0; g < 4; ++g) {
        auto *frame = new QGroupBox(QStringLiteral("打印外币"));
        auto *column = new QVBoxLayout(frame);
        // Parented to the frame, because a button group is no widget and no layout would take
        // ownership of it.
        auto *group = new QButtonGroup(frame);
        for (int i = 0; i < 3; ++i) {
            auto *option = new QRadioButton(QStringLiteral("打印"));
            group->addButton(option, i);
            column->addWidget(option);
        }
        optionsLayout->addWidget(frame);
    }
    optionsLayout->addWidget(new QLabel(QStringLiteral("每张凭证打印分录数：")));
    optionsLayout->addWidget(new QLineEdit);
    tabs->addTab(options, QStringLiteral("选项"));
    auto buttonPage = [](int count) {
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        for (int i = 0; i < count; ++i) {
            // Two button and label pairs per grid row: i = 5 puts its button in row 2, column 2
            // and its label in column 3.
            grid->addWidget(new QPushButton(QStringLiteral("凭证背景颜色")), i / 2, (i % 2) * 2);
            grid->addWidget(new QLabel, i / 2, (i % 2) * 2 + 1);
        }
        return page;
    };
    tabs->addTab(buttonPage(4), QStringLiteral("字体"));
    tabs->addTab(buttonPage(12), QStringLiteral("颜色"));
    body->addWidget(tabs);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("确定")));
    buttons->addWidget(new QPushButton(QStringLiteral("取消")));
    buttons->addStretch();
    body->addLayout(buttons);
    root->addLayout(body);
    return dialog;
}

// The setup shared by all benchmarks in this program, done once.
struct Environment
{
    Environment()
    {
        // The application must exist first: qApp is used below to install the filter, and without
        // the filter a modal dialog would stay open and block the run.
        ensureGuiApplication();
        HostEnv::registerHostComponents();
        registerComponentClasses();
        HostEnv::setSessionProperties(QStringLiteral("Language=CHS;"));
        qApp->installEventFilter(&closer);
    }
    /// A store holding `schemes` schemes, made once per size.
    void useStore(int schemes)
    {
        const QString file = dir.filePath(QStringLiteral("profile-%1.db").arg(schemes));
        // Looked up before the store is used, since afterwards a file just created could pass for
        // a filled one.
        const bool made = QFile::exists(file);
        HostEnv::setProfileStorePath(file);
        if (made)
            return;
        const ComPtr<VoucherPage> page = VoucherPage::create();
        // Numbers are padded to five digits: i = 42 saves 方案00042.
        for (int i = 0; i < schemes; ++i)
            page->saveSetting(QStringLiteral("方案%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    QTemporaryDir dir;
    CloseAfterFirstPaint closer;
};

Environment &environment()
{
    // Created on first use and never destroyed, so the event filter stays valid for as long as the
    // application delivers events.
    static Environment *e = new Environment;
    return *e;
}

// Opening and filling the store and creating the page stay outside the timed loop. Each pass is
// one blocking call, which returns when the event filter has closed the dialog.
void BM_ShowSetupWindow(benchmark::State &state)
{
    environment().useStore(int(state.range(0)));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    for (auto _ : state)
        benchmark::DoNotOptimize(page->showSetupWindow(false, false));
}
BENCHMARK(BM_ShowSetupWindow)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BareDialog(benchmark::State &state)
{
    // Called for its side effects: the application object, and the filter that makes exec()
    // return.
    environment();
    for (auto _ : state) {
        // Building and destroying the dialog are inside the timed loop, so the figure covers its
        // whole life.
        const std::unique_ptr<QDialog> dialog = bareDialog();
        benchmark::DoNotOptimize(dialog->exec());
    }
}
BENCHMARK(BM_BareDialog)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

namespace {

// Where the time of a large store goes: the list of names, and walking it as the dialog does.
void BM_LoadSettings(benchmark::State &state)
{
    // Only the call that lists the names is timed, without any dialog around it.
    environment().useStore(int(state.range(0)));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    for (auto _ : state)
        benchmark::DoNotOptimize(page->loadSettings());
}
BENCHMARK(BM_LoadSettings)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// Times fetching each name through the dispatch interface and filling a combo box; the list itself
// is loaded once beforehand.
void BM_WalkNames(benchmark::State &state)
{
    environment().useStore(int(state.range(0)));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    const AutoObject names(page->loadSettings());
    for (auto _ : state) {
        QStringList entries;
        const qint32 count = names ? names.get(QStringLiteral("Count")).toInt32() : 0;
        // The member id is looked up once per walk rather than per item, and not at all for an
        // empty list.
        const DispId item = count ? names.dispId(QStringLiteral("Item")) : DispId(0);
        // Item counts from 1, so the last index is `count` itself.
        for (qint32 i = 1; i <= count; ++i) {
            QList<Variant> index {Variant(i)};
            entries.append(names.invoke(item, InvokeFlag::PropertyGet | InvokeFlag::Method, index).toString());
        }
        QComboBox list;
        auto *model = new QStringListModel(&list);
        list.setModel(model);
        model->setStringList(entries);
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_WalkNames)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
