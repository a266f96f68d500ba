// The profile store's lookups against its whole loads, on a store edited behind its back (the input is a
// list of edits, as for storeedit: storeedits.h). The scheme operations read a scheme through
// FindRows and list the schemes through ColumnValues, and load the whole section only where a lookup
// answers Empty; both ways must give the same: where the whole load accepts the section, a lookup
// answers what the loaded table holds (or Empty, where it cannot answer) and never refuses; where the
// whole load refuses, a lookup refuses too (or answers Empty, leaving the refusal to the load). The one
// difference the store allows: FindRows does not match a name cell stored with a number's type code.

#include "storeedits.h"

#include "platform/collection.h"
#include "platform/recordset_p.h"

using namespace Ordwen;
using namespace Ordwen::HostEnv;

namespace {

const QString kAppKey = QStringLiteral("ORU");
const QString kNameField = QStringLiteral("FSettingName");

enum class Outcome : quint8 { Refused, Empty, Answered };

// Faults found and not mended yet, which a run may be told to pass over
// (ORDWEN_FUZZ_KNOWN_FAULTS=name,...) so that it looks for others; the replay of the corpus knows none.
enum class KnownFault : quint8 {
    // A lookup reads only the rows and cells it needs, so it answers for a section whose other rows or
    // cells the whole load refuses (a wrong row count, a damaged cell in another field, a row id 0).
    LookupAnswersDamaged,
};

bool knownFault(KnownFault f)
{
    static const QStringList known = qEnvironmentVariable("ORDWEN_FUZZ_KNOWN_FAULTS").split(QLatin1Char(','));
    switch (f) {
    case KnownFault::LookupAnswersDamaged:
        return known.contains(QLatin1String("lookup-answers-damaged"));
    }
    return false;
}

struct Lookup
{
    Outcome outcome = Outcome::Refused;
    Variant value;
    QString error;
};

template<class Fn> Lookup lookUp(Fn &&fn)
{
    Lookup out;
    try {
        out.value = fn();
        out.outcome = out.value.isEmpty() ? Outcome::Empty : Outcome::Answered;
    } catch (const AutomationError &e) {
        out.error = QStringLiteral("%1 %2").arg(e.number()).arg(e.record().description);
    }
    ErrorInfo::clear();
    return out;
}

QString describe(const QString &section, const QString &what, const QString &detail = {})
{
    return section + QStringLiteral(": ") + what + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + ')');
}

// A value as text with its type, so that NaN equals NaN and 1 (Long) differs from 1 (Double).
QString valueText(const Variant &v)
{
    return QString::number(int(v.type())) + QLatin1Char(':') + v.debugText();
}

QStringList rowTexts(Recordset &rs, const QList<qsizetype> &onlyRows = {}, bool filtered = false)
{
    QStringList rows;
    if (rs.recordCount() == 0)
        return rows;
    qsizetype index = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++index) {
        if (filtered && !onlyRows.contains(index))
            continue;
        QStringList cells;
        for (qint32 i = 0; i < qint32(rs.fieldCount()); ++i)
            cells << valueText(rs.value(Variant(i)));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList fieldTexts(const Recordset &rs)
{
    QStringList out;
    for (qsizetype i = 0; i < rs.fieldCount(); ++i)
        out << QStringLiteral("%1/%2/%3").arg(rs.field(i).name).arg(rs.field(i).type).arg(rs.field(i).definedSize);
    return out;
}

qsizetype fieldIndex(const Recordset &rs, const QString &name)
{
    for (qsizetype i = 0; i < rs.fieldCount(); ++i)
        if (rs.field(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Whether the section's table holds, in the field at `position`, a cell that another program stored with
// another type code than text or Null: a whole load converts it to text, and FindRows does not match
// it (the store's documented rule), so FindRows may give fewer of the loaded rows there.
bool numberCellsInField(const QString &section, qsizetype position)
{
    sqlite3 *db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(QFile::encodeName(OrdwenFuzz::storePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db,
                "SELECT 1 FROM profile_section s JOIN profile_table t ON t.section_id = s.section_id "
                "JOIN profile_row r ON r.table_id = t.table_id JOIN profile_cell c ON c.row_id = r.row_id "
                "WHERE s.user_id = 0 AND s.app_key = ?1 AND s.name = ?2 AND c.position = ?3 "
                "AND c.value_type NOT IN (0, 1, 8) LIMIT 1",
                -1, &st, nullptr)
            == SQLITE_OK) {
            const QByteArray app = kAppKey.toUtf8();
            const QByteArray name = section.toUtf8();
            sqlite3_bind_text(st, 1, app.constData(), int(app.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 3, position);
            found = sqlite3_step(st) == SQLITE_ROW;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found;
}

// Whether `part` is `whole` with some of its items left out, in the same order.
bool isSubsequence(const QStringList &part, const QStringList &whole)
{
    qsizetype at = 0;
    for (const QString &item : part) {
        while (at < whole.size() && whole[at] != item)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

// The names a lookup is asked for: every name in the table, and one that is in none.
QStringList namesToFind(Recordset *table)
{
    QStringList names {QStringLiteral("no such scheme")};
    if (!table || table->recordCount() == 0)
        return names;
    const qsizetype field = fieldIndex(*table, kNameField);
    if (field < 0)
        return names;
    for (table->moveFirst(); !table->eof() && names.size() < 6; table->moveNext()) {
        const Variant v = table->value(Variant(qint32(field)));
        if (v.type() == VarType::String && !names.contains(v.toString()))
            names << v.toString();
    }
    return names;
}

void checkSection(const QString &section)
{
    // The whole load first, then the lookups on the same file.
    ComPtr<UserProfile> whole = UserProfile::create();
    QString loadError;
    try {
        whole->load(kAppKey, section);
    } catch (const AutomationError &e) {
        loadError = QStringLiteral("%1 %2").arg(e.number()).arg(e.record().description);
    }
    ErrorInfo::clear();
    const bool accepted = loadError.isNull();
    const ComPtr<ProfileDictionary> dict = accepted ? whole->dictionary() : ComPtr<ProfileDictionary>();
    // The lookups on a connection of their own, which remembers nothing of the load.
    whole = nullptr;
    closeIdleStoreConnections();
    if (accepted && !dict)
        OrdwenFuzz::fail("a load that succeeded left no dictionary");
    const qsizetype entries = dict ? dict->items().size() : 0;
    Recordset *table = dict && entries == 1 ? OrdwenFuzz::tableOf(dict->items().first()) : nullptr;
    // Several entries are merged by the load: no lookup answers for them. One entry that is no table
    // (a Nothing entry) is left to the load as well.
    const bool mayBeEmpty = !accepted || entries > 1 || (entries == 1 && !table);

    ComPtr<UserProfile> lookups = UserProfile::create();
    auto judge = [&](const Lookup &l, const QString &what, bool emptyAllowedHere) {
        if (!accepted && l.outcome == Outcome::Answered && !knownFault(KnownFault::LookupAnswersDamaged))
            OrdwenFuzz::fail("a lookup answered where the whole load refuses",
                describe(section, what, loadError + QStringLiteral("; answered ") + l.value.debugText()));
        if (accepted && l.outcome == Outcome::Refused)
            OrdwenFuzz::fail("a lookup refused a section the whole load accepts", describe(section, what, l.error));
        if (accepted && l.outcome == Outcome::Empty && !mayBeEmpty && !emptyAllowedHere)
            OrdwenFuzz::fail("a lookup answered Empty for a section of one table", describe(section, what));
        if (accepted && entries == 0 && l.outcome == Outcome::Answered && !l.value.isObject())
            OrdwenFuzz::fail("a lookup of a section without tables answered no Nothing", describe(section, what));
        if (accepted && entries == 0 && l.outcome == Outcome::Answered && l.value.toObject())
            OrdwenFuzz::fail("a lookup of a section without tables answered an object", describe(section, what));
        return accepted && table && l.outcome == Outcome::Answered;
    };

    // ColumnValues: the column as the loaded table holds it, in table order.
    const qsizetype nameField = table ? fieldIndex(*table, kNameField) : -1;
    const Lookup column = lookUp([&] { return lookups->columnValues(kAppKey, section, kNameField); });
    if (judge(column, QStringLiteral("ColumnValues"), nameField < 0)) {
        auto *values = column.value.isObject() ? ourObject<Collection>(column.value.toObject().get()) : nullptr;
        if (!values)
            OrdwenFuzz::fail("ColumnValues answered no collection", describe(section, column.value.debugText()));
        QStringList expected;
        if (table->recordCount() > 0)
            for (table->moveFirst(); !table->eof(); table->moveNext())
                expected << valueText(table->value(Variant(qint32(nameField))));
        QStringList got;
        for (const Variant &v : values->items())
            got << valueText(v);
        if (got != expected)
            OrdwenFuzz::fail("ColumnValues differs from the loaded column",
                describe(section, got.join(QLatin1Char(',')), expected.join(QLatin1Char(','))));
    }

    // FindRows: the rows whose name is exactly the one asked for, in table order, as the load gives them.
    const bool textField = nameField >= 0 && RecordsetStorage::isTextField(table->field(nameField));
    const bool numbersAmongNames = textField && numberCellsInField(section, nameField);
    for (const QString &name : namesToFind(table)) {
        const Lookup found = lookUp([&] { return lookups->findRows(kAppKey, section, kNameField, name); });
        // A name holding U+FFFD may stand for bytes that are not UTF-8, which only the load finds.
        const bool leftToLoad = !textField || name.contains(QChar::ReplacementCharacter);
        if (!judge(found, QStringLiteral("FindRows ") + name, leftToLoad))
            continue;
        Recordset *rows = found.value.isObject() ? OrdwenFuzz::tableOf(found.value) : nullptr;
        if (!rows)
            OrdwenFuzz::fail("FindRows answered no table", describe(section, name));
        if (fieldTexts(*rows) != fieldTexts(*table))
            OrdwenFuzz::fail("FindRows gave other fields than the load", describe(section, name));
        QList<qsizetype> matching;
        if (table->recordCount() > 0) {
            qsizetype index = 0;
            for (table->moveFirst(); !table->eof(); table->moveNext(), ++index) {
                const Variant v = table->value(Variant(qint32(nameField)));
                if (v.type() == VarType::String && v.toString() == name)
                    matching << index;
            }
        }
        const QStringList expected = rowTexts(*table, matching, true);
        const QStringList got = rowTexts(*rows);
        if (got != expected && !(numbersAmongNames && isSubsequence(got, expected)))
            OrdwenFuzz::fail("FindRows differs from the loaded rows",
                describe(section, name,
                    got.join(QLatin1Char(';')) + QStringLiteral(" / ") + expected.join(QLatin1Char(';'))));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    OrdwenFuzz::StoreEdits::readBaseStore();
    OrdwenFuzz::initStoreTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OrdwenFuzz::useFreshStoreFile();
    OrdwenFuzz::StoreEdits::writeEditedStore(data, size);
    for (const QString &section :
        {QStringLiteral("VoucherPage"), QStringLiteral("VoucherPageColor"), QStringLiteral("VoucherPageFont")})
        checkSection(section);
    closeIdleStoreConnections();
    OrdwenFuzz::removeStoreFiles();
    return 0;
}
