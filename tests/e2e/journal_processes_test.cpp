// The journal written by separate processes at once, and by one killed in the middle of its
// work: the chain stays one and whole. The writers are journal-append processes.

#include <gtest/gtest.h>

#include <signal.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "journal/journal.h"
#include "journal/verify.h"
#include "tests/e2e/journal_append.h"

namespace deln {
namespace {

using test::AppendedEntry;

std::unique_ptr<QProcess> StartWriter(const QString& path, const QString& tag, qint64 count,
                                      bool printNumbers) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(DELN_JOURNAL_APPEND_PATH));
    process->setArguments({path, tag, QString::number(count)});
    // Its reasons for failing go to the test's own output.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!printNumbers) {
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    process->start();
    EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
    return process;
}

// Every entry's content must be the one journal-append wrote for its tag and number.
std::map<QString, std::set<qint64>> NumbersByTag(const std::vector<StoredEntry>& entries) {
    std::map<QString, std::set<qint64>> numbers;
    for (const StoredEntry& stored : entries) {
        const QString tag =
            stored.entry.Value(QLatin1String(test::kKeyProcess)).value_or(QString());
        const qint64 n =
            stored.entry.Value(QLatin1String(test::kKeyNumber)).value_or(QString()).toLongLong();
        EXPECT_EQ(stored.entry, AppendedEntry(tag, n)) << "entry " << stored.seq;
        EXPECT_TRUE(numbers[tag].insert(n).second)
            << "entry " << stored.seq << " repeats " << tag.toStdString() << " " << n;
    }
    return numbers;
}

TEST(JournalProcesses, TwoWritersAtOnceKeepOneChainWithEveryEntry) {
    constexpr qint64 kEach = 10000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));

    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* tag : {"A", "B"}) {
        writers.push_back(StartWriter(path, QString::fromLatin1(tag), kEach, false));
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(-1));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0);
    }
    RecordProperty("writers_ms", static_cast<int>(timer.elapsed()));
    std::printf("two writers of %lld entries each: %lld ms\n", static_cast<long long>(kEach),
                static_cast<long long>(timer.elapsed()));

    const JournalVerdict verdict = VerifyJournal(path);
    EXPECT_TRUE(verdict.Holds()) << verdict.Text().Compose();
    EXPECT_EQ(verdict.entries, 2 * kEach);

    Journal journal = Journal::Open(path);
    EntryFilter all;
    all.limit = 0;
    const std::vector<StoredEntry> entries = journal.Entries(all);
    ASSERT_EQ(entries.size(), static_cast<size_t>(2 * kEach));
    // Newest first: 20000 down to 1, no gap, no repeat.
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].seq, 2 * kEach - static_cast<qint64>(i));
    }
    qint64 turns = 0;  // how often the writer changed from one entry to the next
    for (size_t i = 1; i < entries.size(); ++i) {
        turns += entries[i].entry.content.front() != entries[i - 1].entry.content.front();
    }
    std::printf("the writers took turns %lld times\n", static_cast<long long>(turns));
    const std::map<QString, std::set<qint64>> numbers = NumbersByTag(entries);
    ASSERT_EQ(numbers.size(), 2u);
    for (const char* tag : {"A", "B"}) {
        const auto found = numbers.find(QString::fromLatin1(tag));
        ASSERT_NE(found, numbers.end()) << tag;
        // All of 0..kEach-1, each once (repeats were caught above).
        EXPECT_EQ(found->second.size(), static_cast<size_t>(kEach)) << tag;
        EXPECT_EQ(*found->second.begin(), 0) << tag;
        EXPECT_EQ(*found->second.rbegin(), kEach - 1) << tag;
    }
}

// A writer killed with SIGKILL at different moments, again and again on one file: each time the
// journal opens, its chain holds, it holds every entry whose commit had returned and at most the
// one being written, and its last entry is whole.
TEST(JournalProcesses, WriterKilledAnywhereLeavesAWholeChain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    // Entries reported before the kill, then a pause in microseconds, up to about two commits on
    // this machine's disk, so that the kill falls at varied points of an append.
    const struct {
        int reported;
        int pauseUs;
    } cases[] = {{1, 0},     {5, 250},   {20, 500},  {50, 1000}, {100, 1500}, {30, 2000},
                 {10, 2500}, {40, 3000}, {15, 3500}, {60, 4000}, {25, 5000},  {35, 7000}};
    qint64 before = 0;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "round " << round << ": kill after " << c.reported
                                        << " entries and " << c.pauseUs << " us");
        const QString tag = QStringLiteral("K%1").arg(round++);
        std::unique_ptr<QProcess> writer = StartWriter(path, tag, 0, true);
        qint64 reported = 0;
        QByteArray out;
        while (reported < c.reported) {
            ASSERT_TRUE(writer->waitForReadyRead(30000)) << "the writer stopped";
            out += writer->readAllStandardOutput();
            reported = out.count('\n');
        }
        std::this_thread::sleep_for(std::chrono::microseconds(c.pauseUs));
        ASSERT_EQ(::kill(static_cast<pid_t>(writer->processId()), SIGKILL), 0);
        ASSERT_TRUE(writer->waitForFinished(30000));
        EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);
        out += writer->readAllStandardOutput();
        reported = out.count('\n');

        const JournalVerdict verdict = VerifyJournal(path);
        EXPECT_TRUE(verdict.Holds()) << verdict.Text().Compose();
        Journal journal = Journal::Open(path);
        EntryFilter mine;
        mine.limit = 0;
        std::vector<StoredEntry> entries = journal.Entries(mine);
        const qint64 added = static_cast<qint64>(entries.size()) - before;
        EXPECT_GE(added, reported);
        EXPECT_LE(added, reported + 1);
        ASSERT_FALSE(entries.empty());
        // The newest entry is whole: exactly what the writer built for its number.
        const StoredEntry& last = entries.front();
        EXPECT_EQ(last.seq, static_cast<qint64>(entries.size()));
        EXPECT_EQ(last.entry, AppendedEntry(tag, added - 1));
        const std::map<QString, std::set<qint64>> numbers = NumbersByTag(entries);
        const auto found = numbers.find(tag);
        ASSERT_NE(found, numbers.end());
        // 0..added-1, each once.
        EXPECT_EQ(found->second.size(), static_cast<size_t>(added));
        EXPECT_EQ(*found->second.begin(), 0);
        EXPECT_EQ(*found->second.rbegin(), added - 1);
        std::printf("round %d: %lld entries reported before the kill, %lld in the journal\n",
                    round - 1, static_cast<long long>(reported), static_cast<long long>(added));
        before = static_cast<qint64>(entries.size());
        // The next round appends to the file the kill left.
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
