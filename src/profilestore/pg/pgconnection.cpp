#include "profilestore/common/texts_p.h"
#include "profilestore/pg/pgconnection_p.h"

#include "profilestore/common/storeerrors.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace Ordwen::HostEnv {

namespace {

struct ConninfoDeleter
{
    void operator()(PQconninfoOption *o) const noexcept { PQconninfoFree(o); }
};
using Conninfo = std::unique_ptr<PQconninfoOption, ConninfoDeleter>;

Conninfo parseConninfo(const QString &location, QString *error = nullptr)
{
    char *message = nullptr;
    Conninfo options(PQconninfoParse(location.toUtf8().constData(), &message));
    if (message) {
        if (error)
            *error = QString::fromUtf8(message).trimmed();
        PQfreemem(message);
    }
    return options;
}

bool isUriForm(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Locations

bool libpqServerLocation(const QString &location)
{
    if (isUriForm(location))
        return true;
    // A keyword string: starts with a keyword and an equals sign, and libpq knows every keyword in it.
    return startsLikeKeywordString(location) && parseConninfo(location) != nullptr;
}

QString libpqDisplayName(const QString &location)
{
    QString error;
    const Conninfo options = parseConninfo(location, &error);
    if (!options)
        return QStringLiteral("(?)");
    QStringList parts;
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (!o->val || !*o->val || qstrcmp(o->keyword, "password") == 0)
            continue;
        static const char *const shown[] = {"host", "hostaddr", "port", "dbname", "user", "sslmode", "service"};
        if (std::none_of(
                std::begin(shown), std::end(shown), [&](const char *k) { return qstrcmp(k, o->keyword) == 0; }))
            continue;
        parts.append(QStringLiteral("%1=%2").arg(QLatin1String(o->keyword), QString::fromUtf8(o->val)));
    }
    return parts.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------------------------------
// Errors

PgError::PgError(qint32 number, const QString &description, QByteArray sqlState, bool connectionLost)
    : AutomationError(number, description, storeErrorSource()), m_sqlState(std::move(sqlState)),
      m_connectionLost(connectionLost)
{
}

bool PgError::transient() const
{
    return m_connectionLost || m_sqlState == "40001" || m_sqlState == "40P01";
}

void serverStoreError(qint32 number, const QString &description)
{
    throw PgError(number, description, QByteArray(), false);
}

void PgSession::fail(PGresult *r, const QString &failed) const
{
    // Put in the session language only here, when a statement failed.
    const QString whatFailed = storeVerb(failed);
    const QByteArray state = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
    QString detail = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (detail.isEmpty())
        detail = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "").trimmed();
    const bool lost = !m_conn || PQstatus(m_conn) != CONNECTION_OK || state.startsWith("08") || state == "57P01"
        || state == "57P02" || state == "57P03";
    if (lost)
        throw PgError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "与用户配置存储 %1 的连接已断开，无法%2（%3）"))
                .arg(m_display, whatFailed, detail),
            state, true);
    if (state == "55P03" || state == "40001" || state == "40P01")
        throw PgError(ProfileStoreError::Busy,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 被另一个进程锁定，无法%2（%3，代码 %4）"))
                .arg(m_display, whatFailed, detail, QString::fromLatin1(state)),
            state, false);
    throw PgError(ProfileStoreError::Io,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 无法%2（%3）")).arg(m_display, whatFailed, detail), state,
        false);
}

// ---------------------------------------------------------------------------------------------------
// Values

PgParam pgBytes(const QByteArray &v)
{
    return QByteArray("\\x") + v.toHex();
}

std::optional<QByteArray> pgBytesFrom(const QByteArray &hex)
{
    if (!hex.startsWith("\\x") || hex.size() % 2 != 0)
        return std::nullopt;
    const QByteArray digits = hex.mid(2);
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return QByteArray::fromHex(digits);
}

QByteArray pgArray(const QList<PgParam> &items)
{
    QByteArray out("{");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        if (!items[i]) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (const char c : *items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Session

PgSession::PgSession(QString location) : m_location(std::move(location)), m_display(libpqDisplayName(m_location)) { }

PgSession::~PgSession()
{
    disconnect();
}

void PgSession::disconnect() noexcept
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
}

bool PgSession::isConnected() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

void PgSession::connect()
{
    disconnect();
    QString error;
    const Conninfo options = parseConninfo(m_location, &error);
    if (!options) {
        // libpq's text may quote part of the location, password included: shown only for keyword strings
        // that carry none.
        const bool mayShow = !m_location.contains(QLatin1Char('@')) && !m_location.contains(QLatin1String("password"));
        storeError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储的位置不是有效的 PostgreSQL 连接串（%1）"))
                .arg(mayShow ? error : QStringLiteral("…")));
    }
    bool hasTimeout = false;
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val && *o->val)
            hasTimeout = true;
    }
    const QByteArray dsn = m_location.toUtf8();
    // The location first (expanded), then what the store needs of every session.
    std::vector<const char *> keys {"dbname", "client_encoding", "application_name"};
    std::vector<const char *> values {dsn.constData(), "UTF8", "ordwen"};
    if (!hasTimeout) {
        keys.push_back("connect_timeout");
        values.push_back("5");
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString detail = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "out of memory").trimmed();
        disconnect();
        throw PgError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 无法%2（%3）"))
                .arg(m_display, storeVerb(QStringLiteral("opened")), detail),
            QByteArray("08001"), true);
    }
    // Exact values on the way: floats in their shortest exact form, bytes in hex; a lock held by another
    // writer is waited for as long as a file's busy timeout.
    run("SET extra_float_digits = 3; SET bytea_output = 'hex'; SET lock_timeout = '10s'; "
        "SET idle_in_transaction_session_timeout = 0",
        QStringLiteral("opened"));
}

PgResult PgSession::exec(const char *sql, std::initializer_list<PgParam> params, const QString &whatFailed)
{
    return exec(sql, QList<PgParam>(params), whatFailed);
}

PgResult PgSession::exec(const char *sql, const QList<PgParam> &params, const QString &whatFailed)
{
    if (!m_conn)
        fail(nullptr, whatFailed);
    auto found = m_prepared.constFind(sql);
    if (found == m_prepared.constEnd()) {
        const QByteArray name = "ordwen_" + QByteArray::number(m_prepared.size());
        PGresult *r = PQprepare(m_conn, name.constData(), sql, int(params.size()), nullptr);
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
            PgResult owned(r);
            fail(r, whatFailed);
        }
        PQclear(r);
        found = m_prepared.insert(sql, name);
    }
    std::vector<const char *> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    lengths.reserve(params.size());
    for (const PgParam &p : params) {
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? int(p->size()) : 0);
    }
    PGresult *r
        = PQexecPrepared(m_conn, found->constData(), int(params.size()), values.data(), lengths.data(), nullptr, 0);
    PgResult owned(r);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r, whatFailed);
    return owned;
}

PgResult PgSession::run(const char *sql, const QString &whatFailed)
{
    if (!m_conn)
        fail(nullptr, whatFailed);
    PGresult *r = PQexec(m_conn, sql);
    PgResult owned(r);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r, whatFailed);
    return owned;
}

bool PgSession::runQuietly(const char *sql) noexcept
{
    if (!m_conn)
        return false;
    PGresult *r = PQexec(m_conn, sql);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    PQclear(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// ---------------------------------------------------------------------------------------------------
// Schema

namespace {

// Each step brings the schema from the version before it to its own. Steps are only ever added.
const char *const kMigrations[] = {
    // 1: the tables, the roles' rights and the policies.
    R"SQL(
CREATE SCHEMA ordwen;
CREATE TABLE ordwen.store_meta(key text PRIMARY KEY, value text NOT NULL);
CREATE TABLE ordwen.user_map(role_name name PRIMARY KEY, user_id bigint NOT NULL);
CREATE SEQUENCE ordwen.profile_version;
CREATE TABLE ordwen.profile_section(
    section_id bigserial PRIMARY KEY,
    user_id bigint NOT NULL, app_key text NOT NULL, name text NOT NULL,
    version bigint NOT NULL CHECK (version >= 0),
    UNIQUE(user_id, app_key, name), UNIQUE(section_id, user_id));
CREATE TABLE ordwen.profile_table(
    table_id bigserial PRIMARY KEY,
    section_id bigint NOT NULL, user_id bigint NOT NULL,
    position bigint NOT NULL, table_key text NOT NULL, is_nothing boolean NOT NULL,
    version bigint NOT NULL CHECK (version >= 0), row_count bigint NOT NULL CHECK (row_count >= 0),
    UNIQUE(section_id, table_key), UNIQUE(table_id, user_id),
    FOREIGN KEY(section_id, user_id) REFERENCES ordwen.profile_section(section_id, user_id) ON DELETE CASCADE);
CREATE TABLE ordwen.profile_field(
    table_id bigint NOT NULL, user_id bigint NOT NULL, position integer NOT NULL CHECK (position >= 0),
    name text NOT NULL, type integer NOT NULL CHECK (type >= 0), defined_size integer NOT NULL CHECK (defined_size >= 0),
    attributes integer NOT NULL,
    PRIMARY KEY(table_id, position),
    FOREIGN KEY(table_id, user_id) REFERENCES ordwen.profile_table(table_id, user_id) ON DELETE CASCADE);
CREATE TABLE ordwen.profile_row(
    row_id bigserial PRIMARY KEY, table_id bigint NOT NULL, user_id bigint NOT NULL,
    UNIQUE(row_id, user_id),
    FOREIGN KEY(table_id, user_id) REFERENCES ordwen.profile_table(table_id, user_id) ON DELETE CASCADE);
CREATE INDEX profile_row_by_table ON ordwen.profile_row(table_id, row_id);
CREATE TABLE ordwen.profile_cell(
    row_id bigint NOT NULL, user_id bigint NOT NULL, position integer NOT NULL CHECK (position >= 0),
    value_type smallint NOT NULL,
    int_value bigint, real_value double precision, text_value text, bytes_value bytea,
    PRIMARY KEY(row_id, position),
    FOREIGN KEY(row_id, user_id) REFERENCES ordwen.profile_row(row_id, user_id) ON DELETE CASCADE);

DO $$ BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'ordwen_user') THEN CREATE ROLE ordwen_user NOLOGIN; END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'ordwen_admin') THEN CREATE ROLE ordwen_admin NOLOGIN; END IF;
END $$;

CREATE FUNCTION ordwen.current_user_id() RETURNS bigint LANGUAGE sql STABLE
    SET search_path = pg_catalog
    AS 'SELECT user_id FROM ordwen.user_map WHERE role_name = current_user';

REVOKE ALL ON SCHEMA ordwen FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA ordwen FROM PUBLIC;
GRANT USAGE ON SCHEMA ordwen TO ordwen_user, ordwen_admin;
GRANT SELECT ON ordwen.store_meta, ordwen.user_map TO ordwen_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ordwen.profile_section, ordwen.profile_table, ordwen.profile_field,
    ordwen.profile_row, ordwen.profile_cell TO ordwen_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA ordwen TO ordwen_admin;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA ordwen TO ordwen_user, ordwen_admin;

ALTER TABLE ordwen.user_map ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_mapping ON ordwen.user_map FOR SELECT TO ordwen_user USING (role_name = current_user);
CREATE POLICY every_mapping ON ordwen.user_map FOR ALL TO ordwen_admin USING (true) WITH CHECK (true);
)SQL",
    // 2: a workstation role holds no right that lets it lock a table of user data against other users
    // (UPDATE or DELETE on a whole table allows any LOCK mode; INSERT and SELECT only ROW EXCLUSIVE and
    // ACCESS SHARE, which no writer conflicts with). It updates the columns a save changes, and deletes by
    // inserting a request into profile_discard: the policy checks that the request is for its own user,
    // and a trigger owned by the schema's owner deletes that user's rows and the request.
    R"SQL(
REVOKE UPDATE, DELETE, TRUNCATE ON ordwen.profile_section, ordwen.profile_table, ordwen.profile_field,
    ordwen.profile_row, ordwen.profile_cell FROM ordwen_user;
GRANT UPDATE (version) ON ordwen.profile_section TO ordwen_user;
GRANT UPDATE (position, version, row_count, is_nothing) ON ordwen.profile_table TO ordwen_user;
GRANT UPDATE (value_type, int_value, real_value, text_value, bytes_value) ON ordwen.profile_cell TO ordwen_user;
-- Ids are the server's to hand out: an id a role chose ahead of a sequence would make another user's
-- insert meet it. A row id may be given again (a save keeps its rows' ids), never one not handed out yet.
REVOKE INSERT ON ordwen.profile_section, ordwen.profile_table FROM ordwen_user;
GRANT INSERT (user_id, app_key, name, version) ON ordwen.profile_section TO ordwen_user;
GRANT INSERT (section_id, user_id, position, table_key, is_nothing, version, row_count) ON ordwen.profile_table
    TO ordwen_user;
CREATE POLICY handed_out_ids ON ordwen.profile_row AS RESTRICTIVE FOR INSERT TO ordwen_user
    WITH CHECK (row_id <= pg_catalog.pg_sequence_last_value('ordwen.profile_row_row_id_seq'::pg_catalog.regclass));

CREATE TABLE ordwen.profile_discard(
    request_id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    user_id bigint NOT NULL, table_id bigint NOT NULL,
    what text NOT NULL CHECK (what IN ('table', 'content', 'rows')),
    row_ids bigint[], CHECK ((what = 'rows') = (row_ids IS NOT NULL)));
ALTER TABLE ordwen.profile_discard ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_rows ON ordwen.profile_discard FOR ALL TO ordwen_user
    USING (user_id = ordwen.current_user_id()) WITH CHECK (user_id = ordwen.current_user_id());
CREATE POLICY every_row ON ordwen.profile_discard FOR ALL TO ordwen_admin USING (true) WITH CHECK (true);
REVOKE ALL ON ordwen.profile_discard FROM PUBLIC;
GRANT INSERT ON ordwen.profile_discard TO ordwen_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ordwen.profile_discard TO ordwen_admin;

-- 'table': the table with everything in it; 'content': its fields and rows; 'rows': the rows listed,
-- every one of which must be there.
CREATE FUNCTION ordwen.discard() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    AS $$
DECLARE
    gone bigint;
BEGIN
    IF NEW.what = 'table' THEN
        DELETE FROM ordwen.profile_table WHERE table_id = NEW.table_id AND user_id = NEW.user_id;
    ELSIF NEW.what = 'content' THEN
        DELETE FROM ordwen.profile_row WHERE table_id = NEW.table_id AND user_id = NEW.user_id;
        DELETE FROM ordwen.profile_field WHERE table_id = NEW.table_id AND user_id = NEW.user_id;
    ELSE
        DELETE FROM ordwen.profile_row
            WHERE table_id = NEW.table_id AND user_id = NEW.user_id AND row_id = ANY (NEW.row_ids);
        GET DIAGNOSTICS gone = ROW_COUNT;
        IF gone <> cardinality(NEW.row_ids) THEN
            RAISE EXCEPTION 'rows to delete missing from table %', NEW.table_id USING ERRCODE = 'data_corrupted';
        END IF;
    END IF;
    DELETE FROM ordwen.profile_discard WHERE request_id = NEW.request_id;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION ordwen.discard() FROM PUBLIC;
CREATE TRIGGER discard AFTER INSERT ON ordwen.profile_discard FOR EACH ROW EXECUTE FUNCTION ordwen.discard();
)SQL",
};

// Every table of a user's data gets the same two policies.
const char *const kUserTables[] = {"profile_section", "profile_table", "profile_field", "profile_row", "profile_cell"};

} // namespace

int serverSchemaVersion(PgSession &s)
{
    // Read from the catalogs with the statement's snapshot (a lookup through the catalog caches could
    // miss a schema that another initialisation committed a moment ago).
    const PgResult present
        = s.exec("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = 'ordwen'), "
                 "EXISTS (SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                 "WHERE n.nspname = 'ordwen' AND c.relname = 'store_meta')",
            {}, QStringLiteral("read"));
    if (present.bytes(0, 0) != "t")
        return 0;
    const auto notAStore = [&] {
        serverStoreError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "%1 不是用户配置存储：它的模式 ordwen 属于别的程序"))
                .arg(s.displayName()));
    };
    if (present.bytes(0, 1) != "t")
        notAStore();
    const PgResult r = s.exec("SELECT (SELECT value FROM ordwen.store_meta WHERE key = 'format'), "
                              "(SELECT value FROM ordwen.store_meta WHERE key = 'schema_version')",
        {}, QStringLiteral("read"));
    if (r.isNull(0, 0) || r.text(0, 0) != QLatin1String("Ordwen profile store"))
        notAStore();
    bool ok = false;
    const qint64 version = r.int64(0, 1, &ok);
    if (!ok || version < 1)
        notAStore();
    return int(std::min<qint64>(version, std::numeric_limits<int>::max()));
}

int initServerSchema(PgSession &s)
{
    s.run("BEGIN", QStringLiteral("written"));
    try {
        s.exec("SELECT pg_advisory_xact_lock($1, 0)", {pgParam(qint64(kServerLockClass))},
            QStringLiteral("locked for writing"));
        const int found = serverSchemaVersion(s);
        if (found > kServerSchemaVersion)
            serverStoreError(ProfileStoreError::NewerVersion,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 的结构版本为 %2；本程序只能读取 %3 及以下的版本"))
                    .arg(s.displayName())
                    .arg(found)
                    .arg(kServerSchemaVersion));
        for (int v = found; v < kServerSchemaVersion; ++v) {
            s.run(kMigrations[v], QStringLiteral("created"));
            if (v == 0) {
                for (const char *table : kUserTables) {
                    const QByteArray name(table);
                    const QByteArray sql = "ALTER TABLE ordwen." + name + " ENABLE ROW LEVEL SECURITY; "
                        + "CREATE POLICY own_rows ON ordwen." + name
                        + " FOR ALL TO ordwen_user USING (user_id = ordwen.current_user_id())"
                          " WITH CHECK (user_id = ordwen.current_user_id()); "
                        + "CREATE POLICY every_row ON ordwen." + name
                        + " FOR ALL TO ordwen_admin USING (true) WITH CHECK (true);";
                    s.run(sql.constData(), QStringLiteral("created"));
                }
                s.run("INSERT INTO ordwen.store_meta(key, value) VALUES ('format', 'Ordwen profile store'), "
                      "('schema_version', '0')",
                    QStringLiteral("created"));
            }
            s.exec("UPDATE ordwen.store_meta SET value = $1 WHERE key = 'schema_version'", {pgParam(qint64(v + 1))},
                QStringLiteral("written"));
        }
        s.run("COMMIT", QStringLiteral("written"));
        return found;
    } catch (...) {
        s.runQuietly("ROLLBACK");
        throw;
    }
}

// ---------------------------------------------------------------------------------------------------
// Connection

PgStoreConnection::PgStoreConnection(const QString &location)
    : UnitConnection(libpqDisplayName(location)), m_s(location)
{
}

PgStoreConnection::~PgStoreConnection() = default;

std::shared_ptr<PgStoreConnection> PgStoreConnection::open(const QString &location)
{
    std::shared_ptr<PgStoreConnection> c(new PgStoreConnection(location));
    c->m_s.connect();
    c->checkSchema();
    return c;
}

void PgStoreConnection::checkSchema()
{
    int version = serverSchemaVersion(m_s);
    if (version < kServerSchemaVersion) {
        // As a missing file becomes a store, a database without the store gets one, where the role may
        // create it; a store of an older version is brought up to this one.
        try {
            initServerSchema(m_s);
        } catch (const PgError &e) {
            if (e.sqlState() != "42501")
                throw;
            serverStoreError(ProfileStoreError::Io,
                storeText(
                    QT_TRANSLATE_NOOP("oru",
                        "数据库 %1 中还没有版本 %2 的用户配置存储，而此角色无权创建它；请先运行 ordwen-store init"))
                    .arg(m_s.displayName())
                    .arg(kServerSchemaVersion));
        }
        version = serverSchemaVersion(m_s);
    }
    if (version > kServerSchemaVersion)
        serverStoreError(ProfileStoreError::NewerVersion,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 的结构版本为 %2；本程序只能读取 %3 及以下的版本"))
                .arg(m_s.displayName())
                .arg(version)
                .arg(kServerSchemaVersion));
}

void PgStoreConnection::ensureConnected()
{
    if (m_s.isConnected())
        return;
    if (!m_units.isEmpty()) {
        m_units.clear();
        serverStoreError(ProfileStoreError::Io,
            storeText(
                QT_TRANSLATE_NOOP("oru", "与用户配置存储 %1 的连接已断开，打开的事务已经失去，其中的写入都没有保存"))
                .arg(m_s.displayName()));
    }
    m_s.connect();
}

void PgStoreConnection::noteFailure(const PgError &e) noexcept
{
    if (e.connectionLost())
        m_units.clear();
}

void PgStoreConnection::lockUser(qint64 userId)
{
    // Inside the host's transaction, a lock that times out must not abort the transaction: the host
    // sees the lock's own error (31003) and may go on or roll back. One round trip; both values are
    // numbers.
    const QByteArray sql = "SAVEPOINT profile_lock; SELECT pg_advisory_xact_lock("
        + QByteArray::number(kServerLockClass) + ", hashint8(" + QByteArray::number(userId)
        + "::bigint)); RELEASE SAVEPOINT profile_lock";
    try {
        m_s.run(sql.constData(), QStringLiteral("locked for writing"));
    } catch (const PgError &e) {
        if (!e.connectionLost())
            m_s.runQuietly("ROLLBACK TO SAVEPOINT profile_lock; RELEASE SAVEPOINT profile_lock");
        throw;
    }
}

void PgStoreConnection::beginTransaction(const UserProfile *owner, bool readOnly)
{
    m_units.checkCanBegin(path());
    ensureConnected();
    // A reader reads one snapshot and never waits for writers; a writer's scheme operations take the
    // lock of their user as they come.
    m_s.run(readOnly ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN ISOLATION LEVEL READ COMMITTED",
        readOnly ? QStringLiteral("read") : QStringLiteral("written"));
    m_units.push(owner, readOnly);
}

void PgStoreConnection::joinTransaction(const UserProfile *owner, bool readOnly)
{
    if (m_units.isEmpty()) {
        beginTransaction(owner, readOnly);
        return;
    }
    m_units.checkCanJoin(owner, readOnly, path());
    ensureConnected();
    try {
        m_s.run("SAVEPOINT profile_unit", QStringLiteral("read"));
    } catch (const PgError &e) {
        noteFailure(e);
        throw;
    }
    m_units.push(owner, readOnly);
}

void PgStoreConnection::commitTransaction(const UserProfile *owner)
{
    if (!ownsTransaction(owner))
        return;
    m_units.checkCanCommit(owner, path());
    ensureConnected();
    try {
        if (m_units.size() > 1) {
            m_s.run("RELEASE SAVEPOINT profile_unit", QStringLiteral("written"));
            (void)m_units.pop();
            return;
        }
        // A failed COMMIT ends the transaction on the server as well: nothing of it was stored.
        m_units.clear();
        m_s.run("COMMIT", QStringLiteral("written"));
    } catch (const PgError &e) {
        noteFailure(e);
        throw;
    }
}

void PgStoreConnection::rollbackTransaction(const UserProfile *owner) noexcept
{
    if (!ownsTransaction(owner))
        return;
    while (!m_units.isEmpty()) {
        const TransactionUnits::Unit unit = m_units.pop();
        if (!m_s.isConnected()) {
            m_units.clear(); // the server gave the transaction up with the connection
            return;
        }
        if (m_units.isEmpty()) {
            m_s.runQuietly("ROLLBACK");
        } else {
            m_s.runQuietly("ROLLBACK TO SAVEPOINT profile_unit");
            m_s.runQuietly("RELEASE SAVEPOINT profile_unit");
        }
        if (unit.owner == owner)
            return;
    }
}

} // namespace Ordwen::HostEnv
