/*
 * Drives the modal page-setup dialog from a test and captures what it would otherwise show to a
 * user or ask of one. A test calls run, which blocks in the dialog while a queued callback hands
 * the open window to the test's body; the body works through static helpers that find controls,
 * type text and pick schemes. Messages, errors, input prompts, help and chooser requests land in
 * fields the test can read afterwards, and the answers come from fields it must set before the
 * dialog asks. SetUp installs the hooks behind this and TearDown detaches them.
 */
#pragma once

#include "schemes/storefixture.h"

#include "dialog/frmvchpgsetup.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/helptool.h"
#include "platform/widgets/commondialog.h"
#include "settings/voucherpage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace Ordwen::DialogTest {

/// Font and colour choosers that answer from the test and remember what they were asked.
class ScriptedChooser final : public CommonChooser
{
public:
    bool chooseFont(FontChoice &choice, QWidget *) override
    {
        // Recorded before the confirm test, so a cancelled request counts too; font and colour
        // requests share this list in call order.
        asked.append(choice.flags);
        // Copied before answerFont runs, so it keeps what the dialog proposed and not the answer.
        askedFont = choice;
        if (!confirm)
            return false;
        // With no answerFont set, a confirmed choice hands back the proposed font unchanged.
        if (answerFont)
            answerFont(choice);
        return true;
    }
    bool chooseColor(ColorChoice &choice, QWidget *) override
    {
        asked.append(choice.flags);
        askedColor = choice;
        if (!confirm)
            return false;
        // Unlike a font, a confirmed colour is replaced on each call, by 0 unless the test sets
        // answerColor.
        choice.color = answerColor;
        return true;
    }
    bool confirm = true;
    std::function<void(FontChoice &)> answerFont;
    qint32 answerColor = 0;
    FontChoice askedFont;
    ColorChoice askedColor;
    QList<qint32> asked;
};

/// A real store in a temporary folder, the host utility answering from the test, help recorded
/// instead of opened, and scripted choosers.
class DialogFixture : public StoreTest::StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        using HostEnv::DefaultHostUtility;
        DefaultHostUtility::setReportHook([this](const ErrorRecord &e) { reported.append(e); });
        DefaultHostUtility::setInputHook(
            [this](const QString &title, const QString &prompt, QString &text, qint32 max) {
                // Keeps the text as proposed, before the answer overwrites it; on a cancel the
                // caller's text stays as it was.
                inputs.append({title, prompt, text, max});
                if (!inputConfirms)
                    return false;
                text = inputAnswer;
                return true;
            });
        DefaultHostUtility::setMessageHook([this](const QString &m) { messages.append(m); });
        ClassRegistry::setGlobalObject(HostUtility::globalName(), DefaultHostUtility::create());
        HostEnv::HelpTool::setWindowOpener([this](const HostEnv::HelpRequest &r) { helpTopics.append(r.contextId); });
        CommonDialog::setChooser(&chooser);
        HostEnv::setSessionProperties(QStringLiteral("Language=CHS;"));
    }

    void TearDown() override
    {
        using HostEnv::DefaultHostUtility;
        // The chooser is a member of this fixture and the hooks capture its address, so they must
        // be detached before the fixture is destroyed.
        CommonDialog::setChooser(nullptr);
        HostEnv::HelpTool::setWindowOpener({});
        DefaultHostUtility::setReportHook({});
        DefaultHostUtility::setInputHook({});
        DefaultHostUtility::setMessageHook({});
        HostEnv::setSessionProperties(QString());
        StoreFixture::TearDown();
    }

    /// Opens the dialog on `page` through ShowSetupWindow, runs `body` on it once it is on screen and
    /// cancels it if `body` left it open. Returns what ShowSetupWindow returned.
    bool run(VoucherPage &page, const std::function<void(frmVchPgSetup &)> &body, bool adjustVoucher = false,
        bool voucherList = false)
    {
        bool ran = false;
        // Queued before showSetupWindow, which returns only once the dialog closes; the timer
        // fires inside the dialog's own event loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<frmVchPgSetup *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no page-setup dialog is open";
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            dialog->activateWindow();
            QApplication::processEvents();
            ran = true;
            body(*dialog);
            // A body that accepted or cancelled has already hidden the dialog; one left open would
            // keep showSetupWindow from returning.
            if (dialog->isVisible())
                dialog->reject();
        });
        const bool result = page.showSetupWindow(adjustVoucher, voucherList);
        // Catches a showSetupWindow that returned without the body having run, whose checks would
        // otherwise be skipped unnoticed.
        EXPECT_TRUE(ran);
        return result;
    }

    template<class W = QWidget> static W *find(const frmVchPgSetup &dialog, const QString &name)
    {
        // Null for a missing control and for one of another class; the expectation records the
        // failure but the caller still receives the null.
        W *w = qobject_cast<W *>(dialog.control(name));
        EXPECT_NE(w, nullptr) << qPrintable(name);
        return w;
    }
    static QLineEdit *box(const frmVchPgSetup &d, const QString &name) { return find<QLineEdit>(d, name); }
    static QAbstractButton *button(const frmVchPgSetup &d, const QString &name)
    {
        return find<QAbstractButton>(d, name);
    }
    static QComboBox *list(const frmVchPgSetup &d) { return find<QComboBox>(d, QStringLiteral("lstSetting")); }
    static QStringList entries(const frmVchPgSetup &d)
    {
        QStringList names;
        for (int i = 0; i < list(d)->count(); ++i)
            names << list(d)->itemText(i);
        return names;
    }

    /// Replaces a box's text as a user does: select everything, type.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // No typed character will replace the selection here, so Delete has to clear it.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(box, char(c.unicode()));
            } else {
                // A character without a key of its own, as an input method delivers it.
                QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }

    /// The user picks an entry of the scheme list.
    static void choose(const frmVchPgSetup &d, const QString &name)
    {
        QComboBox *l = list(d);
        const int i = l->findText(name);
        ASSERT_GE(i, 0) << qPrintable(name);
        l->setCurrentIndex(i);
        // QComboBox emits activated for user interaction only, not for setCurrentIndex, so it is
        // sent by hand once the index has changed.
        Q_EMIT l->activated(i);
    }

    /// A scheme stored under `name` with a caption to tell it by.
    static void storeScheme(const QString &name, const QString &caption = {})
    {
        const ComPtr<VoucherPage> p = VoucherPage::create();
        p->setCaption(Caption::txtCaption, caption.isEmpty() ? name : caption);
        ASSERT_TRUE(p->saveSetting(name));
    }

    struct Input
    {
        QString title, prompt, proposed;
        qint32 maxLength;
    };
    QList<ErrorRecord> reported;
    QList<Input> inputs;
    QList<QString> messages;
    QList<qint32> helpTopics;
    bool inputConfirms = true;
    QString inputAnswer;
    ScriptedChooser chooser;
};

} // namespace Ordwen::DialogTest
