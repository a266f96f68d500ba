#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace Ordwen::Test {

/// The throwaway cluster a test program runs against (`tests/pgcluster.sh` sets ORDWEN_TEST_PG), or an
/// empty text when the program runs on store files.
inline QByteArray serverUnderTest()
{
    return qgetenv("ORDWEN_TEST_PG");
}

/// A new empty database on `server`, as a store location.
inline QString freshServerDatabase(const QByteArray &server)
{
    static int counter = 0;
    const QByteArray name
        = "store_" + QByteArray::number(QCoreApplication::applicationPid()) + "_" + QByteArray::number(++counter);
    PGconn *c = PQconnectdb(server.constData());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    PGresult *r = PQexec(c, ("CREATE DATABASE " + name).constData());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    return QString::fromUtf8(server) + QStringLiteral(" dbname=") + QString::fromLatin1(name);
}

} // namespace Ordwen::Test
