/*
 * Gives a test its own PostgreSQL database, login roles in it and direct SQL, with one helper
 * opening a short-lived superuser connection for each statement. Creating and dropping go through
 * the postgres database, because PostgreSQL refuses to drop the database a connection is using.
 * Connection settings are read from the environment on each call, so an object keeps just its
 * database name and its roles. Failures are recorded as gtest failures and the calls still return.
 * Stopping affects the whole server, so it must be started again before a TestServer is destroyed.
 */
#pragma once

// The PostgreSQL server of scripts/start-test-postgres, which sets PGHOST, PGPORT, PGUSER (a
// superuser) and DELN_TEST_POSTGRES_CTL (stop | start). Each test has a database of its own,
// dropped after it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>

#include "journal/location.h"

namespace deln::test {

class TestServer {
  public:
    static bool Available() { return !qEnvironmentVariableIsEmpty("DELN_TEST_POSTGRES_CTL"); }

    // The process id keeps parallel test processes apart and the counter separates objects within
    // one. In process 812 the first object gets deln_test_812_1, and its CREATE runs on connection
    // test-admin-2, since both names draw on the same counter.
    TestServer() : database_(QStringLiteral("deln_test_%1_%2").arg(getpid()).arg(++Counter())) {
        Admin(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(database_));
    }
    ~TestServer() {
        // FORCE ends connections still open to the database, which would otherwise make the drop
        // fail.
        Admin(QStringLiteral("postgres"),
              QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
        // Roles go after the database: PostgreSQL won't drop a role that still owns objects or
        // holds privileges there.
        for (const QString& role : roles_) {
            Admin(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        }
    }
    // A copy would drop the same database and roles a second time.
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // The test's database as `user` (the superuser when empty) reaches it.
    ServerAddress Address(const QString& user = QString()) const {
        ServerAddress address;
        address.user = user.isEmpty() ? qEnvironmentVariable("PGUSER") : user;
        address.host = qEnvironmentVariable("PGHOST");
        address.port = qEnvironmentVariable("PGPORT").toInt();
        address.database = database_;
        return address;
    }
    QString Url(const QString& user = QString()) const { return Address(user).Text(); }

    // A login role with `password`, dropped with the test's server.
    QString Role(const QString& name, const QString& password) {
        // Roles belong to the whole server, not to one database, hence the process id: "reader"
        // becomes reader_812. Callers must log in with the returned name.
        const QString role = name + QStringLiteral("_%1").arg(getpid());
        Admin(QStringLiteral("postgres"),
              QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
        roles_ << role;
        return role;
    }

    // SQL on the test's database as the superuser: the first column of the first row, or every
    // row.
    QVariant Sql(const QString& sql) const {
        const QList<QVariantList> rows = Admin(database_, sql);
        // No rows, as after a statement that isn't a query, gives an invalid QVariant.
        return rows.isEmpty() || rows.front().isEmpty() ? QVariant() : rows.front().front();
    }
    QList<QVariantList> Rows(const QString& sql) const { return Admin(database_, sql); }

    // The server's log, beside the control command.
    static QString LogFile() {
        return QFileInfo(qEnvironmentVariable("DELN_TEST_POSTGRES_CTL")).absolutePath() +
               QStringLiteral("/server.log");
    }

    static void Stop() { Control(QStringLiteral("stop")); }
    static void Start() { Control(QStringLiteral("start")); }

  private:
    static std::atomic<int>& Counter() {
        static std::atomic<int> counter{0};
        return counter;
    }
    static void Control(const QString& what) {
        // ASSERT_EQ needs a void function and leaves just this one, so the calling test runs on
        // after a failure.
        ASSERT_EQ(QProcess::execute(qEnvironmentVariable("DELN_TEST_POSTGRES_CTL"), {what}), 0)
            << what.toStdString();
    }
    static QList<QVariantList> Admin(const QString& database, const QString& sql) {
        const QString name = QStringLiteral("test-admin-%1").arg(++Counter());
        QList<QVariantList> rows;
        {
            // The inner block destroys the query and the handle before removeDatabase, which Qt
            // requires to release a connection; rows outlives it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(qEnvironmentVariable("PGHOST"));
            db.setPort(qEnvironmentVariable("PGPORT").toInt());
            db.setUserName(qEnvironmentVariable("PGUSER"));
            db.setDatabaseName(database);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql))
                << sql.toStdString() << ": " << query.lastError().text().toStdString();
            while (query.isSelect() && query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i) {
                    row << query.value(i);
                }
                rows << row;
            }
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    QString database_;
    QStringList roles_;
};

}  // namespace deln::test

// Run under scripts/start-test-postgres (./test.sh does); skipped without it.
#define DELN_NEEDS_TEST_SERVER()                                                        \
    if (!::deln::test::TestServer::Available()) {                                       \
        GTEST_SKIP() << "no test server: run under scripts/start-test-postgres -- ..."; \
    }
