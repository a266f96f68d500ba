// Saves of the server backend: the statements of the one save job (common/savejob_p.h), as the file's
// are in sqlite/sqlitesave.cpp.

#include "profilestore/common/savejob_p.h"
#include "profilestore/pg/pgcells_p.h"
#include "profilestore/pg/pgconnection_p.h"

#include <optional>

namespace Ordwen::HostEnv {

namespace {

/// One write: a transaction of its own, or a savepoint inside the process's open transaction; either
/// holds the user's lock. Its opening goes to the server with the write's first statement, and what the
/// write sends before its commit goes with the commit. Rolls back unless committed; the destructor never
/// throws.
class PgWriteScope
{
public:
    PgWriteScope(PgStoreConnection &c, qint64 userId) : m_c(c), m_userId(userId), m_nested(c.inTransaction())
    {
        if (c.transactionIsReadOnly())
            storeError(ProfileStoreError::Transaction,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 上的只读事务不能保存")).arg(c.path()));
        const QString what = QStringLiteral("locked for writing");
        PgSession &s = c.session();
        s.defer(m_nested ? "SAVEPOINT profile_save" : "BEGIN ISOLATION LEVEL READ COMMITTED", {}, what);
        m_locking = !m_nested || !c.holdsLock(userId);
        if (m_locking)
            s.defer("SELECT pg_advisory_xact_lock($1, hashint8($2::bigint))",
                {pgParam(qint64(kServerLockClass)), pgParam(userId)}, what);
        m_open = true;
    }
    ~PgWriteScope() { undo(); }
    PgWriteScope(const PgWriteScope &) = delete;
    PgWriteScope &operator=(const PgWriteScope &) = delete;

    /// Commits; `committing` is set while the outcome could be unknown to this side.
    void commit(bool *committing)
    {
        *committing = !m_nested;
        try {
            m_c.session().defer(m_nested ? "RELEASE SAVEPOINT profile_save" : "COMMIT", {}, QStringLiteral("written"));
            m_c.session().flush();
        } catch (...) {
            // A failed COMMIT ends the transaction on the server too; one that a statement before it kept
            // from running does not, nor does a failed release of the savepoint. The outcome is known when
            // the server said that a write before the commit failed.
            if (m_c.session().stoppedBeforeTheLast())
                *committing = false;
            m_open = m_nested || m_c.session().transactionOpen();
            throw;
        }
        m_open = false;
        *committing = false;
        if (m_nested && m_locking)
            m_c.noteLocked(m_userId); // the lock now belongs to the transaction around the savepoint
    }

private:
    void undo() noexcept
    {
        if (!m_open || !m_c.session().isConnected())
            return;
        if (m_nested) {
            m_c.session().runQuietly("ROLLBACK TO SAVEPOINT profile_save");
            m_c.session().runQuietly("RELEASE SAVEPOINT profile_save");
        } else {
            m_c.session().runQuietly("ROLLBACK");
        }
        m_open = false;
    }

    PgStoreConnection &m_c;
    qint64 m_userId;
    bool m_nested;
    bool m_locking = false;
    bool m_open = false;
};

class PgSaveStatements
{
public:
    PgSaveStatements(PgStoreConnection &c, const SectionKey &key) : m_c(c), m_s(c.session()), m_key(key) { }

    /// Set while the commit's outcome could be unknown to this side.
    bool committing = false;

    StoreMemory &memory() { return m_c; }
    QString storeName() const { return m_c.path(); }

    void checkName(const QString &name, const QString &section) const
    {
        Ordwen::HostEnv::checkName(name, section, storeName());
    }

    /// Every value is checked before the server is touched.
    void checkEntry(const SaveEntry &e) const
    {
        if (!e.table->isOpen())
            return;
        for (const RecordsetStorage::StoredRow &row : RecordsetStorage::changedRows(*e.table)) {
            for (qsizetype f = 0; f < row.values.size(); ++f) {
                Cell cell;
                if (!encodeCell(row.values[f], &cell))
                    refuseValue(storeName(), row.values[f], e, f);
            }
        }
    }

    /// Takes this save's version number and reads the section's id and its tables as the server holds
    /// them, in one statement; a section not there yet is added.
    void begin(SaveSection *section, QHash<QString, StoredTable> *stored)
    {
        m_write.emplace(m_c, m_key.userId);
        const PgParam user = pgParam(m_key.userId);
        const PgResult r = m_s.exec("WITH v AS (SELECT nextval('ordwen.profile_version') AS version) "
                                    "SELECT v.version, s.section_id, s.version, t.table_id, t.table_key, t.version, "
                                    "t.position, t.row_count, t.is_nothing FROM v "
                                    "LEFT JOIN ordwen.profile_section s ON s.user_id = $1 AND s.app_key = $2 "
                                    "AND s.name = $3 LEFT JOIN ordwen.profile_table t ON t.section_id = s.section_id",
            {user, pgParam(m_key.appKey), pgParam(m_key.section)}, QStringLiteral("read"));
        section->version = r.int64(0, 0);
        if (r.isNull(0, 1)) {
            section->added = true;
            section->sectionId
                = m_s.exec(
                         "INSERT INTO ordwen.profile_section(user_id, app_key, name, version) VALUES ($1, $2, $3, $4) "
                         "RETURNING section_id",
                         {user, pgParam(m_key.appKey), pgParam(m_key.section), pgParam(section->version)},
                         QStringLiteral("written"))
                      .int64(0, 0);
            return;
        }
        section->storedVersion = r.int64(0, 2);
        section->sectionId = r.int64(0, 1);
        for (int i = 0; i < r.rows(); ++i) {
            if (r.isNull(i, 3))
                continue; // a section without tables
            StoredTable t;
            t.tableId = r.int64(i, 3);
            t.version = r.int64(i, 5);
            t.position = r.int64(i, 6);
            t.rowCount = r.int64(i, 7);
            t.isNothing = r.bytes(i, 8) == "t";
            stored->insert(r.text(i, 4), t);
        }
    }

    void deleteTable(qint64 tableId) { discard(tableId, "table"); }

    void deleteRows(qint64 tableId, const QList<qint64> &rowIds)
    {
        QList<PgParam> ids;
        for (qint64 k : rowIds)
            ids.append(pgParam(k));
        // Refused unless every row is there (the table's version showed that it is as loaded).
        discard(tableId, "rows", pgArray(ids));
    }

    qint64 insertTable(qint64 sectionId, const SaveEntry &e, qint64 version)
    {
        return m_s
            .exec("INSERT INTO ordwen.profile_table(section_id, user_id, position, table_key, is_nothing, "
                  "version, row_count) VALUES ($1, $2, $3, $4, $5, $6, 0) RETURNING table_id",
                {pgParam(sectionId), pgParam(m_key.userId), pgParam(e.position), pgParam(e.key),
                    PgParam(e.table ? "false" : "true"), pgParam(version)},
                QStringLiteral("written"))
            .int64(0, 0);
    }

    void clearTable(qint64 tableId) { discard(tableId, "content"); }

    void insertFields(qint64 tableId, const Recordset &table)
    {
        QList<PgParam> positions, names, types, sizes, attributes;
        for (qsizetype i = 0; i < table.fieldCount(); ++i) {
            const FieldDef &f = table.field(i);
            positions.append(pgParam(qint64(i)));
            names.append(pgParam(f.name));
            types.append(pgParam(qint64(f.type)));
            sizes.append(pgParam(qint64(f.definedSize)));
            attributes.append(pgParam(qint64(f.attributes)));
        }
        if (!positions.isEmpty())
            m_s.defer("INSERT INTO ordwen.profile_field(table_id, user_id, position, name, type, defined_size, "
                      "attributes) SELECT $1, $2, u.* FROM unnest($3::integer[], $4::text[], $5::integer[], "
                      "$6::integer[], $7::integer[]) AS u",
                {pgParam(tableId), pgParam(m_key.userId), pgArray(positions), pgArray(names), pgArray(types),
                    pgArray(sizes), pgArray(attributes)},
                QStringLiteral("written"));
    }

    /// Adds a row with its cells in one statement, answering the row's new id.
    qint64 insertRow(qint64 tableId, const QList<Variant> &values, const SaveEntry &e)
    {
        QList<PgParam> params = cellArrays(values, e);
        if (params.isEmpty())
            params = {PgParam("{}"), PgParam("{}"), PgParam("{}"), PgParam("{}"), PgParam("{}"), PgParam("{}")};
        params.prepend(pgParam(m_key.userId));
        params.prepend(pgParam(tableId));
        return m_s
            .exec("WITH r AS (INSERT INTO ordwen.profile_row(table_id, user_id) VALUES ($1, $2) RETURNING row_id), "
                  "c AS (INSERT INTO ordwen.profile_cell(row_id, user_id, position, value_type, int_value, real_value, "
                  "text_value, bytes_value) SELECT r.row_id, $2, u.* FROM r, unnest($3::integer[], $4::smallint[], "
                  "$5::bigint[], $6::double precision[], $7::text[], $8::bytea[]) AS u) "
                  "SELECT row_id FROM r",
                params, QStringLiteral("written"))
            .int64(0, 0);
    }

    /// Writes the cells of a row in one statement; `only` limits that to the fields whose bits are set.
    void writeCells(qint64 rowId, const QList<Variant> &values, const SaveEntry &e, quint64 only)
    {
        QList<PgParam> params = cellArrays(values, e, only);
        if (params.isEmpty())
            return;
        params.prepend(pgParam(m_key.userId));
        params.prepend(pgParam(rowId));
        m_s.defer("INSERT INTO ordwen.profile_cell(row_id, user_id, position, value_type, int_value, real_value, "
                  "text_value, bytes_value) SELECT $1, $2, u.* FROM unnest($3::integer[], $4::smallint[], "
                  "$5::bigint[], $6::double precision[], $7::text[], $8::bytea[]) AS u "
                  "ON CONFLICT (row_id, position) DO UPDATE SET value_type = excluded.value_type, "
                  "int_value = excluded.int_value, real_value = excluded.real_value, text_value = excluded.text_value, "
                  "bytes_value = excluded.bytes_value",
            params, QStringLiteral("written"));
    }

    // Row keys are kept only for a table this connection handed out or saved: a key of another store
    // could meet a key the server hands out later.
    bool keepsRowKeys(const SaveEntry &e) const { return m_c.origin(e.table) != nullptr; }

    bool claimRow(qint64 rowId, qint64 tableId)
    {
        return m_s.exec("INSERT INTO ordwen.profile_row(row_id, table_id, user_id) VALUES ($1, $2, $3) "
                        "ON CONFLICT DO NOTHING RETURNING row_id",
                      {pgParam(rowId), pgParam(tableId), pgParam(m_key.userId)}, QStringLiteral("written"))
                   .rows()
            == 1;
    }

    void markNothing(qint64 tableId, bool nothing)
    {
        m_s.defer("UPDATE ordwen.profile_table SET is_nothing = $1 WHERE table_id = $2",
            {PgParam(nothing ? "true" : "false"), pgParam(tableId)}, QStringLiteral("written"));
    }

    void finishTable(const StoredTable &t)
    {
        m_s.defer("UPDATE ordwen.profile_table SET position = $1, version = $2, row_count = $3 WHERE table_id = $4",
            {pgParam(t.position), pgParam(t.version), pgParam(t.rowCount), pgParam(t.tableId)},
            QStringLiteral("written"));
    }

    void finishSection(qint64 sectionId, qint64 version)
    {
        m_s.defer("UPDATE ordwen.profile_section SET version = $1 WHERE section_id = $2",
            {pgParam(version), pgParam(sectionId)}, QStringLiteral("written"));
    }

    void commit() { m_write->commit(&committing); }

private:
    /// Deletes through the store's request table (a workstation role holds no DELETE right): `what` is
    /// "table" (the table and all in it), "content" (its fields and rows) or "rows" (those of `rowIds`).
    void discard(qint64 tableId, const char *what, const PgParam &rowIds = std::nullopt)
    {
        m_s.defer("INSERT INTO ordwen.profile_discard(user_id, table_id, what, row_ids) VALUES ($1, $2, $3, $4)",
            {pgParam(m_key.userId), pgParam(tableId), PgParam(QByteArray(what)), rowIds}, QStringLiteral("written"));
    }

    /// A row's cells as the arrays of one statement: positions, types and the four value columns.
    /// `only` limits them to the fields whose bits are set.
    QList<PgParam> cellArrays(const QList<Variant> &values, const SaveEntry &e, quint64 only = ~quint64(0)) const
    {
        QList<PgParam> positions, types, ints, reals, texts, bytes;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i < 64 && !(only & (quint64(1) << i)))
                continue;
            Cell c;
            if (!encodeCell(values[i], &c))
                refuseValue(storeName(), values[i], e, i);
            positions.append(pgParam(qint64(i)));
            types.append(pgParam(c.type));
            ints.append(c.intValue);
            reals.append(c.realValue);
            texts.append(c.textValue);
            bytes.append(c.bytesValue);
        }
        if (positions.isEmpty())
            return {};
        return {pgArray(positions), pgArray(types), pgArray(ints), pgArray(reals), pgArray(texts), pgArray(bytes)};
    }

    PgStoreConnection &m_c;
    PgSession &m_s;
    const SectionKey &m_key;
    std::optional<PgWriteScope> m_write;
};

} // namespace

void PgStoreConnection::saveSection(const SectionKey &key, const ProfileDictionary &dictionary)
{
    // Nothing of a save that failed before its commit is on the server, and the tables keep their change
    // marks: a save on its own runs again from the start. One whose connection was lost during the commit
    // is not: it may be stored.
    runRetried(*this, !inTransaction(), [&] {
        PgSaveStatements statements(*this, key);
        try {
            SaveJob<PgSaveStatements>(statements, key).run(dictionary);
        } catch (const PgError &e) {
            if (statements.committing && e.connectionLost()) {
                noteFailure(e);
                storeError(ProfileStoreError::Io,
                    storeText(QT_TRANSLATE_NOOP(
                                  "oru", "与用户配置存储 %1 的连接在提交保存时断开，无法确定节“%2”是否已保存（%3）"))
                        .arg(path(), key.section, e.record().description));
            }
            throw;
        }
    });
}

} // namespace Ordwen::HostEnv
