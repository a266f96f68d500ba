// The libpq session of the server backend: locations, errors, values and statements. The file's
// counterpart is sqlite/sqlitesession.cpp.

#include "profilestore/common/texts_p.h"
#include "profilestore/pg/pgsession_p.h"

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
    m_deferred.clear();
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
    if (!m_deferred.isEmpty()) {
        m_deferred.append(Deferred {sql, params, whatFailed, nullptr});
        return sendDeferred();
    }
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
    // SQL without parameters may hold several statements, which a pipeline cannot carry.
    if (!m_deferred.isEmpty())
        sendDeferred();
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
    if (!m_deferred.isEmpty()) {
        try {
            sendDeferred();
        } catch (...) { // NOLINT(bugprone-empty-catch): a quiet run reports nothing of what went before it
        }
    }
    if (!m_conn)
        return false;
    PGresult *r = PQexec(m_conn, sql);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    PQclear(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// ---------------------------------------------------------------------------------------------------
// Deferred statements

namespace {

// A pipeline this long is sent before more is queued, so that neither side fills its socket buffer
// while the other waits to write.
constexpr qsizetype kMaxDeferred = 256;

} // namespace

void PgSession::defer(const char *sql, const QList<PgParam> &params, const QString &whatFailed, const char *recovery)
{
    if (m_deferred.size() >= kMaxDeferred)
        sendDeferred();
    m_deferred.append(Deferred {sql, params, whatFailed, recovery});
}

void PgSession::flush()
{
    if (!m_deferred.isEmpty())
        sendDeferred();
}

bool PgSession::transactionOpen() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PgSession::failBroken(const QString &whatFailed, bool beforeTheLast)
{
    // A pipeline that could not be sent or read whole leaves the session in no known state: the
    // connection is given up, as a lost one is.
    m_stoppedBeforeTheLast = beforeTheLast;
    const QString detail = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "").trimmed();
    disconnect();
    throw PgError(ProfileStoreError::Io,
        storeText(QT_TRANSLATE_NOOP("oru", "与用户配置存储 %1 的连接已断开，无法%2（%3）"))
            .arg(m_display, storeVerb(whatFailed), detail),
        QByteArray("08006"), true);
}

PgResult PgSession::sendDeferred()
{
    QList<Deferred> batch;
    batch.swap(m_deferred);
    m_stoppedBeforeTheLast = false;
    const qsizetype lastItem = batch.size() - 1;
    if (!m_conn) {
        m_stoppedBeforeTheLast = true;
        fail(nullptr, batch.constFirst().what);
    }
    if (PQenterPipelineMode(m_conn) != 1)
        failBroken(batch.constFirst().what, true);

    // What went out, in order: a statement prepared on its first use, then each statement.
    struct Sent
    {
        qsizetype item;
        bool prepare;
        const char *sql;
        QByteArray name;
    };
    std::vector<Sent> sent;
    QHash<const char *, QByteArray> preparing;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const Deferred &d = batch[i];
        std::vector<const char *> values;
        std::vector<int> lengths;
        for (const PgParam &p : d.params) {
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
        }
        const int count = int(d.params.size());
        int ok = 1;
        if (count == 0) {
            ok = PQsendQueryParams(m_conn, d.sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        } else {
            QByteArray name = m_prepared.value(d.sql, preparing.value(d.sql));
            if (name.isEmpty()) {
                name = "ordwen_" + QByteArray::number(m_prepared.size() + preparing.size());
                ok = PQsendPrepare(m_conn, name.constData(), d.sql, count, nullptr);
                preparing.insert(d.sql, name);
                sent.push_back(Sent {i, true, d.sql, name});
            }
            if (ok)
                ok = PQsendQueryPrepared(m_conn, name.constData(), count, values.data(), lengths.data(), nullptr, 0);
        }
        if (ok != 1)
            failBroken(d.what, i < lastItem);
        sent.push_back(Sent {i, false, d.sql, QByteArray()});
    }
    if (PQpipelineSync(m_conn) != 1)
        failBroken(batch.constFirst().what, false);

    // Each statement gives its result (PGRES_PIPELINE_ABORTED once one before it failed) and a null; the
    // sync point ends the pipeline. Only a failure the server reported tells that what came after it
    // did not run.
    PgResult last;
    PgResult failed;
    qsizetype failedAt = -1;
    for (const Sent &s : sent) {
        PgResult r(PQgetResult(m_conn));
        if (!r.get())
            failBroken(batch[s.item].what, false);
        const auto endOfResults = [&] {
            while (PGresult *more = PQgetResult(m_conn))
                PQclear(more);
        };
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_PIPELINE_ABORTED) {
            if (failedAt < 0) {
                failedAt = s.item;
                failed = std::move(r);
            }
            if (PQstatus(m_conn) != CONNECTION_OK)
                break; // the server ended the session with this error
            endOfResults();
            continue;
        }
        endOfResults();
        if (status == PGRES_PIPELINE_ABORTED || failedAt >= 0)
            continue;
        if (s.prepare)
            m_prepared.insert(s.sql, s.name);
        else if (s.item == lastItem)
            last = std::move(r);
    }
    if (PQstatus(m_conn) == CONNECTION_OK) {
        PgResult sync(PQgetResult(m_conn));
        if (!sync.get() || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(m_conn) != 1)
            failBroken(batch.constFirst().what, failedAt >= 0 && failedAt < lastItem);
    }
    if (failedAt >= 0) {
        m_stoppedBeforeTheLast = failedAt < lastItem;
        if (batch[failedAt].recovery && isConnected())
            PQclear(PQexec(m_conn, batch[failedAt].recovery));
        fail(failed.get(), batch[failedAt].what);
    }
    if (PQstatus(m_conn) != CONNECTION_OK)
        failBroken(batch.constFirst().what, false);
    return last;
}

} // namespace Ordwen::HostEnv
