// Named schemes of a VoucherPage in the host profile store: save, load, delete and list.

#include "host/failure.h"
#include "host/mmts.h"
#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "platform/errorinfo.h"
#include "schemes/profiletable_p.h"
#include "schemes/profiletablecache.h"
#include "schemes/settingstables.h"
#include "schemes/storelayer.h"
#include "schemes/storetransaction.h"
#include "settings/layerservices.h"
#include "settings/sessionuser.h"
#include "settings/voucherpage.h"
#include "settings/voucherpagemembers.h"

#include <array>

namespace Ordwen {

namespace {

const QString kSettingNameColumn = QStringLiteral("FSettingName");

bool isSchemeName(const VoucherPageMember &m)
{
    return m.group == MemberGroup::Plain && Plain(m.slot) == Plain::SettingName;
}

/// The member as a refusal names it: "txtCaption", "txtTitle(10)".
QString memberLabel(const VoucherPageMember &m, qint32 index)
{
    return m.indexCount > 0 ? QStringLiteral("%1(%2)").arg(m.memberName()).arg(index) : m.memberName();
}
const QString kUserIdColumn = QStringLiteral("FUserID");
const QString kIndexColumn = QStringLiteral("FIndex");

/// A refusal of the store, its text in the session language.
[[noreturn]] void refuse(qint32 number, const char *sourceText, const QString &arg1, const QString &arg2 = {})
{
    QString text = TranslateText(QString::fromUtf8(sourceText)).arg(arg1);
    if (!arg2.isNull())
        text = text.arg(arg2);
    raiseError(number, text, QStringLiteral("Ordwen"));
}

void checkLength(const QString &member, const QString &value, qint32 limit)
{
    if (value.size() > limit)
        refuse(
            StdError::InvalidCall, QT_TRANSLATE_NOOP("oru", "%1 的长度超过 %2 个字符"), member, QString::number(limit));
}

/// An integer member kept in a single-precision column must come back as it was: beyond 2^24 a float
/// no longer holds every integer, and near the top of the range it reads back as an overflow.
void checkSingleColumnInteger(const QString &member, qint32 value)
{
    if (double(float(value)) != double(value))
        refuse(StdError::InvalidCall, QT_TRANSLATE_NOOP("oru", "%1 的值 %2 无法按原样存入方案"), member,
            QString::number(value));
}

/// A column of the main table with the member and index it holds, in store order.
struct StoredColumn
{
    const VoucherPageMember *member;
    qint32 index;
    QString name;
};

/// The columns of the main table, their names made once rather than on every load.
const QList<StoredColumn> &storedColumns()
{
    static const QList<StoredColumn> columns = [] {
        QList<StoredColumn> all;
        for (const VoucherPageMember *m : membersInStoreOrder()) {
            for (qint32 i = m->firstIndex(); i <= m->lastIndex(); ++i)
                all.append(StoredColumn {m, i, m->columnName(i)});
        }
        return all;
    }();
    return columns;
}

/// Whether a failure is the profile store's own refusal (a damaged or foreign file, a lock held beyond
/// the timeout, a file that cannot be read): an error the user must see, never an empty section.
bool isStoreRefusal(const AutomationError &e)
{
    return e.record().source == userProfileProgId();
}

/// A section's table as GetProfileTable loads it through the cache (null when the section holds no
/// table), except that a refusal of the store passes on: taken for an empty section, a damaged colour
/// table would give default colours, a damaged main table "no such scheme", and a save could replace
/// what it could not read. Any other failure gives null, as GetProfileTable gives it.
ProfileTable storedTable(const QString &section)
{
    try {
        return ProfileTable(LoadProfileTable(SettingsStore::appKey(), section, QString()));
    } catch (const AutomationError &e) {
        if (isStoreRefusal(e))
            throw;
        logIgnoredFailure(e);
        ErrorInfo::clear();
        return ProfileTable(ComPtr<IDispatch>());
    }
}

/// The table of `section` that a save writes back, or a new one of `columns` when the section holds no
/// table. The table routines answer nothing also when the stored tables cannot be read (for instance
/// several tables of the section that cannot be merged); writing a new table then would replace every
/// scheme stored there by this one, so the save stops with an error instead.
ProfileTable tableForSave(const QString &section, const QList<SettingsColumn> &columns)
{
    ProfileTable table = storedTable(section);
    table.setName(section);
    if (!table.isNull())
        return table;
    AutoObject profile = AutoObject::create(userProfileProgId());
    profile.call(QStringLiteral("Load"), {SettingsStore::appKey(), section});
    const AutoObject dictionary(profile.get(QStringLiteral("Dictionary")).toObject());
    if (dictionary && dictionary.get(QStringLiteral("Count")).toInt32() > 0)
        refuse(StdError::InvalidCall,
            QT_TRANSLATE_NOOP("oru", "存储的表“%1”无法读取；方案未保存，以保留其中已存的方案"), section);
    table = ProfileTable(newSettingsTable(columns));
    table.setName(section);
    return table;
}

/// The host's profile store as the scheme operations ask it for lookups that read a few rows of a
/// section instead of loading it whole. An answer is Empty when the store gives none: a host's own
/// profile object without such lookups, a section the lookups do not answer for, or a failure of a
/// host's own object, which the caller's whole load then meets and handles as it always does. A
/// refusal of the store passes on as the whole load would pass it on.
class StoreLookups
{
public:
    Variant ask(const QString &member, const QList<Variant> &args)
    {
        if (m_failed)
            return Variant(); // once failed, the operation loads its sections whole
        try {
            if (!m_profile)
                m_profile = AutoObject::create(userProfileProgId());
            return m_profile.call(member, args);
        } catch (const AutomationError &e) {
            if (isStoreRefusal(e))
                throw;
            logIgnoredFailure(e);
            ErrorInfo::clear();
            m_failed = true;
            return Variant();
        }
    }

    /// The table of a section narrowed to the rows of the scheme `name`, with every field of the stored
    /// table; null when the section holds no table. The filters that follow select from it exactly the
    /// rows they would select from the whole table, since every row they admit holds that name. Without
    /// a lookup the whole section, as the table routines load it.
    ProfileTable schemeRowsOf(const QString &section, const QString &name)
    {
        const Variant found
            = ask(QStringLiteral("FindRows"), {SettingsStore::appKey(), section, kSettingNameColumn, name});
        if (found.isObject())
            return ProfileTable(found.toObject());
        return storedTable(section);
    }

private:
    AutoObject m_profile;
    bool m_failed = false;
};

} // namespace

namespace {

bool saveScheme(VoucherPage &page, const QString &schemeName)
{
    return runCommand(false, [&]() -> bool {
        const QString name = schemeName.isEmpty() ? page.defaultSettingName() : schemeName;

        // A text too long for its column would be cut or refused half-way; refuse the whole scheme
        // before anything is written.
        const VoucherLayout layout = page.layout();
        checkLength(QStringLiteral("SettingName"), name, SettingsStore::NameLength);
        for (const VoucherPageMember *m : membersInStoreOrder()) {
            if (isSchemeName(*m))
                continue;
            for (qint32 i = m->firstIndex(); i <= m->lastIndex(); ++i) {
                const Variant v = layoutValue(layout, *m, i);
                if (m->columnType == DataType::VarWChar)
                    checkLength(memberLabel(*m, i), v.toString(), SettingsStore::TextLength);
                else if (m->columnType == DataType::Single && m->type == VarType::Int32)
                    checkSingleColumnInteger(memberLabel(*m, i), v.toInt32());
            }
        }
        std::array<AutoObject, FontCount> fonts;
        for (qint32 i = 1; i <= FontCount; ++i) {
            fonts[size_t(i - 1)] = AutoObject(page.font(i));
            checkLength(QStringLiteral("Font(%1).Name").arg(i),
                fonts[size_t(i - 1)].get(QStringLiteral("Name")).toString(), SettingsStore::TextLength);
        }

        StoreTransaction unit;

        ProfileTable main = tableForSave(SettingsStore::mainSection(), mainTableColumns());
        if (main.fieldCount() < SettingsStore::MainColumnCount) {
            main = ProfileTable(carryIntoCurrentMainLayout(main.ptr()));
            main.setName(SettingsStore::mainSection());
        }

        main.setFilter(mainSavingFilter(name), TextComparison::Exact);
        if (main.recordCount() == 0)
            main.addNew();
        for (const VoucherPageMember *m : membersInStoreOrder()) {
            if (isSchemeName(*m)) {
                main.setValue(kSettingNameColumn, name);
                continue;
            }
            for (qint32 i = m->firstIndex(); i <= m->lastIndex(); ++i)
                main.setValue(m->columnName(i), layoutValue(layout, *m, i));
        }
        main.update();
        main.setFilter(QString());
        SaveMergedProfileTable(
            SettingsStore::appKey(), SettingsStore::mainSection(), SettingsStore::mainSection(), main.ptr());

        const qint32 userId = SessionUserID();
        // The row of this user, scheme and index, added when there is none.
        auto selectIndexRow = [&](ProfileTable &table, qint32 index) {
            table.setFilter(indexSavingFilter(userId, name, index), TextComparison::Exact);
            if (table.recordCount() == 0) {
                table.addNew();
                table.setValue(kUserIdColumn, userId);
                table.setValue(kSettingNameColumn, name);
                table.setValue(kIndexColumn, index);
            }
        };

        ProfileTable colors = tableForSave(SettingsStore::colorSection(), colorTableColumns());
        for (qint32 i = 1; i <= ColorCount; ++i) {
            selectIndexRow(colors, i);
            colors.setValue(QStringLiteral("FColor"), layout.color(i));
            colors.update();
        }
        colors.setFilter(QString());
        SaveMergedProfileTable(
            SettingsStore::appKey(), SettingsStore::colorSection(), SettingsStore::colorSection(), colors.ptr());

        ProfileTable fontRows = tableForSave(SettingsStore::fontSection(), fontTableColumns());
        for (qint32 i = 1; i <= FontCount; ++i) {
            const AutoObject &f = fonts[size_t(i - 1)];
            selectIndexRow(fontRows, i);
            fontRows.setValue(QStringLiteral("FFontName"), f.get(QStringLiteral("Name")).toString());
            fontRows.setValue(QStringLiteral("FFontSize"), f.get(QStringLiteral("Size")).toCurrency());
            fontRows.setValue(QStringLiteral("FFontItalic"), f.get(QStringLiteral("Italic")).toBool());
            fontRows.setValue(QStringLiteral("FFontBold"), f.get(QStringLiteral("Bold")).toBool());
            fontRows.update();
        }
        fontRows.setFilter(QString());
        SaveMergedProfileTable(
            SettingsStore::appKey(), SettingsStore::fontSection(), SettingsStore::fontSection(), fontRows.ptr());

        unit.commit();

        page.setSettingName(name == page.defaultSettingName() ? QString() : name);
        InvalidateProfileCache(SettingsStore::appKey(), QString());
        return true;
    });
}

bool loadScheme(VoucherPage &page, const QString &schemeName)
{
    return runCommand(false, [&]() -> bool {
        // The three tables are read in one unit too: a save of another process that lands between two
        // of the reads would otherwise give a scheme whose colours or fonts come from another save.
        // A reading unit sees one snapshot and neither waits for a writer nor holds one up.
        StoreTransaction unit(StoreTransaction::Mode::ReadOnly);
        const QString name = schemeName.isEmpty() ? page.defaultSettingName() : schemeName;
        StoreLookups lookups;
        ProfileTable main = lookups.schemeRowsOf(SettingsStore::mainSection(), name);
        main.setName(SettingsStore::mainSection());
        const MainLayout layout = mainLayoutOf(main.ptr());
        bool readAdjustment = false;
        switch (layout) {
        case MainLayout::Unreadable:
            // Missing or too narrow: read as a table without rows.
            main = ProfileTable(newSettingsTable(mainTableColumns()));
            main.setName(SettingsStore::mainSection());
            break;
        case MainLayout::WithoutAdjustment:
            break;
        case MainLayout::Current:
            readAdjustment = true;
            break;
        }

        main.setFilter(mainLoadingFilter(name), TextComparison::Exact);
        if (main.recordCount() == 0)
            return false;

        // Everything is read into a layout value and a scratch object first, so that a row that cannot
        // be read leaves this object as it was. The value holds the stored HIMETRIC lengths as they are.
        VoucherLayout read; // what a new object holds, for every member the row does not give
        for (const StoredColumn &c : storedColumns()) {
            if (!readAdjustment && c.member->columnNumber > SettingsStore::OldMainColumnCount)
                continue;
            setLayoutValue(read, *c.member, c.index, main.value(c.name));
        }
        ProfileTable colors = lookups.schemeRowsOf(SettingsStore::colorSection(), name);
        if (colors.isNull())
            colors = ProfileTable(newSettingsTable(colorTableColumns()));
        colors.setName(SettingsStore::colorSection());
        for (qint32 j = 1; j <= ColorCount; ++j) {
            colors.setFilter(indexLoadingFilter(name, j), TextComparison::Exact);
            if (colors.recordCount() > 0)
                read.setColor(j, colors.value(QStringLiteral("FColor")).toInt32());
        }

        const ComPtr<VoucherPage> scratch = VoucherPage::createLike(page);
        scratch->setLayout(read); // at HIMETRIC, so that the stored lengths pass through unchanged
        ProfileTable fontRows = lookups.schemeRowsOf(SettingsStore::fontSection(), name);
        if (fontRows.isNull())
            fontRows = ProfileTable(newSettingsTable(fontTableColumns()));
        fontRows.setName(SettingsStore::fontSection());
        const ErrorRecordSaver keepErrorRecord; // a skipped font property is no error of the load
        for (qint32 i = 1; i <= FontCount; ++i) {
            const AutoObject f(scratch->font(i));
            fontRows.setFilter(indexLoadingFilter(name, i), TextComparison::Exact);
            if (fontRows.recordCount() == 0)
                continue;
            // Each property on its own: a null or unacceptable value keeps the font's own.
            ignoringFailure([&] { f.put(QStringLiteral("Name"), fontRows.value(QStringLiteral("FFontName"))); });
            ignoringFailure([&] { f.put(QStringLiteral("Size"), fontRows.value(QStringLiteral("FFontSize"))); });
            ignoringFailure([&] { f.put(QStringLiteral("Bold"), fontRows.value(QStringLiteral("FFontBold"))); });
            ignoringFailure([&] { f.put(QStringLiteral("Italic"), fontRows.value(QStringLiteral("FFontItalic"))); });
        }

        scratch->setScaleMode(page.scaleMode());
        page.copyFrom(scratch.get());
        if (page.settingName() == page.defaultSettingName())
            page.setSettingName(QString());
        return true;
    });
}

bool deleteScheme(VoucherPage &page, const QString &schemeName)
{
    return runCommand(false, [&]() -> bool {
        const QString name = schemeName.isEmpty() ? page.defaultSettingName() : schemeName;
        StoreTransaction unit;
        // Unlike DeleteProfileRows, whose failures go unseen: a deletion the store refused is reported,
        // so that the user does not take a scheme that is still listed for deleted.
        removeProfileRows(
            SettingsStore::appKey(), SettingsStore::mainSection(), mainDeletingFilter(name), TextComparison::Exact);
        unit.commit();
        InvalidateProfileCache(SettingsStore::appKey(), QString());
        return true;
    });
}

ComPtr<IDispatch> listSchemes()
{
    // The names alone, where the store can read them without loading the section.
    const Variant stored = StoreLookups().ask(
        QStringLiteral("ColumnValues"), {SettingsStore::appKey(), SettingsStore::mainSection(), kSettingNameColumn});
    if (stored.isObject()) {
        ComPtr<IDispatch> values = stored.toObject();
        if (!values || ourObject<Collection>(values.get()))
            return values;
    }
    ProfileTable main = storedTable(SettingsStore::mainSection());
    if (main.isNull())
        return {};
    const ComPtr<Collection> names = Collection::create();
    if (main.recordCount() > 0) {
        main.moveFirst();
        while (!main.eof()) {
            names->add(main.value(kSettingNameColumn));
            main.moveNext();
        }
        main.moveFirst();
    }
    return names->asDispatch();
}

class StoreSchemeOperations final : public SchemeOperations
{
public:
    bool saveSetting(VoucherPage &page, const QString &name) override { return saveScheme(page, name); }
    bool getSetting(VoucherPage &page, const QString &name) override { return loadScheme(page, name); }
    bool deleteSetting(VoucherPage &page, const QString &name) override { return deleteScheme(page, name); }
    ComPtr<IDispatch> loadSettings(VoucherPage &) override { return listSchemes(); }
};

} // namespace

void registerStoreLayer()
{
    // Never destroyed, like the dialog layer's services: a page may run a scheme operation from a static
    // object's destructor at the end of the process.
    static auto *const operations = new StoreSchemeOperations;
    registerSchemeOperations(operations);
}

} // namespace Ordwen
