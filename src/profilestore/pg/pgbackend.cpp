// ordwen_hostenv_pg: the profile store's PostgreSQL backend behind the host environment's interface
// (profilestore/common/serverbackend_p.h). The host environment loads this library, and with it libpq, the first
// time a store location names a server.

#include "profilestore/common/serverbackend_p.h"
#include "profilestore/pg/pgconnection_p.h"
#include "profilestore/pg/pgschema_p.h"

namespace Ordwen::HostEnv {

namespace {

class PgBackend final : public ServerBackend
{
public:
    bool isKeywordString(const QString &location) override { return libpqServerLocation(location); }

    QString displayName(const QString &location) override { return libpqDisplayName(location); }

    std::shared_ptr<StoreConnection> open(const QString &location) override
    {
        return PgStoreConnection::open(location);
    }

    // The schema is set up first, then each role gets a transaction of its own: if the third
    // mapping fails, the first two stay stored and later ones are not tried. Returns what
    // initServerSchema() reported.
    int initServer(const QString &location, const QList<StoreAdmin::RoleMapping> &roles) override
    {
        using StoreAdmin::RoleMapping;
        PgSession s(location);
        s.connect();
        const int found = initServerSchema(s);
        for (const RoleMapping &m : roles) {
            const QByteArray role = m.role.toUtf8();
            // CREATE ROLE and GRANT take no bound parameters, so the role name goes into their
            // text as a quoted identifier, while the queries below bind the plain bytes as $1.
            char *quoted = PQescapeIdentifier(s.conn(), role.constData(), size_t(role.size()));
            if (!quoted)
                s.fail(nullptr, QStringLiteral("written"));
            // Copied before PQfreemem() releases libpq's buffer; from here on nothing has to be
            // freed by hand when a statement throws.
            const QByteArray identifier(quoted);
            PQfreemem(quoted);
            s.run("BEGIN", QStringLiteral("written"));
            try {
                const PgResult exists
                    = s.exec("SELECT 1 FROM pg_roles WHERE rolname = $1", {PgParam(role)}, QStringLiteral("read"));
                // A role that already exists is kept as it is and only gains the membership and
                // the mapping.
                if (exists.rows() == 0)
                    s.run(("CREATE ROLE " + identifier + " LOGIN").constData(), QStringLiteral("created"));
                s.run(("GRANT ordwen_user TO " + identifier).constData(), QStringLiteral("written"));
                // Running this again with another user id for the same role replaces the mapping
                // instead of failing on the duplicate.
                s.exec("INSERT INTO ordwen.user_map(role_name, user_id) VALUES ($1, $2) "
                       "ON CONFLICT (role_name) DO UPDATE SET user_id = excluded.user_id",
                    {PgParam(role), pgParam(m.userId)}, QStringLiteral("written"));
                s.run("COMMIT", QStringLiteral("written"));
            } catch (...) {
                // Takes back the role's creation, its grant and its mapping together, then lets
                // the original error go on to the caller.
                s.runQuietly("ROLLBACK");
                throw;
            }
        }
        return found;
    }

    QList<QStringList> query(StoreConnection &connection, const char *sql) override
    {
        PgStoreConnection &c = server(connection);
        // Must come before the statement: it reconnects an idle connection that was lost, but
        // throws if units were open, so the query cannot run outside a transaction the caller
        // believes is still there.
        c.ensureConnected();
        const PgResult r = c.session().exec(sql, {}, QStringLiteral("read"));
        QList<QStringList> out;
        for (int i = 0; i < r.rows(); ++i) {
            QStringList row;
            for (int col = 0; col < r.columns(); ++col)
                row.append(r.text(i, col));
            out.append(row);
        }
        return out;
    }

    int schemaVersion(StoreConnection &connection) override
    {
        return serverSchemaVersion(server(connection).session());
    }

private:
    // The connection must be one that open() made; the assertion checks this in debug builds only.
    static PgStoreConnection &server(StoreConnection &c)
    {
        auto *pg = dynamic_cast<PgStoreConnection *>(&c);
        Q_ASSERT_X(pg, "PgBackend", "a file store's connection given for a server");
        return *pg;
    }
};

} // namespace

} // namespace Ordwen::HostEnv

extern "C" Q_DECL_EXPORT Ordwen::HostEnv::ServerBackend *ordwen_hostenv_server_backend()
{
    // One object for the whole process, owned by this library: callers share the pointer and must
    // not delete it.
    static Ordwen::HostEnv::PgBackend backend;
    return &backend;
}
