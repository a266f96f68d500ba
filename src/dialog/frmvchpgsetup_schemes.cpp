// The scheme band of the page-setup form (the scheme list, Save As and Delete) and its closing buttons.

#include "dialog/dialogtexts.h"
#include "dialog/frmvchpgsetup_p.h"
#include "host/failure.h"
#include "host/hostutility.h"
#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "settings/voucherpage.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringListModel>

namespace Ordwen {

// Lists the stored schemes, loads, saves and deletes them, and closes the form with or without
// handing the result back. Two pages are involved: choosing a scheme loads it into m_workingPage,
// which the fields edit, while m_targetPage supplies the list, performs deletions and receives the
// working copy only on OK. After a save, a deletion or a failed load, the list is read again and
// the entry named like the working page is selected. Filling and refreshing share m_isFilling,
// which keeps list changes from loading a scheme.
void frmVchPgSetupPrivate::RefreshSchemeList()
{
    if (!m_tab)
        return; // without controls every step fails
    // Each step below swallows its own failure, so the reset at the end is reached. FillControls
    // clears the same flag, so calling it in between would end the guard early.
    m_isFilling = true;
    ComPtr<IDispatch> names;
    // A failure leaves names null: the list ends up empty and Delete disabled.
    ignoringFailure([&] { names = need(m_targetPage).loadSettings(); });
    ignoringFailure([&] { m_lstSetting->clear(); });
    ignoringFailure([&] {
        if (!names)
            return;
        const QString current = m_workingPage ? m_workingPage->settingName() : QString();
        QStringList entries;
        int selected = -1;
        // The match is exact, and of equal names the last wins. With current "B" and entries A, B,
        // C, selected becomes 1; without a match it stays -1 and Delete is disabled.
        const auto addEntry = [&](const Variant &name) {
            entries.append(name.toString());
            if (m_workingPage && entries.last() == current)
                selected = int(entries.size() - 1);
        };
        if (const Collection *own = ourObject<Collection>(names.get())) {
            // Our own collection: its items are read directly, a store may hold thousands of schemes.
            entries.reserve(own->count());
            for (const Variant &name : own->items())
                addEntry(name);
        } else {
            const AutoObject collection(names);
            const qint32 count = collection.get(QStringLiteral("Count")).toInt32();
            if (count < 1)
                return;
            entries.reserve(count);
            // One name lookup for the whole walk.
            const DispId item = collection.dispId(QStringLiteral("Item"));
            // Item counts from 1, unlike the list's own indexes.
            for (qint32 i = 1; i <= count; ++i) {
                QList<Variant> index {Variant(i)};
                addEntry(collection.invoke(item, InvokeFlag::PropertyGet | InvokeFlag::Method, index));
            }
        }
        if (entries.isEmpty())
            return;
        static_cast<QStringListModel *>(m_lstSetting->model())->setStringList(entries);
        m_lstSetting->setCurrentIndex(selected);
    });
    ignoringFailure([&] { m_btnDelete->setEnabled(m_lstSetting->currentIndex() >= 0); });
    m_isFilling = false;
}

void frmVchPgSetupPrivate::lstSettingClick()
{
    if (m_isFilling)
        return;
    runCommand(false, [&] {
        const QString name = m_lstSetting->currentText();
        VoucherPage &working = need(m_workingPage);
        if (working.getSetting(name)) {
            FillControls(&working);
            m_btnDelete->setEnabled(true);
        } else {
            // The scheme could not be loaded, so the list is read again and the fields stay as
            // they are.
            RefreshSchemeList();
        }
        return true;
    });
}

void frmVchPgSetupPrivate::btnSaveAsClick()
{
    using namespace DialogTexts;
    runCommand(false, [&] {
        VoucherPage &working = need(m_workingPage);
        QString name = working.settingName();
        if (!HostUtility::InputText(tt(SaveAsTitle), tt(SaveAsPrompt), name, SchemeNameLength))
            return false;
        if (name.contains(QLatin1Char('\''))) {
            HostUtility::ShowMessage(tt(InvalidNameMessage));
            return false;
        }
        if (working.saveSetting(name))
            RefreshSchemeList();
        return true;
    });
}

void frmVchPgSetupPrivate::btnDeleteClick()
{
    runCommand(false, [&] {
        if (m_lstSetting->currentIndex() < 0)
            return false;
        if (!need(m_targetPage).deleteSetting(m_lstSetting->currentText()))
            return false;
        RefreshSchemeList();
        // With no scheme left, the working page and the fields keep their values.
        if (m_lstSetting->count() > 0) {
            m_lstSetting->setCurrentIndex(0);
            lstSettingClick(); // the first scheme is loaded as a click on it would
        }
        return true;
    });
}

void frmVchPgSetupPrivate::btnOKClick()
{
    runCommand(false, [&] {
        VoucherPage &target = need(m_targetPage);
        // The copy comes first because the save takes both name and contents from the target.
        target.copyFrom(m_workingPage.get());
        target.saveSetting(target.settingName()); // reports its own failure; the dialog closes anyway
        target.setReturnOK(true);
        q->accept();
        return true;
    });
}

void frmVchPgSetupPrivate::btnCancelClick()
{
    // The working copy is not passed on, but schemes already saved or deleted are not restored.
    ignoringFailure([&] { q->reject(); });
}

} // namespace Ordwen
