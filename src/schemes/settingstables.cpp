/*
 * Describes the columns of the main, colour and font tables, makes empty tables from them and
 * writes the filter texts that select a scheme's rows. The column lists are built once and shared
 * by reference, so new tables and the carrying over of old ones follow the same layout. A save
 * passes a main table with too few fields through carryIntoCurrentMainLayout before writing to it,
 * whereas a load leaves the table alone and asks mainLayoutOf which columns it may read.
 */
#include "schemes/settingstables.h"

#include "platform/recordset.h"
#include "schemes/profiletable_p.h"
#include "settings/voucherpagemembers.h"

namespace Ordwen {

namespace {

SettingsColumn text(const char16_t *name, qint32 size = SettingsStore::TextLength)
{
    return {QString::fromUtf16(name), DataType::VarWChar, size};
}
SettingsColumn single(const char16_t *name)
{
    return {QString::fromUtf16(name), DataType::Single, 0};
}
SettingsColumn bigInt(const char16_t *name)
{
    return {QString::fromUtf16(name), DataType::BigInt, 0};
}
SettingsColumn boolean(const char16_t *name)
{
    return {QString::fromUtf16(name), DataType::Boolean, 0};
}

QList<SettingsColumn> makeMainColumns()
{
    QList<SettingsColumn> c;
    c.append(bigInt(u"FUserID")); // no member: main rows leave it empty
    for (const VoucherPageMember *m : membersInColumnOrder()) {
        const bool isName = m->group == MemberGroup::Plain && Plain(m->slot) == Plain::SettingName;
        // These are the limits saveScheme checks before it writes, so a text that passes there
        // fits its column; other types take no size.
        const qint32 size = m->columnType != DataType::VarWChar ? 0
            : isName                                            ? SettingsStore::NameLength
                                                                : SettingsStore::TextLength;
        for (qint32 i = m->firstIndex(); i <= m->lastIndex(); ++i)
            c.append({m->columnName(i), m->columnType, size});
    }
    // Checked in debug builds only. saveScheme and mainLayoutOf compare field counts with this
    // constant, so a member added to the layout must change it too.
    Q_ASSERT_X(c.size() == SettingsStore::MainColumnCount, "mainTableColumns", "the main layout has 53 columns");
    return c;
}

// Strips U+0020 only, so tabs and other white space stay. A text of two blanks ends with from = to
// = 2 and gives an empty string.
QString trimBlanks(const QString &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

} // namespace

const QList<SettingsColumn> &mainTableColumns()
{
    static const QList<SettingsColumn> columns = makeMainColumns();
    return columns;
}

const QList<SettingsColumn> &colorTableColumns()
{
    static const QList<SettingsColumn> columns
        = {bigInt(u"FUserID"), text(u"FSettingName", SettingsStore::NameLength), bigInt(u"FIndex"), bigInt(u"FColor")};
    return columns;
}

const QList<SettingsColumn> &fontTableColumns()
{
    static const QList<SettingsColumn> columns = {bigInt(u"FUserID"), text(u"FSettingName", SettingsStore::NameLength),
        bigInt(u"FIndex"), text(u"FFontName"), single(u"FFontSize"), boolean(u"FFontItalic"), boolean(u"FFontBold")};
    return columns;
}

// Returns the table open and without rows; the fields go in first because a recordset's structure
// is fixed once it is open.
ComPtr<IDispatch> newSettingsTable(const QList<SettingsColumn> &columns)
{
    ProfileTable table = ProfileTable::create();
    for (const SettingsColumn &c : columns)
        table.appendField(c.name, c.type, c.definedSize, c.attributes);
    table.open();
    return table.ptr();
}

// Copies every row into a new table and leaves the stored values of `older` alone, though its
// filter and position change. Columns unknown to the current layout are dropped. The result has no
// name yet, so saveScheme sets one.
ComPtr<IDispatch> carryIntoCurrentMainLayout(const ComPtr<IDispatch> &older)
{
    ProfileTable from(older);
    ProfileTable to(newSettingsTable(mainTableColumns()));

    // Which column of the older table feeds each current column, by name without regard to case.
    const qint32 oldCount = from.fieldCount();
    QList<qint32> source;
    for (const SettingsColumn &c : mainTableColumns()) {
        // -1 marks a current column the older table lacks; the first matching field wins.
        qint32 found = -1;
        for (qint32 i = 0; i < oldCount && found < 0; ++i) {
            if (from.fieldName(i).compare(c.name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        source.append(found);
    }

    // A filter left on would hide rows, and the save that stores the result in place of the old
    // table would then lose them.
    from.setFilter(QString());
    if (from.recordCount() > 0) {
        from.moveFirst();
        while (!from.eof()) {
            to.addNew();
            for (qsizetype c = 0; c < source.size(); ++c) {
                const SettingsColumn &column = mainTableColumns().at(c);
                // A missing text column becomes empty and other types 0, while a missing FUserID
                // stays as addNew leaves it.
                if (source[c] >= 0)
                    to.setValue(column.name, from.value(source[c]));
                else if (column.type == DataType::VarWChar)
                    to.setValue(column.name, QString());
                else if (column.name != QLatin1String("FUserID"))
                    to.setValue(column.name, qint32(0));
            }
            to.update();
            from.moveNext();
        }
    }
    return to.ptr();
}

// Doubles each quote so that it cannot end the literal early: A'B becomes A''B.
QString quotedFilterName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return quoted;
}

QString mainSavingFilter(const QString &name)
{
    return QLatin1String(" FSettingName ='") + quotedFilterName(name) + QLatin1Char('\'');
}

QString mainLoadingFilter(const QString &name)
{
    return QLatin1String("FSettingName ='") + quotedFilterName(name) + QLatin1Char('\'');
}

// Never empty, even for an empty name, which matters because removeProfileRows takes an empty
// filter as an order to delete every table.
QString mainDeletingFilter(const QString &name)
{
    return QLatin1String("FSettingName='") + quotedFilterName(name) + QLatin1Char('\'');
}

// Includes the user, so a save updates or adds only that user's rows; indexLoadingFilter leaves
// the user out and matches rows of any user.
QString indexSavingFilter(qint32 userId, const QString &name, qint32 index)
{
    return QLatin1String("FUserID =") + QString::number(userId) + QLatin1String(" And FSettingName ='")
        + quotedFilterName(name) + QLatin1String("' And FIndex=") + QString::number(index);
}

QString indexLoadingFilter(const QString &name, qint32 index)
{
    // Built in one buffer: a load builds sixteen of these.
    static const QLatin1String head(" FSettingName ='");
    static const QLatin1String middle("' And FIndex=");
    QString filter;
    // Room for the worst case: a name made up of quotes doubles in length, and a qint32 takes at
    // most 11 characters with its sign.
    filter.reserve(head.size() + name.size() * 2 + middle.size() + 11);
    filter.append(head);
    if (name.contains(QLatin1Char('\'')))
        filter.append(quotedFilterName(name));
    else
        filter.append(name);
    filter.append(middle);
    filter.append(QString::number(index));
    return filter;
}

// Only the wanted name is trimmed and letter case counts: " FIndex " finds FIndex, "findex" does
// not.
bool HasField(const ComPtr<IDispatch> &table, const QString &name)
{
    if (!table)
        return false;
    ProfileTable t(table);
    const QString wanted = trimBlanks(name);
    const qint32 count = t.fieldCount();
    for (qint32 i = 0; i < count; ++i) {
        if (t.fieldName(i) == wanted)
            return true;
    }
    return false;
}

// The adjustment column decides first: with it, a table short of the full column count is
// Unreadable, not an older layout. Without it, the old count is enough, and extra columns do not
// make the table Current.
MainLayout mainLayoutOf(const ComPtr<IDispatch> &table)
{
    if (!table)
        return MainLayout::Unreadable;
    const qint32 columns = ProfileTable(table).fieldCount();
    if (HasField(table, QStringLiteral("FTxtAdjustVoucher")))
        return columns >= SettingsStore::MainColumnCount ? MainLayout::Current : MainLayout::Unreadable;
    return columns >= SettingsStore::OldMainColumnCount ? MainLayout::WithoutAdjustment : MainLayout::Unreadable;
}

} // namespace Ordwen
