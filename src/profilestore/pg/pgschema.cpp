// The server store's schema: laid down, brought up to this version and checked. The file's counterpart
// is sqlite/sqlitefile.cpp.

#include "profilestore/pg/pgschema_p.h"

#include "profilestore/pg/pgtables.h"

#include "profilestore/common/storeerrors.h"
#include "profilestore/common/texts_p.h"

#include <initializer_list>

namespace Ordwen::HostEnv {

namespace {

// Schema version 1, before its data tables: the schema and the store's own tables.
const char *const kSchemaAndMetaSql = R"SQL(
CREATE SCHEMA ordwen;
CREATE TABLE ordwen.store_meta(key text PRIMARY KEY, value text NOT NULL);
CREATE TABLE ordwen.user_map(role_name name PRIMARY KEY, user_id bigint NOT NULL);
)SQL";

// Each step brings the schema from the version before it to its own, in the parts listed. Steps are
// only ever added.
const std::initializer_list<const char *> kMigrations[] = {
    // 1: the tables, the roles' rights and the policies.
    {kSchemaAndMetaSql, kServerDataTablesSql, R"SQL(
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
)SQL"},
    // 2: a workstation role holds no right that lets it lock a table of user data against other users
    // (UPDATE or DELETE on a whole table allows any LOCK mode; INSERT and SELECT only ROW EXCLUSIVE and
    // ACCESS SHARE, which no writer conflicts with). It updates the columns a save changes, and deletes by
    // inserting a request into profile_discard: the policy checks that the request is for its own user,
    // and a trigger owned by the schema's owner deletes that user's rows and the request.
    {R"SQL(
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
)SQL"},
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
            for (const char *part : kMigrations[v])
                s.run(part, QStringLiteral("created"));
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
            s.exec("UPDATE ordwen.store_meta SET value = $1 WHERE key = 'schema_version'", {pgParam(qint64(v) + 1)},
                QStringLiteral("written"));
        }
        s.run("COMMIT", QStringLiteral("written"));
        return found;
    } catch (...) {
        s.runQuietly("ROLLBACK");
        throw;
    }
}

} // namespace Ordwen::HostEnv
