#include "hostwindow.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "render/sample.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Ordwen;

class HostWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        HostEnv::DefaultHostUtility::setReportHook([this](const ErrorRecord &e) { m_reports << e.description; });
        ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
        HostEnv::registerHostComponents();
        registerComponentClasses();
        HostEnv::setProfileStorePath(m_dir.filePath(QStringLiteral("profile.db")));
    }
    void TearDown() override
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HostEnv::DefaultHostUtility::setReportHook(nullptr);
    }

    // A scheme of the sample layout with `lines` entry lines.
    void storeScheme(const QString &name, int lines)
    {
        ComPtr<VoucherPage> page = VoucherPage::create();
        Render::applySampleLayout(*page);
        page->setLinesPerNote(lines);
        ASSERT_TRUE(page->saveSetting(name)) << m_reports.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir m_dir;
    QStringList m_reports;
};

TEST_F(HostWindowTest, SchemeChooserRedrawsThePreviewWithTheChosenLayout)
{
    storeScheme(QString(), 6);
    storeScheme(QStringLiteral("两行"), 2);
    storeScheme(QStringLiteral("三行"), 3);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));

    OrdwenHost::HostWindow window(page, Render::sampleVoucher());
    auto *schemes = window.findChild<QComboBox *>(QStringLiteral("schemes"));
    auto *preview = window.findChild<QPrintPreviewWidget *>();
    ASSERT_TRUE(schemes && preview);
    ASSERT_EQ(schemes->count(), 3) << "the default scheme and the two named ones";
    EXPECT_EQ(schemes->itemText(0), page->defaultSettingName());
    EXPECT_EQ(preview->pageCount(), 1) << "six entries on six lines";

    struct Case
    {
        QString scheme;
        int pages;
    };
    for (const Case &c : {Case {QStringLiteral("两行"), 3}, Case {QStringLiteral("三行"), 2}, Case {QString(), 1}}) {
        const int index = schemes->findData(c.scheme);
        ASSERT_GE(index, 0) << c.scheme.toStdString();
        schemes->setCurrentIndex(index);
        Q_EMIT schemes->activated(index);
        EXPECT_EQ(page->settingName(), c.scheme);
        EXPECT_EQ(preview->pageCount(), c.pages) << c.scheme.toStdString();
    }
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HostWindowTest, PageSetupButtonSurvivesAFailingDialog)
{
    storeScheme(QString(), 6);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));
    OrdwenHost::HostWindow window(page, Render::sampleVoucher());
    window.show();

    // Whatever opens modally is closed: the failure's message box, or the dialog itself (Cancel).
    QString seen;
    bool wasMessage = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            wasMessage = true;
            seen = box->text();
        }
        modal->close();
    });
    poll.start();
    QTimer::singleShot(10000, &poll, &QTimer::stop);
    window.pageSetupButton()->click();
    poll.stop();

    if (wasMessage)
        EXPECT_TRUE(seen.contains(QStringLiteral("(5)"))) << seen.toStdString();
    else
        EXPECT_FALSE(page->returnOK()) << "the dialog was cancelled";
    // The window still shows the voucher and can be used again.
    auto *preview = window.findChild<QPrintPreviewWidget *>();
    EXPECT_EQ(preview->pageCount(), 1);
    EXPECT_TRUE(window.refresh());
}

TEST_F(HostWindowTest, PreviewListsWhatHadToGive)
{
    storeScheme(QString(), 6);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));
    {
        OrdwenHost::HostWindow window(page, Render::sampleVoucher());
        EXPECT_FALSE(window.findingsLabel()->isVisibleTo(&window)) << "the sample has nothing to say";
    }
    Render::VoucherData voucher = Render::sampleVoucher();
    voucher.entries[1].credit = *Render::Money::parse(QStringLiteral("58,499.99"));
    OrdwenHost::HostWindow window(page, voucher);
    EXPECT_TRUE(window.findingsLabel()->isVisibleTo(&window));
    // In the session language; the two totals in any.
    const QString text = window.findingsLabel()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("61,630.40")) && text.contains(QStringLiteral("61,630.39")))
        << text.toStdString();
    auto *preview = window.findChild<QPrintPreviewWidget *>();
    EXPECT_EQ(preview->pageCount(), 1) << "printed all the same";
}

} // namespace
