// The journal on a PostgreSQL server shared by several PCs: writers in processes of their own
// (journal-append), the server stopped in the middle of a run, a delivery killed with SIGKILL,
// refused roles, a layout newer than the program's, and --verify-journal on the server.
// Needs the server of scripts/start-test-postgres.

#include <gtest/gtest.h>

#include <signal.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "journal/hash.h"
#include "journal/shared_journal.h"
#include "journal/verify.h"
#include "tests/e2e/journal_append.h"
#include "tests/e2e/test_server.h"

namespace deln {
namespace {

using test::AppendedEntry;
using test::TestServer;

std::unique_ptr<QProcess> StartWriter(
    const QStringList& arguments,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(DELN_JOURNAL_APPEND_PATH));
    process->setArguments(arguments);
    process->setProcessEnvironment(env);
    process->start();
    EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
    return process;
}

// Reads the writer's output until it has reported `lines` numbers in all.
void WaitForReports(QProcess& writer, QByteArray& out, qint64 lines) {
    while (out.count('\n') < lines) {
        ASSERT_TRUE(writer.waitForReadyRead(60000))
            << "the writer stopped: " << writer.readAllStandardError().toStdString();
        out += writer.readAllStandardOutput();
    }
}

void Finish(QProcess& writer) {
    ASSERT_TRUE(writer.waitForFinished(-1));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
}

// The server's entries in the chain's order: each tag's numbers, in the order they came.
std::map<QString, std::vector<qint64>> NumbersByTag(const TestServer& server) {
    std::map<QString, std::vector<qint64>> numbers;
    qint64 expected = 1;
    for (const QVariantList& row :
         server.Rows(QStringLiteral("SELECT seq, content FROM entries ORDER BY seq"))) {
        EXPECT_EQ(row[0].toLongLong(), expected++);
        const std::optional<Content> content = DecodeContent(row[1].toString());
        EXPECT_TRUE(content && content->size() > 2) << row[1].toString().toStdString();
        if (!content || content->size() < 2) {
            continue;
        }
        const QString tag = (*content)[0].second;
        const qint64 n = (*content)[1].second.toLongLong();
        EXPECT_EQ(*content, AppendedEntry(tag, n).content) << "entry " << row[0].toLongLong();
        numbers[tag].push_back(n);
    }
    return numbers;
}

// 0, 1, ..., count - 1: none missing, none twice, in the order written.
void ExpectAllInOrder(const std::vector<qint64>& numbers, qint64 count) {
    ASSERT_EQ(numbers.size(), static_cast<size_t>(count));
    for (qint64 n = 0; n < count; ++n) {
        ASSERT_EQ(numbers[static_cast<size_t>(n)], n) << "at " << n;
    }
}

void ExpectChainHolds(const TestServer& server, qint64 entries) {
    const JournalVerdict verdict = VerifyServerJournal(server.Address());
    EXPECT_TRUE(verdict.Holds()) << verdict.Text().Compose();
    EXPECT_EQ(verdict.entries, entries);
}

qint64 WaitingIn(const QString& queue, const ServerAddress& server) {
    Journal journal = Journal::Open(queue);
    return DeliveryQueue(journal, server.Text()).WaitingCount();
}

TEST(ServerJournal, TwoWritersAtOnceKeepOneChainWithEveryEntry) {
    DELN_NEEDS_TEST_SERVER();
    constexpr qint64 kEach = 10000;
    TestServer server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two PCs: each its own queue file, one server.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* tag : {"A", "B"}) {
        writers.push_back(
            StartWriter({server.Url(), QString::fromLatin1(tag), QString::number(kEach),
                         dir.filePath(QStringLiteral("%1.sqlite").arg(tag))}));
        writers.back()->setStandardOutputFile(QProcess::nullDevice());
    }
    for (auto& writer : writers) {
        Finish(*writer);
    }
    ExpectChainHolds(server, 2 * kEach);
    const std::map<QString, std::vector<qint64>> numbers = NumbersByTag(server);
    ASSERT_EQ(numbers.size(), 2u);
    for (const char* tag : {"A", "B"}) {
        SCOPED_TRACE(tag);
        ExpectAllInOrder(numbers.at(QString::fromLatin1(tag)), kEach);
        EXPECT_EQ(WaitingIn(dir.filePath(QStringLiteral("%1.sqlite").arg(tag)), server.Address()),
                  0);
    }
}

TEST(ServerJournal, StoppedServerQueuesEntriesAndDeliversThemInOrderWhenBack) {
    DELN_NEEDS_TEST_SERVER();
    constexpr qint64 kCount = 1500;
    TestServer server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString queue = dir.filePath(QStringLiteral("queue.sqlite"));
    std::unique_ptr<QProcess> writer =
        StartWriter({server.Url(), QStringLiteral("S"), QString::number(kCount), queue});
    QByteArray out;
    WaitForReports(*writer, out, 300);
    TestServer::Stop();
    // Entries written while it is down.
    WaitForReports(*writer, out, out.count('\n') + 300);
    EXPECT_GT(WaitingIn(queue, server.Address()), 0);
    TestServer::Start();
    Finish(*writer);
    EXPECT_TRUE(writer->readAllStandardError().contains("сервер не отвечает"));

    ExpectAllInOrder(NumbersByTag(server)[QStringLiteral("S")], kCount);
    ExpectChainHolds(server, kCount);
    EXPECT_EQ(WaitingIn(queue, server.Address()), 0);
    // Each keeps the time it was written.
    EXPECT_EQ(server
                  .Sql(QStringLiteral("SELECT count(*) FROM entries WHERE time <> '%1'")
                           .arg(AppendedEntry(QString(), 0).time))
                  .toLongLong(),
              0);
    // Delivered in the order written: no entry arrived before the one it follows.
    EXPECT_EQ(server
                  .Sql(QStringLiteral("SELECT count(*) FROM entries a JOIN entries b ON b.seq = "
                                      "a.seq + 1 WHERE b.delivered < a.delivered"))
                  .toLongLong(),
              0);
}

TEST(ServerJournal, DeliveryKilledAnywhereLosesNothingAndRepeatsNothing) {
    DELN_NEEDS_TEST_SERVER();
    constexpr qint64 kCount = 400;
    TestServer server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString queue = dir.filePath(QStringLiteral("queue.sqlite"));
    // Written while the server is down: everything waits.
    TestServer::Stop();
    {
        std::unique_ptr<QProcess> writer =
            StartWriter({server.Url(), QStringLiteral("K"), QString::number(kCount), queue});
        writer->setStandardOutputFile(QProcess::nullDevice());
        Finish(*writer);
    }
    TestServer::Start();
    ASSERT_EQ(WaitingIn(queue, server.Address()), kCount);

    // The delivering process killed after it reported this many batches of ten: each kill
    // falls somewhere in a later batch, between its transaction and its marks or inside them.
    for (const int batches : {1, 2, 5, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "killed after " << batches << " batches");
        std::unique_ptr<QProcess> delivery =
            StartWriter({server.Url(), QStringLiteral("--deliver"), queue});
        QByteArray out;
        WaitForReports(*delivery, out, batches);
        ASSERT_EQ(::kill(static_cast<pid_t>(delivery->processId()), SIGKILL), 0);
        ASSERT_TRUE(delivery->waitForFinished(30000));
        const qint64 onServer =
            server.Sql(QStringLiteral("SELECT count(*) FROM entries")).toLongLong();
        const qint64 waiting = WaitingIn(queue, server.Address());
        // The server may hold a batch the file does not know it took yet, never less.
        EXPECT_GE(onServer + waiting, kCount);
        EXPECT_LE(onServer + waiting, kCount + 10);
        ExpectChainHolds(server, onServer);
    }
    std::unique_ptr<QProcess> last =
        StartWriter({server.Url(), QStringLiteral("--deliver"), queue});
    Finish(*last);
    ExpectAllInOrder(NumbersByTag(server)[QStringLiteral("K")], kCount);
    ExpectChainHolds(server, kCount);
    EXPECT_EQ(WaitingIn(queue, server.Address()), 0);
}

// The moment a kill leaves behind, made on purpose: the server took a batch and the file still
// says it waits. Delivered again, the server refuses the second copies and names its numbers.
TEST(ServerJournal, ASecondCopyOfAnEntryIsRefused) {
    DELN_NEEDS_TEST_SERVER();
    TestServer server;
    std::vector<Parcel> parcels;
    for (qint64 n = 0; n < 3; ++n) {
        parcels.push_back({n + 1, QStringLiteral("id-%1").arg(n), AppendedEntry("R", n)});
    }
    const auto none = [](qint64) { return std::optional<qint64>(); };
    ServerJournal journal = ServerJournal::Open(server.Address());
    const std::vector<qint64> first = journal.Deliver(parcels, none);
    const std::vector<qint64> again = journal.Deliver(parcels, none);
    EXPECT_EQ(first, (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(again, first);
    EXPECT_EQ(journal.Count(), 3);
    // A refused copy among new ones: only the new ones are added, in order.
    parcels.push_back({4, QStringLiteral("id-3"), AppendedEntry("R", 3)});
    EXPECT_EQ(journal.Deliver(std::span<const Parcel>(parcels).subspan(2), none),
              (std::vector<qint64>{3, 4}));
    ExpectAllInOrder(NumbersByTag(server)[QStringLiteral("R")], 4);
    ExpectChainHolds(server, 4);
}

// A write's outcome names its intent by number; queued on a PC, the intent gets another number
// on the server, and the delivered outcome names that one.
TEST(ServerJournal, ADeliveredOutcomeNamesItsIntentByTheServersNumber) {
    DELN_NEEDS_TEST_SERVER();
    TestServer server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SharedJournal other(server.Address(), dir.filePath(QStringLiteral("other.sqlite")));
    for (qint64 n = 0; n < 3; ++n) {
        other.Append(AppendedEntry("other", n));
    }
    SharedJournal mine(server.Address(), dir.filePath(QStringLiteral("mine.sqlite")));
    Entry intent = AppendedEntry("mine", 0);
    intent.kind = EntryKind::WriteIntent;
    intent.content =
        WriteIntentContent(QStringLiteral("50"), QStringLiteral("1"), QStringLiteral("1.05"));
    const qint64 local = mine.Append(intent);
    Entry outcome = intent;
    outcome.kind = EntryKind::WriteOutcome;
    outcome.content = WriteOutcomeContent(local, OutcomeAnswered());
    mine.Append(outcome);
    ASSERT_FALSE(mine.Problem()) << mine.Problem()->what();
    EXPECT_EQ(local, 1);
    EXPECT_EQ(server.Sql(QStringLiteral("SELECT content FROM entries WHERE seq = 5")).toString(),
              EncodeContent(WriteOutcomeContent(4, OutcomeAnswered())));
    EXPECT_EQ(mine.Local().OutcomeOf(local), OutcomeAnswered());
    ExpectChainHolds(server, 5);
}

TEST(ServerJournal, ALayoutNewerThanTheProgramsIsRefused) {
    DELN_NEEDS_TEST_SERVER();
    TestServer server;
    ServerJournal::Open(server.Address());
    server.Sql(
        QStringLiteral("UPDATE journal_schema SET version = %1").arg(kServerSchemaVersion + 1));
    try {
        ServerJournal::Open(server.Address());
        ADD_FAILURE() << "opened";
    } catch (const ServerUnavailable& e) {
        EXPECT_EQ(e.text(),
                  (MarkedText{"Журнал %1 недоступен: %2",
                              {server.Url().toStdString(),
                               TextArg::Marked("журнал на сервере записан более новой версией "
                                               "программы")}}));
    }
}

// Roles the server refuses: the writer says why, the entries wait in the queue, and the
// password is in nothing the program writes.
TEST(ServerJournal, RefusedRolesAreNamedAndTheirEntriesWait) {
    DELN_NEEDS_TEST_SERVER();
    TestServer server;
    ServerJournal::Open(server.Address());  // the layout, made by its owner
    const QString writer = server.Role(QStringLiteral("lab_writer"), QStringLiteral("Wr1te-0k"));
    const QString reader = server.Role(QStringLiteral("lab_reader"), QStringLiteral("Re4d-0nly"));
    server.Sql(QStringLiteral("GRANT SELECT, INSERT ON entries TO %1").arg(writer));
    server.Sql(QStringLiteral("GRANT SELECT ON entries, journal_schema TO %1").arg(reader));
    server.Sql(QStringLiteral("GRANT SELECT ON journal_schema TO %1").arg(writer));
    const struct {
        QString user;
        QString password;
        const char* said;
    } cases[] = {
        {writer, QStringLiteral("Wr0ng-pa55"), "сервер не принял пароль"},
        {reader, QStringLiteral("Re4d-0nly"), "у роли нет прав добавлять записи"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), c.password);
        env.insert(QStringLiteral("PGPASSFILE"), dir.filePath(QStringLiteral("no-pgpass")));
        const QString queue = dir.filePath(QStringLiteral("queue-%1.sqlite").arg(round++));
        std::unique_ptr<QProcess> process = StartWriter(
            {server.Address(c.user).Text(), QStringLiteral("W"), QStringLiteral("5"), queue}, env);
        Finish(*process);
        const QByteArray said = process->readAllStandardError() + process->readAllStandardOutput();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(said.contains(server.Address(c.user).Text().toUtf8())) << said.toStdString();
        EXPECT_FALSE(said.contains(c.password.toUtf8())) << said.toStdString();
        EXPECT_EQ(WaitingIn(queue, server.Address(c.user)), 5);
        // Nor in the queue, nor in the server's log.
        for (const QString& path : {queue, TestServer::LogFile()}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_FALSE(file.readAll().contains(c.password.toUtf8())) << path.toStdString();
        }
    }
    EXPECT_EQ(server.Sql(QStringLiteral("SELECT count(*) FROM entries")).toLongLong(), 0);
    // The role with its rights and password delivers what waited, in order.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("Wr1te-0k"));
    std::unique_ptr<QProcess> delivery =
        StartWriter({server.Address(writer).Text(), QStringLiteral("--deliver"),
                     dir.filePath(QStringLiteral("queue-0.sqlite"))},
                    env);
    Finish(*delivery);
    ExpectAllInOrder(NumbersByTag(server)[QStringLiteral("W")], 5);
    ExpectChainHolds(server, 5);
}

// deln-setup --verify-journal on a server: the verdict, and the entry a change on the server
// breaks.
TEST(ServerJournal, VerifyJournalChecksTheServersChain) {
    DELN_NEEDS_TEST_SERVER();
    TestServer server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SharedJournal journal(server.Address(), dir.filePath(QStringLiteral("queue.sqlite")));
    for (qint64 n = 0; n < 6; ++n) {
        journal.Append(AppendedEntry("V", n));
    }
    const auto verify = [&server](int& code) {
        QProcess program;
        program.start(QStringLiteral(DELN_SETUP_PATH),
                      {QStringLiteral("--lang"), QStringLiteral("ru"),
                       QStringLiteral("--verify-journal"), server.Url()});
        EXPECT_TRUE(program.waitForFinished(60000));
        code = program.exitCode();
        return QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError())
            .trimmed();
    };
    const struct {
        const char* change;  // SQL on the server, or empty
        const char* said;
        int code;
    } cases[] = {
        {"", "Журнал в порядке: записей 6", 0},
        {"UPDATE entries SET delivered = '2020-01-01T00:00:00.000+00:00' WHERE seq = 4",
         "Запись 4 изменена: её хеш не сходится с содержимым", 1},
        {"DELETE FROM entries WHERE seq = 2", "Запись 2 удалена: в цепочке пропуск", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        if (*c.change != '\0') {
            server.Sql(QString::fromUtf8(c.change));
        }
        int code = -1;
        EXPECT_EQ(verify(code), QString::fromUtf8(c.said));
        EXPECT_EQ(code, c.code);
    }
}

}  // namespace
}  // namespace deln

// The journal needs an application object for Qt's SQL driver plugins.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
