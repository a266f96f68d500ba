#include "schemes/profiletablecache.h"

#include "host/failure.h"
#include "platform/dispatchcall.h"
#include "platform/errorinfo.h"
#include "schemes/profiletable_p.h"

namespace Ordwen {

namespace {

// Lives until the component is unloaded; the component is single-threaded, so no guard.
ComPtr<IDispatch> g_profileTableCache;

const QString kLoad = QStringLiteral("Load");
const QString kSave = QStringLiteral("Save");
const QString kDictionary = QStringLiteral("Dictionary");
const QString kCount = QStringLiteral("Count");
const QString kKeyAt = QStringLiteral("KeyAt");
const QString kItem = QStringLiteral("Item");
const QString kGetValue = QStringLiteral("GetValue");
const QString kSetItem = QStringLiteral("SetItem");
const QString kExists = QStringLiteral("Exists");
const QString kRemove = QStringLiteral("Remove");
const QString kRemoveAll = QStringLiteral("RemoveAll");

constexpr qint32 kClientSideCursor = 3;

/// An item of a dictionary as a table reference; an item that holds no object is no table.
ComPtr<IDispatch> tableOf(const Variant &item)
{
    return item.isObject() ? item.toObject() : ComPtr<IDispatch>();
}

/// A loaded profile section: the host profile object and its dictionary.
struct LoadedSection
{
    AutoObject profile;
    AutoObject dictionary;
};

LoadedSection loadSection(const QString &appKey, const QString &section)
{
    LoadedSection s;
    s.profile = AutoObject::create(userProfileProgId());
    s.profile.call(kLoad, {appKey, section});
    s.dictionary = AutoObject(s.profile.get(kDictionary).toObject());
    return s;
}

/// Appends every row of `source` to `merged`, field by field by name. No explicit Update: each AddNew
/// takes the previous new row in, and the caller's next move takes in the last one.
///
/// A field of `merged` that `source` lacks (an older, narrower table of the section) is filled as a
/// table of the current layout starts it: an empty text, or 0; the user id stays empty. Left null,
/// such a cell would make every scheme of the narrower table unreadable once the tables are merged.
void appendRowsOf(ProfileTable &merged, ProfileTable &source)
{
    const qint32 rows = source.recordCount();
    if (rows <= 0)
        return;
    source.moveFirst();
    const qint32 fieldCount = source.fieldCount();
    QList<QString> names;
    names.reserve(fieldCount);
    for (qint32 f = 0; f < fieldCount; ++f)
        names.append(source.fieldName(f));
    QList<std::pair<QString, Variant>> missing;
    const qint32 mergedCount = merged.fieldCount();
    for (qint32 f = 0; f < mergedCount; ++f) {
        const QString name = merged.fieldName(f);
        if (name.compare(QLatin1String("FUserID"), Qt::CaseInsensitive) == 0)
            continue;
        bool found = false;
        for (const QString &n : names)
            found = found || n.compare(name, Qt::CaseInsensitive) == 0;
        if (!found)
            missing.append({name, merged.fieldType(f) == DataType::VarWChar ? Variant(QString()) : Variant(qint32(0))});
    }
    for (qint32 r = 0; r < rows; ++r) {
        merged.addNew();
        for (qint32 f = 0; f < fieldCount; ++f)
            merged.setValue(names[f], source.value(f));
        for (const auto &[name, value] : missing)
            merged.setValue(name, value);
        source.moveNext();
    }
}

} // namespace

QString profileTableKey(const QString &appKey, const QString &section)
{
    return appKey + QLatin1Char('_') + section;
}

ComPtr<IDispatch> profileTableCache()
{
    return g_profileTableCache;
}

ComPtr<IDispatch> GetProfileTable(QString appKey, QString section, QString filterOrKey, bool throughCache)
{
    ComPtr<IDispatch> result;
    bool failed = false;
    // Step by step: a failing step is skipped, and the steps after it fail on what it did not give.
    auto step = [&failed](auto &&fn) {
        try {
            fn();
        } catch (const AutomationError &e) {
            logIgnoredFailure(e);
            failed = true;
        }
    };
    if (throughCache) {
        step([&] { result = LoadProfileTable(appKey, section, filterOrKey); });
    } else {
        AutoObject profile;
        AutoObject dictionary;
        step([&] { profile = AutoObject::create(userProfileProgId()); });
        step([&] { profile.call(kLoad, {appKey, section}); });
        step([&] { dictionary = AutoObject(profile.get(kDictionary).toObject()); });
        step([&] { result = tableOf(dictionary.call(kGetValue, {filterOrKey, Variant::nothing()})); });
    }
    // Callers take a missing table for an empty section; the failure that caused it is not theirs.
    if (failed)
        ErrorInfo::clear();
    return result;
}

ComPtr<IDispatch> LoadProfileTable(const QString &appKey, const QString &section, const QString &filter)
{
    g_profileTableCache = AutoObject::create(profileDictionaryProgId()).ptr();
    const QString tableKey = profileTableKey(appKey, section);

    ComPtr<IDispatch> table;
    {
        LoadedSection s = loadSection(appKey, section);
        if (!s.dictionary)
            return {};
        const qint32 count = s.dictionary.get(kCount).toInt32();
        if (count == 0)
            return {};
        if (count == 1) {
            table = tableOf(s.dictionary.call(kGetValue, {s.dictionary.call(kKeyAt, {qint32(1)})}));
        } else {
            const Variant firstKey = s.dictionary.call(kKeyAt, {qint32(1)});
            ProfileTable merged(CloneRecordset(tableOf(s.dictionary.call(kItem, {firstKey}))));
            merged.open();
            for (qint32 i = 1; i <= count; ++i) {
                ProfileTable source(tableOf(s.dictionary.call(kGetValue, {s.dictionary.call(kKeyAt, {i})})));
                if (source.isNull())
                    continue;
                appendRowsOf(merged, source);
            }
            table = merged.ptr();
        }
        AutoObject(g_profileTableCache).call(kSetItem, {tableKey, Variant(table)});
    } // the host profile is released here

    ProfileTable cached(tableOf(AutoObject(g_profileTableCache).call(kItem, {tableKey})));
    if (cached.recordCount() > 0)
        cached.moveFirst();
    cached.setFilter(filter);
    return cached.ptr();
}

ComPtr<IDispatch> CloneRecordset(const ComPtr<IDispatch> &source)
{
    ProfileTable from(source);
    ProfileTable clone = ProfileTable::create();
    clone.setCursorLocation(kClientSideCursor);
    const qint32 count = from.fieldCount();
    for (qint32 i = 0; i < count; ++i) {
        const QString name = from.fieldName(i);
        const qint32 type = from.fieldType(i);
        if (type == DataType::Numeric) {
            // A client-side table cannot hold decimals of any precision; currency keeps four decimals.
            clone.appendField(name, DataType::Currency, 8,
                FieldAttr::Fixed | FieldAttr::IsNullable | FieldAttr::MayBeNull | FieldAttr::UnknownUpdatable);
            continue;
        }
        const qint32 size = from.fieldDefinedSize(i);
        const qint32 attributes = from.fieldAttributes(i);
        clone.appendField(name, type, size, attributes);
        // Append may adjust the definition to the type; the source's own values are the ones to keep.
        const qint32 added = clone.fieldCount() - 1;
        clone.setFieldDefinedSize(added, size);
        clone.setFieldAttributes(added, attributes);
    }
    return clone.ptr();
}

void SaveProfileTable(
    const QString &appKey, const QString &section, const QString &tableKey, const ComPtr<IDispatch> &table)
{
    LoadedSection s = loadSection(appKey, section);
    s.dictionary.call(kSetItem, {tableKey, Variant(table)});
    s.profile.call(kSave, {appKey, section});
}

void SaveMergedProfileTable(
    const QString &appKey, const QString &section, const QString &tableKey, const ComPtr<IDispatch> &table)
{
    LoadedSection s = loadSection(appKey, section);
    // The other tables of the section are in `table` already (merged by LoadProfileTable); kept beside
    // it, their rows would be merged in once more on every load and duplicated on every save.
    const qint32 count = s.dictionary.get(kCount).toInt32();
    QList<Variant> others;
    for (qint32 i = 1; i <= count; ++i) {
        const Variant key = s.dictionary.call(kKeyAt, {i});
        if (key.toString() != tableKey && s.dictionary.call(kItem, {key}).isObject())
            others.append(key);
    }
    for (const Variant &key : others)
        s.dictionary.call(kRemove, {key});
    s.dictionary.call(kSetItem, {tableKey, Variant(table)});
    s.profile.call(kSave, {appKey, section});
}

void removeProfileRows(const QString &appKey, const QString &section, const QString &filter, TextComparison comparison)
{
    LoadedSection s = loadSection(appKey, section);
    if (filter.isEmpty()) {
        s.dictionary.call(kRemoveAll);
    } else if (s.dictionary.call(kExists, {filter}).toBool()) {
        s.dictionary.call(kRemove, {filter});
    } else {
        const qint32 count = s.dictionary.get(kCount).toInt32();
        for (qint32 i = 1; i <= count; ++i) {
            const Variant key = s.dictionary.call(kKeyAt, {i});
            ProfileTable table(tableOf(s.dictionary.call(kItem, {key})));
            if (table.isNull())
                continue; // an entry that holds Nothing has no rows to delete
            table.setFilter(filter, comparison);
            if (table.recordCount() > 0) {
                table.moveFirst();
                while (!table.eof()) {
                    table.deleteCurrent();
                    if (!table.eof())
                        table.moveNext();
                }
            }
            table.setFilter(QString());
            s.dictionary.call(kSetItem, {key, Variant(table.ptr())});
        }
    }
    s.profile.call(kSave, {appKey, section});
}

void DeleteProfileRows(const QString &appKey, const QString &section, const QString &filter, TextComparison comparison)
{
    try {
        removeProfileRows(appKey, section, filter, comparison);
    } catch (const AutomationError &e) {
        // A deletion reports nothing; a failure before Save leaves the store as it was.
        logIgnoredFailure(e);
        ErrorInfo::clear();
    }
}

void InvalidateProfileCache(const QString &appKey, const QString &section)
{
    if (!g_profileTableCache)
        return;
    AutoObject cache(g_profileTableCache);
    if (appKey.isEmpty()) {
        cache.call(kRemoveAll);
        g_profileTableCache.reset();
        return;
    }
    if (!section.isEmpty()) {
        const QString tableKey = profileTableKey(appKey, section);
        if (cache.call(kExists, {tableKey}).toBool())
            cache.call(kRemove, {tableKey});
        return;
    }
    const qint32 count = cache.get(kCount).toInt32();
    for (qint32 i = 1; i <= count; ++i) {
        const QString key = cache.call(kKeyAt, {i}).toString();
        if (key.left(appKey.size()) == appKey)
            cache.call(kSetItem, {key, Variant::nothing()});
    }
}

} // namespace Ordwen
