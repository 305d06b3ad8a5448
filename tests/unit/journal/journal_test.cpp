/*
 * Checks the journal from two sides: through Journal's own methods, and through a separate SQLite
 * connection or the bytes of the file. The tests run from the text forms of time, user and kind to
 * stored entries and their hash chain, then to queries and outcome lookup, the files that Open
 * refuses, and writers that meet on one file. Several tests end an inner block to close the
 * Journal before they look at the file from outside.
 */
#include "journal/journal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "journal/hash.h"
#include "journal/verify.h"
#include "journal_fixture.h"
#include "link/text.h"

namespace deln {
namespace {

using test::Bytes;
using test::RawFile;
using test::SampleEntry;

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder that
// is removed along with dir_. Path only composes a name and creates nothing.
class JournalTest : public ::testing::Test {
  protected:
    QString Path(const char* name = "journal.sqlite") const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST(JournalTime, LocalTimeWithMillisecondsAndOffset) {
    // The clock reading stays the same and only the suffix changes. The third offset is -12600
    // seconds, which must come out as -03:30, with one sign for hours and minutes together. Zero
    // is written +00:00, not Z.
    const struct {
        int offsetSeconds;
        const char* expected;
    } cases[] = {
        {3 * 3600, "2026-12-17T18:02:03.123+03:00"},
        {0, "2026-12-17T18:02:03.123+00:00"},
        {-(3 * 3600 + 30 * 60), "2026-12-17T18:02:03.123-03:30"},
        {5 * 3600 + 45 * 60, "2026-12-17T18:02:03.123+05:45"},
    };
    for (const auto& c : cases) {
        const QDateTime time(QDate(2026, 12, 17), QTime(18, 2, 3, 123), QTimeZone(c.offsetSeconds));
        EXPECT_EQ(JournalTime(time), QString::fromLatin1(c.expected));
    }
}

#ifndef _WIN32
// Who did it is the account the program runs as: a name put into $USER or $LOGNAME is not it.
TEST(JournalUser, IsTheAccountNotTheEnvironment) {
    // The effective user id is the one whose rights the process acts with.
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    qputenv("USER", "someone-else");
    qputenv("LOGNAME", "someone-else");
    // Taken while both variables hold the false name; the comparison waits until they have been
    // set back.
    const QString recorded = CurrentUser();
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
    EXPECT_EQ(recorded, QString::fromLocal8Bit(account->pw_name));
}
#endif

TEST(JournalKinds, NamesAreStableAndComeBack) {
    // These texts are what the kind column holds, so a renamed kind would no longer match rows
    // already written.
    const std::pair<EntryKind, const char*> kinds[] = {
        {EntryKind::Read, "read"},
        {EntryKind::WriteIntent, "write-intent"},
        {EntryKind::WriteOutcome, "write-outcome"},
        {EntryKind::Clock, "clock"},
        {EntryKind::Calibration, "calibration"},
        {EntryKind::ConfigFile, "config-file"},
        {EntryKind::BusScan, "bus-scan"},
    };
    for (const auto& [kind, name] : kinds) {
        EXPECT_EQ(KindName(kind), QLatin1String(name));
        EXPECT_EQ(KindNamed(QLatin1String(name)), kind);
    }
    // Lookup is case-sensitive, and an empty name gives no kind.
    EXPECT_FALSE(KindNamed(QStringLiteral("Read")));
    EXPECT_FALSE(KindNamed(QString()));
}

TEST_F(JournalTest, EachKindIsStoredAsGiven) {
    // contentText is the exact stored form: one key=value line per pair, in the order given. In a
    // value, "=" gets a backslash and a line break becomes a backslash and an n, so "a=b", a line
    // break and "c" are stored as a\=b\nc on one line, and a pair never spreads over two.
    const struct {
        EntryKind kind;
        Content content;
        const char* kindText;
        const char* contentText;
    } cases[] = {
        {EntryKind::Read,
         {{"registers", "1-60"}, {"result", "все ответили"}},
         "read",
         "registers=1-60\nresult=все ответили\n"},
        {EntryKind::WriteIntent,
         WriteIntentContent(QStringLiteral("20"), QStringLiteral("1.00"), QStringLiteral("1.05")),
         "write-intent", "register=20\nvalue-before=1.00\nvalue-sent=1.05\n"},
        {EntryKind::WriteIntent,
         WriteIntentContent(QStringLiteral("21"), std::nullopt, QStringLiteral("7200")),
         "write-intent", "register=21\nvalue-before=не считано\nvalue-sent=7200\n"},
        {EntryKind::WriteOutcome, WriteOutcomeContent(1, OutcomeAnswered()), "write-outcome",
         "intent=1\noutcome=ответ прибора\n"},
        {EntryKind::WriteOutcome,
         WriteOutcomeContent(2, OutcomeCheckRefused(QStringLiteral("значение вне пределов"))),
         "write-outcome", "intent=2\noutcome=отказ проверки: значение вне пределов\n"},
        {EntryKind::WriteOutcome, WriteOutcomeContent(3, OutcomeLinkFailed()), "write-outcome",
         "intent=3\noutcome=Сбой связи\n"},
        {EntryKind::Clock,
         {{"meter-time", "2026-12-17T18:01:00"}, {"pc-time", "2026-12-17T18:02:03"}},
         "clock",
         "meter-time=2026-12-17T18:01:00\npc-time=2026-12-17T18:02:03\n"},
        {EntryKind::Calibration,
         {{"coefficient", "1.05"}, {"note", "a=b\nc"}},
         "calibration",
         "coefficient=1.05\nnote=a\\=b\\nc\n"},
        {EntryKind::ConfigFile,
         {{"action", "save"}, {"file", "/home/e/m 1234.json"}},
         "config-file",
         "action=save\nfile=/home/e/m 1234.json\n"},
        {EntryKind::BusScan,
         {{"from", "1"}, {"to", "32"}, {"found", "1, 5"}},
         "bus-scan",
         "from=1\nto=32\nfound=1, 5\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, named "1", "2" and so on, which is why Append must
        // return 1 each time.
        const QString path = Path(QString::number(++n).toLatin1().constData());
        const Entry entry = SampleEntry(c.kind, c.content);
        {
            Journal journal = Journal::Open(path);
            ASSERT_EQ(journal.Append(entry), 1);
            const std::optional<StoredEntry> back = journal.EntryAt(1);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->entry, entry) << c.kindText;
        }
        // The round trip above would also pass if encoding and decoding were wrong in the same
        // way. Reading the columns through another connection pins down the stored text itself.
        RawFile raw(path);
        const EntryColumns stored = raw.Columns(1);
        EXPECT_EQ(stored.kind, QLatin1String(c.kindText));
        EXPECT_EQ(stored.content, QString::fromUtf8(c.contentText)) << c.kindText;
        EXPECT_EQ(stored.time, QStringLiteral("2026-12-17T18:02:03.123+03:00"));
        EXPECT_EQ(stored.user, QStringLiteral("engineer"));
        EXPECT_EQ(stored.host, QStringLiteral("stand-1"));
        EXPECT_EQ(stored.port, QStringLiteral("/dev/ttyUSB0"));
        EXPECT_EQ(stored.meterNumber, QStringLiteral("1"));
        EXPECT_EQ(stored.serialNumber, QStringLiteral("1234"));
        EXPECT_EQ(stored.version, QStringLiteral("2.5"));
    }
}

TEST_F(JournalTest, AbsentNumbersAreNullNotEmpty) {
    // The two entries hold the two states to be kept apart: unknown has its optionals unset, while
    // empty has a serial number that is set but has no characters.
    Entry unknown = SampleEntry(EntryKind::BusScan);
    unknown.meterNumber.reset();
    unknown.serialNumber.reset();
    unknown.version.reset();
    Entry empty = SampleEntry(EntryKind::BusScan, {});
    // A null QString inside a set optional. Qt's SQLite driver binds a null QString as NULL, so
    // the journal has to turn it into an empty text for the count of '' below to be 1.
    empty.serialNumber = QString();
    empty.user = QString();  // no user in the environment
    {
        Journal journal = Journal::Open(Path());
        journal.Append(unknown);
        journal.Append(empty);
        EXPECT_EQ(journal.EntryAt(1)->entry, unknown);
        // Holds although the string comes back from the file, because QString treats null and
        // empty as equal.
        EXPECT_EQ(journal.EntryAt(2)->entry, empty);
    }
    RawFile raw(Path());
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM entries WHERE meter_number IS NULL "
                                       "AND serial_number IS NULL AND version IS NULL"))
                  .toInt(),
              1);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM entries WHERE serial_number = '' "
                                       "AND user = '' AND content = ''"))
                  .toInt(),
              1);
}

TEST_F(JournalTest, AppendsMakeOneChain) {
    {
        Journal journal = Journal::Open(Path());
        for (qint64 i = 1; i <= 4; ++i) {
            EXPECT_EQ(journal.Append(SampleEntry(EntryKind::Read, {{"n", QString::number(i)}})), i);
        }
    }
    {
        // A journal opened again goes on from the last entry; a batch chains on like single
        // appends.
        Journal journal = Journal::Open(Path());
        EXPECT_EQ(journal.Append(SampleEntry(EntryKind::Clock)), 5);
        // Entries 1 to 5 exist by now, so the batch takes 6 and 7, and AppendAll returns the
        // number of its last entry.
        const std::vector<Entry> batch{SampleEntry(EntryKind::BusScan),
                                       SampleEntry(EntryKind::ConfigFile)};
        EXPECT_EQ(journal.AppendAll(batch), 7);
        // An empty batch adds nothing and returns the number of the last entry already there.
        EXPECT_EQ(journal.AppendAll({}), 7);
        EXPECT_EQ(journal.EntryAt(6)->entry, batch[0]);
    }
    RawFile raw(Path());
    // Walks the chain from its start: entry 1 must name GenesisHash as its predecessor, and each
    // later entry the hash of the one before it. Both hashes come from the file, and the entry's
    // own is worked out again from its columns.
    QString previous = GenesisHash();
    for (qint64 seq = 1; seq <= 7; ++seq) {
        const QString prev =
            raw.Value(QStringLiteral("SELECT prev_hash FROM entries WHERE seq = ?"), {seq})
                .toString();
        const QString hash =
            raw.Value(QStringLiteral("SELECT hash FROM entries WHERE seq = ?"), {seq}).toString();
        EXPECT_EQ(prev, previous) << "entry " << seq;
        EXPECT_EQ(hash, EntryHash(prev, raw.Columns(seq))) << "entry " << seq;
        EXPECT_EQ(hash.size(), 64);
        EXPECT_EQ(hash, hash.toLower());
        previous = hash;
    }
    // Seven distinct values for seven entries, so no two share a hash.
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(DISTINCT hash) FROM entries")).toInt(), 7);
}

TEST_F(JournalTest, FileIsLaidOutForTheQueries) {
    // The folder is made on the way.
    const QString path = dir_.filePath(QStringLiteral("deln-setup/sub/journal.sqlite"));
    { Journal journal = Journal::Open(path); }
    RawFile raw(path);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    // WAL mode is recorded in the database file, so this connection sees it although another one
    // set it.
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QStringList indexes;
    QSqlQuery query(raw.Db());
    ASSERT_TRUE(query.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")));
    while (query.next()) {
        indexes << query.value(0).toString();
    }
    // The full list is compared, so an added index has to be entered here too. Indexes that SQLite
    // creates itself for a UNIQUE constraint would also be listed.
    EXPECT_EQ(indexes, (QStringList{"entries_kind", "entries_meter", "entries_seq",
                                    "entries_serial", "entries_time"}));
}

TEST_F(JournalTest, WriteIntentReadsItsOutcome) {
    Journal journal = Journal::Open(Path());
    // Twelve intents, so that 1 and 2 are also digits of 12. A search for the text "intent=1" that
    // did not mind the end of the line would find "intent=12" as well.
    std::vector<qint64> intents;
    for (int i = 0; i < 12; ++i) {
        intents.push_back(journal.Append(SampleEntry(
            EntryKind::WriteIntent,
            WriteIntentContent(QString::number(20 + i), std::nullopt, QStringLiteral("1")))));
    }
    ASSERT_EQ(intents.front(), 1);
    ASSERT_EQ(intents.back(), 12);
    // The outcomes are written in another order than their intents, so the link can only come from
    // the number in the content, not from position.
    journal.Append(
        SampleEntry(EntryKind::WriteOutcome, WriteOutcomeContent(12, OutcomeAnswered())));
    journal.Append(SampleEntry(
        EntryKind::WriteOutcome,
        WriteOutcomeContent(2, OutcomeCheckRefused(QStringLiteral("нет ответа на проверку")))));
    journal.Append(
        SampleEntry(EntryKind::WriteOutcome, WriteOutcomeContent(3, OutcomeLinkFailed())));
    // A read whose content looks like an outcome is not one.
    journal.Append(SampleEntry(EntryKind::Read, WriteOutcomeContent(4, OutcomeAnswered())));

    EXPECT_EQ(journal.OutcomeOf(12), QStringLiteral("ответ прибора"));
    EXPECT_EQ(journal.OutcomeOf(1), QStringLiteral("исход неизвестен"));  // not 12's
    EXPECT_EQ(journal.OutcomeOf(2), QStringLiteral("отказ проверки: нет ответа на проверку"));
    EXPECT_EQ(journal.OutcomeOf(3), QStringLiteral("Сбой связи"));
    EXPECT_EQ(journal.OutcomeOf(4), QStringLiteral("исход неизвестен"));
    // A number with no entry gives the same answer as an intent without an outcome.
    EXPECT_EQ(journal.OutcomeOf(99), OutcomeUnknown());
}

TEST_F(JournalTest, QueriesFilterNewestFirst) {
    Journal journal = Journal::Open(Path());
    const QTimeZone moscow(3 * 3600);
    // The half second gives the times a millisecond part, which the range bounds below must match
    // exactly.
    const auto at = [&moscow](int day, int hour) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, 0, 0, 500), moscow);
    };
    const auto add = [&journal](EntryKind kind, const char* serial, const char* meter,
                                const QDateTime& time) {
        Entry e = SampleEntry(kind);
        e.serialNumber = QString::fromLatin1(serial);
        e.meterNumber = QString::fromLatin1(meter);
        e.time = JournalTime(time);
        return journal.Append(e);
    };
    add(EntryKind::Read, "1234", "1", at(15, 10));         // 1
    add(EntryKind::WriteIntent, "1234", "1", at(15, 11));  // 2
    add(EntryKind::Read, "777", "2", at(16, 9));           // 3
    add(EntryKind::Clock, "1234", "1", at(16, 12));        // 4
    add(EntryKind::Read, "777", "1", at(17, 8));           // 5
    // Written in another offset: 17 Dec 04:00:00.500 UTC, between 4 and 5.
    add(EntryKind::Read, "1234", "2",
        QDateTime(QDate(2026, 12, 17), QTime(4, 0, 0, 500), QTimeZone(0)));  // 6

    const auto seqs = [](const std::vector<StoredEntry>& entries) {
        std::vector<qint64> out;
        for (const StoredEntry& e : entries) {
            out.push_back(e.seq);
        }
        return out;
    };
    using Seqs = std::vector<qint64>;
    // The order is by seq, not by time: entry 6 comes first although its time is an hour before
    // that of entry 5.
    EXPECT_EQ(seqs(journal.Entries()), (Seqs{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(seqs(journal.History(QStringLiteral("1234"))), (Seqs{6, 4, 2, 1}));
    // The limit counts entries that pass the filter: of 6, 4, 2 and 1 the newest two remain.
    EXPECT_EQ(seqs(journal.History(QStringLiteral("1234"), 2)), (Seqs{6, 4}));
    // The serial number must match as a whole; "12" does not find "1234".
    EXPECT_EQ(seqs(journal.History(QStringLiteral("12"))), Seqs{});

    EntryFilter filter;
    filter.meterNumber = QStringLiteral("1");
    EXPECT_EQ(seqs(journal.Entries(filter)), (Seqs{5, 4, 2, 1}));
    // Set on top of the meter number, so both conditions must hold: of 5, 4, 2 and 1 only the
    // reads 5 and 1 are left.
    filter.kind = EntryKind::Read;
    EXPECT_EQ(seqs(journal.Entries(filter)), (Seqs{5, 1}));

    EntryFilter range;
    range.from = at(16, 9);  // both ends included, to the millisecond
    // 05:00:00.500 at +01:00 is 04:00:00.500 UTC, the very time of entry 6, just as from is that
    // of entry 3. Entry 5 is at 05:00:00.500 UTC and falls outside.
    range.to = QDateTime(QDate(2026, 12, 17), QTime(5, 0, 0, 500), QTimeZone(3600));
    EXPECT_EQ(seqs(journal.Entries(range)), (Seqs{6, 4, 3}));
    range.serialNumber = QStringLiteral("777");
    EXPECT_EQ(seqs(journal.Entries(range)), (Seqs{3}));

    EntryFilter limited;
    limited.limit = 3;
    EXPECT_EQ(seqs(journal.Entries(limited)), (Seqs{6, 5, 4}));
}

// The reason each file is refused, and the file as it was.
TEST_F(JournalTest, FileThatIsNotAJournalIsRefusedAndLeftAlone) {
    const auto sqlite = [this](const char* name, const QStringList& sql) {
        const QString path = Path(name);
        // Closed when the lambda returns, so the file is complete on disk before its bytes are
        // taken.
        RawFile raw(path);
        for (const QString& statement : sql) {
            raw.Exec(statement);
        }
        return path;
    };
    const auto bytes = [this](const char* name, const QByteArray& content) {
        const QString path = Path(name);
        test::WriteBytes(path, content);
        return path;
    };
    // The length is given because the sixteenth byte is a zero, at which a constructor taking only
    // the pointer would stop.
    QByteArray pseudoSqlite("SQLite format 3\0", 16);
    // 16 + 4080 = 4096 bytes: the right signature, followed by a header and page that make no
    // sense.
    pseudoSqlite += QByteArray(4080, '\x5a');
    QByteArray random;
    for (int i = 0; i < 8192; ++i) {
        // A fixed formula rather than a random source, so the bytes are the same in each run: 13,
        // then (7919 + 13) % 251 = 151, and so on.
        random += char((i * 7919 + 13) % 251);
    }
    // The databases made with SQL differ in how far they look like a journal: foreign.sqlite has
    // neither the table nor the version, no-columns.sqlite has both but lacks columns.
    // newer.sqlite lacks columns as well, so its reason shows that the version is judged before
    // them.
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {bytes("text.sqlite", "a configuration file, not a journal\n"),
         "файл не является базой данных SQLite"},
        {bytes("random.sqlite", random), "файл не является базой данных SQLite"},
        {bytes("header-only.sqlite", pseudoSqlite), "файл не является базой данных SQLite"},
        {sqlite("foreign.sqlite", {"CREATE TABLE readings (t TEXT, v REAL)",
                                   "INSERT INTO readings VALUES ('x', 1.5)"}),
         "файл не является журналом этой программы"},
        {sqlite("no-columns.sqlite",
                {"CREATE TABLE entries (seq INTEGER, kind TEXT)", "PRAGMA user_version = 1"}),
         "файл не является журналом этой программы"},
        {sqlite("newer.sqlite", {"CREATE TABLE entries (seq INTEGER)", "PRAGMA user_version = 2"}),
         "журнал записан более новой версией программы"},
    };
    for (const auto& c : cases) {
        const QByteArray before = Bytes(c.path);
        // Bytes gives an empty array on failure, and two empty arrays would make the comparison
        // after Open pass for nothing.
        ASSERT_FALSE(before.isEmpty());
        try {
            Journal::Open(c.path);
            ADD_FAILURE() << c.path.toStdString() << " opened";
        } catch (const TextError& e) {
            EXPECT_EQ(e.text().pattern, std::string_view("Журнал %1 недоступен: %2"));
            ASSERT_EQ(e.text().args.size(), 2u);
            EXPECT_EQ(e.text().args[0].value, c.path.toStdString());
            // The reason must be a marked argument, whereas the path before it is checked by its
            // value alone.
            EXPECT_EQ(e.text().args[1], TextArg::Marked(c.reason)) << c.path.toStdString();
        }
        EXPECT_EQ(Bytes(c.path), before) << c.path.toStdString();
        // Switching a file to WAL mode and using it creates a -wal file beside it, so its absence
        // shows that Open did not get that far.
        EXPECT_FALSE(QFile::exists(c.path + QStringLiteral("-wal"))) << c.path.toStdString();
    }
}

TEST_F(JournalTest, DamagedJournalIsRefusedAndLeftAlone) {
    {
        Journal journal = Journal::Open(Path());
        // 200 entries with 300 characters each are at least 60000 bytes, well over the 8 * 4096 =
        // 32768 required below, so the pages to be overwritten do exist.
        for (int i = 0; i < 200; ++i) {
            journal.Append(SampleEntry(EntryKind::Read, {{"n", QString(300, QChar('x'))}}));
        }
    }
    // Read after the journal is closed: until a checkpoint, rows may lie in the -wal file, and
    // closing the last connection normally moves them into the main file.
    QByteArray bytes = Bytes(Path());
    ASSERT_GT(bytes.size(), 8 * 4096);
    // Pages 3 to 6 overwritten: the file header stays, the tree under it does not.
    for (int i = 2 * 4096; i < 6 * 4096; ++i) {
        bytes[i] = char(0xa5);
    }
    test::WriteBytes(Path(), bytes);
    try {
        Journal::Open(Path());
        ADD_FAILURE() << "a damaged journal opened";
    } catch (const TextError& e) {
        EXPECT_EQ(e.text().pattern, std::string_view("Журнал %1 недоступен: %2"));
        EXPECT_EQ(e.text().args.at(1), TextArg::Marked("файл повреждён"));
    }
    // A refusal must not repair or rewrite anything: the file still has to hold the overwritten
    // pages.
    EXPECT_EQ(Bytes(Path()), bytes);
}

TEST_F(JournalTest, ReadOnlyFileIsRefusedAndLeftAlone) {
    { Journal::Open(Path()).Append(SampleEntry(EntryKind::Read)); }
    const QByteArray before = Bytes(Path());
    ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup));
    // Permission bits do not stop root, for whom Open would succeed, so the test can only be
    // skipped there.
    if (QFileInfo(Path()).isWritable()) {
        GTEST_SKIP() << "the tests run as a user who may write any file (root)";
    }
    try {
        Journal::Open(Path());
        ADD_FAILURE() << "a read-only journal opened";
    } catch (const TextError& e) {
        EXPECT_EQ(e.text().args.at(1), TextArg::Marked("файл доступен только для чтения"));
    }
    EXPECT_EQ(Bytes(Path()), before);
}

TEST_F(JournalTest, JournalHeldByAnotherProgramIsRefused) {
    { Journal::Open(Path()).Append(SampleEntry(EntryKind::Read)); }
    RawFile holder(Path());
    // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read. The exclusive locking
    // mode shuts out readers too, and it has to be set before the transaction starts.
    holder.Exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    holder.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    holder.Exec(QStringLiteral("SELECT count(*) FROM entries"));
    try {
        Journal::Open(Path(), 200);
        ADD_FAILURE() << "a journal held by another connection opened";
    } catch (const TextError& e) {
        EXPECT_EQ(e.text().args.at(1), TextArg::Marked("файл занят другой программой"));
    }
    holder.Exec(QStringLiteral("COMMIT"));
}

TEST_F(JournalTest, AppendWaitsOutAnotherWriterOrFailsWithoutAnEntry) {
    Journal journal = Journal::Open(Path(), 300);
    journal.Append(SampleEntry(EntryKind::Read));
    {
        RawFile other(Path());
        // Takes the write lock at once without changing anything, so the append below meets a busy
        // file and not a changed one.
        other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            journal.Append(SampleEntry(EntryKind::Clock));
            ADD_FAILURE() << "appended while another writer held the file";
        } catch (const TextError& e) {
            // A failed append has a message of its own, unlike the one for a journal that can't be
            // opened.
            EXPECT_EQ(e.text().pattern, std::string_view("Запись в журнал %1 не удалась: %2"));
            EXPECT_EQ(e.text().args.at(1), TextArg::Marked("файл занят другой программой"));
        }
        other.Exec(QStringLiteral("ROLLBACK"));
    }
    // The failed attempt used up no number: the next entry is 2, not 3. The same Journal object
    // also goes on working after the error.
    EXPECT_EQ(journal.Append(SampleEntry(EntryKind::Clock)), 2);
    EXPECT_EQ(journal.Entries().size(), 2u);
    EXPECT_TRUE(VerifyJournal(Path()).Holds());
}

TEST_F(JournalTest, TwoJournalsOnOneFileKeepOneChain) {
    Journal first = Journal::Open(Path());
    Journal second = Journal::Open(Path());
    for (int i = 0; i < 5; ++i) {
        // The two take turns, so first gets 1, 3, 5, 7, 9 and second gets 2, 4, 6, 8, 10. Each has
        // to find the current last entry in the file: by its second append, first has written only
        // entry 1, but must chain on to entry 2.
        EXPECT_EQ(first.Append(SampleEntry(EntryKind::Read, {{"by", "first"}})), 2 * i + 1);
        EXPECT_EQ(second.Append(SampleEntry(EntryKind::Read, {{"by", "second"}})), 2 * i + 2);
    }
    EXPECT_EQ(first.Entries().size(), 10u);
    const JournalVerdict verdict = VerifyJournal(Path());
    EXPECT_TRUE(verdict.Holds()) << verdict.Text().Compose();
    EXPECT_EQ(verdict.entries, 10);
}

TEST_F(JournalTest, WritersOnTwoThreadsKeepOneChain) {
    { Journal::Open(Path()); }
    // The journal has been created by now, so the threads compete over appends and not over
    // setting up the file.
    constexpr int kEach = 40;
    // Both vectors have their full size before the threads start, and each thread touches only the
    // element at its own index, so no lock is needed.
    std::vector<std::vector<qint64>> got(2);
    std::vector<std::string> errors(2);
    const auto writer = [this, &got, &errors](int who) {
        try {
            // Opened inside the thread, because a Qt SQL connection may be used only from the
            // thread that created it.
            Journal journal = Journal::Open(Path());
            for (int i = 0; i < kEach; ++i) {
                got[who].push_back(
                    journal.Append(SampleEntry(EntryKind::Read, {{"by", QString::number(who)}})));
            }
        } catch (const std::exception& e) {
            // An exception that left the thread function would end the whole program, so its text
            // is kept and compared after the join.
            errors[who] = e.what();
        }
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors, (std::vector<std::string>{"", ""}));
    // A set drops duplicates, so 80 distinct numbers with 1 as the smallest and 80 as the largest
    // mean that none was given twice and none left out. How the two threads interleave is left
    // open.
    std::set<qint64> all(got[0].begin(), got[0].end());
    all.insert(got[1].begin(), got[1].end());
    EXPECT_EQ(all.size(), size_t(2 * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * kEach);
    const JournalVerdict verdict = VerifyJournal(Path());
    EXPECT_TRUE(verdict.Holds()) << verdict.Text().Compose();
    EXPECT_EQ(verdict.entries, 2 * kEach);
}

}  // namespace
}  // namespace deln
