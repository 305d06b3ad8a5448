/*
 * Checks that VerifyJournal names the first entry at which the hash chain breaks, and that
 * checking leaves the file alone. The tests write a journal through Journal, change it behind its
 * back with SQL through RawFile or by replacing bytes, and compare the verdict. Journals made the
 * same way are also judged through three outer layers: the command function with its two output
 * streams, a Python script, and the built program run as a process. Writers and raw handles are
 * closed before the check, except in the test that verifies a journal still open.
 */
#include "journal/verify.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>

#include "journal/hash.h"
#include "journal/journal.h"
#include "journal_fixture.h"

namespace deln {
namespace {

using test::Bytes;
using test::RawFile;
using test::SampleEntry;

// Five entries; entry 3 holds the value the cases tamper with.
void WriteFive(const QString& path) {
    Journal journal = Journal::Open(path);
    journal.Append(SampleEntry(EntryKind::Read));
    // Becomes entry 2; the 1.05 in its content is what the cases replace with 1.50.
    journal.Append(SampleEntry(
        EntryKind::WriteIntent,
        WriteIntentContent(QStringLiteral("20"), QStringLiteral("1.00"), QStringLiteral("1.05"))));
    journal.Append(SampleEntry(EntryKind::WriteOutcome, WriteOutcomeContent(2, OutcomeAnswered())));
    // Entry 4 has no serial number, which lets a case tell an absent value from an empty one.
    Entry noSerial = SampleEntry(EntryKind::BusScan);
    noSerial.serialNumber.reset();
    journal.Append(noSerial);
    journal.Append(SampleEntry(EntryKind::Clock));
}

// Inserts a row as the journal would have written it, on `prevHash`, with a hash that fits.
void InsertForged(const RawFile& raw, qint64 seq, const QString& prevHash) {
    const Entry e =
        SampleEntry(EntryKind::WriteIntent,
                    WriteIntentContent(QStringLiteral("9"), std::nullopt, QStringLiteral("1")));
    // Row and hash are built from the same columns, so the forged entry holds by itself; what
    // gives it away is its place in the chain.
    const EntryColumns columns = ColumnsOf(seq, e);
    // The values follow the order of the column names. The three dereferenced ones are optional
    // and must be present in the sample entry.
    raw.Exec(QStringLiteral("INSERT INTO entries (seq, kind, time, user, host, port, meter_number, "
                            "serial_number, version, content, prev_hash, hash) VALUES (?, ?, ?, ?, "
                            "?, ?, ?, ?, ?, ?, ?, ?)"),
             {seq, columns.kind, columns.time, columns.user, columns.host, columns.port,
              *columns.meterNumber, *columns.serialNumber, *columns.version, columns.content,
              prevHash, EntryHash(prevHash, columns)});
}

QString HashOf(const RawFile& raw, qint64 seq) {
    return raw.Value(QStringLiteral("SELECT hash FROM entries WHERE seq = ?"), {seq}).toString();
}

TEST(VerifyJournal, FindsTheFirstEntryThatDoesNotHold) {
    const struct {
        const char* name;
        std::function<void(const RawFile&)> tamper;
        ChainBreak problem;
        qint64 seq;
    } cases[] = {
        {"untouched", [](const RawFile&) {}, ChainBreak::None, 0},
        {"value sent changed",
         [](const RawFile& raw) {
             raw.Exec(QStringLiteral(
                 "UPDATE entries SET content = replace(content, '1.05', '1.50') WHERE seq = 2"));
         },
         ChainBreak::Changed, 2},
        {"user changed",
         [](const RawFile& raw) {
             raw.Exec(QStringLiteral("UPDATE entries SET user = 'someone' WHERE seq = 4"));
         },
         ChainBreak::Changed, 4},
        {"absent serial number made empty",
         [](const RawFile& raw) {
             raw.Exec(QStringLiteral("UPDATE entries SET serial_number = '' WHERE seq = 4"));
         },
         ChainBreak::Changed, 4},
        {"hash edited on its own",
         [](const RawFile& raw) {
             // Entry 5 is the last, so no later prev_hash can reveal the edit; the stored hash
             // itself must be compared with regard to letter case.
             raw.Exec(QStringLiteral("UPDATE entries SET hash = upper(hash) WHERE seq = 5"));
         },
         ChainBreak::Changed, 5},
        {"outcome changed and its hash made anew",
         [](const RawFile& raw) {
             raw.Exec(
                 QStringLiteral("UPDATE entries SET content = 'intent=2\noutcome=Сбой "
                                "связи\n' WHERE seq = 3"));
             // Entry 3 now fits its own hash, but entry 4 still holds the old one in prev_hash.
             // The break shows at that link and is charged to entry 3.
             raw.Rehash(3);
         },
         ChainBreak::Changed, 3},
        {"middle entry deleted",
         [](const RawFile& raw) { raw.Exec(QStringLiteral("DELETE FROM entries WHERE seq = 3")); },
         ChainBreak::Deleted, 3},
        {"first entry deleted",
         [](const RawFile& raw) { raw.Exec(QStringLiteral("DELETE FROM entries WHERE seq = 1")); },
         ChainBreak::Deleted, 1},
        {"two entries deleted, the next one relinked",
         [](const RawFile& raw) {
             // Read before the rows go. Entry 5 then links to entry 2 and fits its hash, which
             // leaves the jump in numbers from 2 to 5 as the sign; the first missing number, 3, is
             // reported.
             const QString hash2 = HashOf(raw, 2);
             raw.Exec(QStringLiteral("DELETE FROM entries WHERE seq IN (3, 4)"));
             raw.Exec(QStringLiteral("UPDATE entries SET prev_hash = ? WHERE seq = 5"), {hash2});
             raw.Rehash(5);
         },
         ChainBreak::Deleted, 3},
        {"extra row under a number already taken",
         [](const RawFile& raw) {
             // The index has to go before a second row numbered 3 can be inserted.
             raw.Exec(QStringLiteral("DROP INDEX entries_seq"));
             InsertForged(raw, 3, HashOf(raw, 2));
         },
         ChainBreak::Inserted, 3},
        {"extra row slipped in, the rest renumbered with their hashes made anew",
         [](const RawFile& raw) {
             const QString hash2 = HashOf(raw, 2);
             // Two steps move 3, 4, 5 to 103, 104, 105 and then to 4, 5, 6. Adding 1 directly
             // could meet a number still taken by the next row while the index is in place.
             raw.Exec(QStringLiteral("UPDATE entries SET seq = seq + 100 WHERE seq >= 3"));
             raw.Exec(QStringLiteral("UPDATE entries SET seq = seq - 99 WHERE seq >= 100"));
             for (qint64 seq = 4; seq <= 6; ++seq) {
                 raw.Rehash(seq);
             }
             InsertForged(raw, 3, hash2);
         },
         // Both the row slipped in and the old entry 3 build on entry 2; the one numbered
         // later is named.
         ChainBreak::Inserted, 4},
        {"extra row at the end, built on an earlier entry",
         [](const RawFile& raw) { InsertForged(raw, 6, HashOf(raw, 3)); }, ChainBreak::Inserted, 6},
        {"extra row at the end, starting a chain of its own",
         [](const RawFile& raw) { InsertForged(raw, 6, GenesisHash()); }, ChainBreak::Inserted, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
        WriteFive(path);
        {
            // The block closes the raw handle before the bytes are taken, so before holds the
            // finished change.
            RawFile raw(path);
            c.tamper(raw);
        }
        const QByteArray before = Bytes(path);
        const JournalVerdict verdict = VerifyJournal(path);
        EXPECT_EQ(verdict.problem, c.problem) << verdict.Text().Compose();
        EXPECT_EQ(verdict.seq, c.seq) << verdict.Text().Compose();
        EXPECT_EQ(Bytes(path), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    }
}

std::string Read(FILE* file) {
    // The writer left the position at the end; rewinding is also what permits reading after
    // writing on the same stream.
    std::rewind(file);
    std::string text;
    char buffer[256];
    // fgets returns pieces of at most 255 characters, so a longer line is joined from several.
    while (std::fgets(buffer, sizeof buffer, file)) {
        text += buffer;
    }
    return text;
}

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the command with temporary files as its two streams and returns what it wrote. The default
// translation hands the text back unchanged, so expected output is the Russian source text. Both
// files are read before fclose, which deletes them.
CommandRun RunCommand(
    const QString& path, const std::function<std::string(std::string_view)>& translate =
                             [](std::string_view text) { return std::string(text); }) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const int code = VerifyJournalCommand(path, out, err, translate);
    CommandRun run{code, Read(out), Read(err)};
    std::fclose(out);
    std::fclose(err);
    return run;
}

TEST(VerifyJournalCommand, SaysWhatItFoundAndExitsAccordingly) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.sqlite"));
    const QString bad = dir.filePath(QStringLiteral("bad.sqlite"));
    const QString text = dir.filePath(QStringLiteral("text.sqlite"));
    const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));
    // A name that must be escaped where the file is opened by URI.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("журнал #1 ?50%")));
    // In a URI # starts the fragment, ? the query and % an escape, so an unescaped name would lead
    // to another file.
    const QString oddName = dir.filePath(QStringLiteral("журнал #1 ?50%/j.sqlite"));
    WriteFive(good);
    WriteFive(oddName);
    WriteFive(bad);
    { RawFile(bad).Exec(QStringLiteral("DELETE FROM entries WHERE seq = 2")); }
    test::WriteBytes(text, "not a journal");

    const struct {
        QString path;
        int code;
        std::string out;
        // A broken chain is a finding and goes to out; a file that cannot be read goes to err. The
        // exit code is 1 for both.
        std::string err;
    } cases[] = {
        {good, 0, "Журнал в порядке: записей 5\n", ""},
        {oddName, 0, "Журнал в порядке: записей 5\n", ""},
        {bad, 1, "Запись 2 удалена: в цепочке пропуск\n", ""},
        {text, 1, "",
         "Журнал " + text.toStdString() + " недоступен: файл не является базой данных SQLite\n"},
        {missing, 1, "", "Журнал " + missing.toStdString() + " недоступен: файла нет\n"},
    };
    for (const auto& c : cases) {
        const CommandRun run = RunCommand(c.path);
        EXPECT_EQ(run.code, c.code) << c.path.toStdString();
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_FALSE(QFile::exists(missing));

    // The texts go through the reader's language.
    const CommandRun english = RunCommand(good, [](std::string_view t) {
        // The translation receives the pattern with %1 still in it; the number is put in
        // afterwards, which is why 5 appears in the English text.
        return t == std::string_view("Журнал в порядке: записей %1")
                   ? std::string("Journal holds: %1 entries")
                   : std::string(t);
    });
    EXPECT_EQ(english.out, "Journal holds: 5 entries\n");
}

TEST(VerifyJournal, UnreadableFilesAreReportedNotCrashedOn) {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("journal.sqlite"));
    WriteFive(journal);
    const QByteArray whole = Bytes(journal);
    // Otherwise left(4096) below would be the whole journal, which holds.
    ASSERT_GT(whole.size(), 4096);

    // An empty file is among these: it must not pass as a journal that holds, even though
    // OpenForReading takes one as empty.
    std::vector<QByteArray> contents = {
        QByteArray(),           QByteArray("SQLite format 3\0", 16),
        whole.left(4096),  // the first page alone
        whole.left(100),   // the header alone
        QByteArray(5000, '\0'),
    };
    for (int seed = 1; seed <= 8; ++seed) {
        // The journal with bytes after its header scrambled.
        QByteArray scrambled = whole;
        // A fixed generator seeded by the case number, wrapping at 32 bits, so a failing case
        // comes out the same on each run.
        quint32 x = quint32(seed) * 2654435761u;
        // Starts after SQLite's 100-byte header. The step uses the x just renewed in the body and
        // so moves on by 1 to 97 bytes.
        for (int i = 100; i < scrambled.size(); i += 1 + int(x % 97)) {
            x = x * 1664525u + 1013904223u;
            scrambled[i] = char(x >> 24);
        }
        contents.push_back(scrambled);
    }
    int n = 0;
    for (const QByteArray& content : contents) {
        const QString path = dir.filePath(QStringLiteral("case-%1.sqlite").arg(++n));
        test::WriteBytes(path, content);
        try {
            const JournalVerdict verdict = VerifyJournal(path);
            // What survives the scrambling may still be read: then it must not hold.
            EXPECT_FALSE(verdict.Holds()) << "case " << n;
        } catch (const TextError& e) {
            EXPECT_EQ(e.text().pattern, std::string_view("Журнал %1 недоступен: %2"))
                << "case " << n;
        }
        EXPECT_EQ(Bytes(path), content) << "case " << n;
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            EXPECT_FALSE(QFile::exists(path + QLatin1String(side))) << "case " << n << side;
        }
    }
}

TEST(VerifyJournal, ReadsWhatAnOpenJournalHasNotCheckpointed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    // Stays open through the check, so the entries may still be in the -wal file beside the
    // database.
    Journal journal = Journal::Open(path);
    journal.Append(SampleEntry(EntryKind::Read));
    journal.Append(SampleEntry(EntryKind::Clock));
    const JournalVerdict verdict = VerifyJournal(path);
    EXPECT_TRUE(verdict.Holds());
    EXPECT_EQ(verdict.entries, 2);
    // The program goes on writing after a check.
    EXPECT_EQ(journal.Append(SampleEntry(EntryKind::Read)), 3);
}

// The script docs/journal.md gives, run on journals the program wrote: it agrees with the
// verifier, so the definition in the document is the one the code follows.
TEST(PythonVerifier, AgreesWithTheDocumentedDefinition) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        GTEST_SKIP() << "no python3";
    }
    const QByteArray script = Bytes(QStringLiteral(DELN_PYTHON_VERIFIER));
    // An empty text is contained in everything, so the next check would pass without a script.
    ASSERT_FALSE(script.isEmpty());
    EXPECT_TRUE(Bytes(QStringLiteral(DELN_JOURNAL_DOC)).contains(script))
        << "docs/journal.md does not hold scripts/verify-journal.py as it is";

    const struct {
        const char* name;
        const char* tamper;
        int code;
        const char* out;
    } cases[] = {
        {"untouched", nullptr, 0, "ok: 6 entries\n"},
        {"changed", "UPDATE entries SET content = replace(content, '1.05', '1.50') WHERE seq = 2",
         1, "entry 2 changed\n"},
        {"deleted", "DELETE FROM entries WHERE seq = 3", 1, "entry 3 deleted\n"},
        {"escaped text changed", "UPDATE entries SET user = 'a=b' WHERE seq = 5", 1,
         "entry 5 changed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
        WriteFive(path);
        {
            // Odd texts in every escaped field, so the script's escaping is tried too.
            Journal journal = Journal::Open(path);
            // Appended to the reopened file as entry 6, hence 6 entries in the untouched case.
            journal.Append(
                SampleEntry(EntryKind::Calibration, {{"a=b", "line\none\\two"}, {"", "=\\="}}));
        }
        if (c.tamper) {
            // The temporary RawFile is gone at the end of this statement, before the script opens
            // the file.
            RawFile(path).Exec(QString::fromUtf8(c.tamper));
        }
        QProcess run;
        run.start(python, {QStringLiteral(DELN_PYTHON_VERIFIER), path});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), c.code) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.readAllStandardOutput().toStdString(), c.out);
    }
}

// deln-setup --verify-journal [FILE]: without a display, without the window.
TEST(VerifyJournalProgram, ChecksTheNamedOrTheDefaultFile) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString defaultFile = data + QStringLiteral("/deln-setup/journal.sqlite");
    const QString bad = dir.filePath(QStringLiteral("bad.sqlite"));
    // The folders are not made here, so the test relies on Journal::Open to make them.
    WriteFive(defaultFile);
    WriteFive(bad);
    RawFile(bad).Exec(QStringLiteral("DELETE FROM entries WHERE seq = 4"));

    const struct {
        QStringList args;
        int code;
        const char* out;
    } cases[] = {
        {{"--verify-journal"}, 0, "Журнал в порядке: записей 5\n"},
        {{"--verify-journal", "--lang", "en"}, 0, "The journal holds: 5 entries\n"},
        {{"--verify-journal", bad}, 1, "Запись 4 удалена: в цепочке пропуск\n"},
        {{"--lang", "en", "--verify-journal=" + bad},
         1,
         "Entry 4 was deleted: the chain has a gap\n"},
        {{"--verify-journal", dir.filePath(QStringLiteral("none.sqlite")), "--lang", "ru"}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the default path at the temporary folder, away from the journal of whoever runs
        // the test.
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));  // without --lang
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(DELN_SETUP_PATH), c.args);
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), c.code);
        EXPECT_EQ(run.readAllStandardOutput().toStdString(), c.out);
        const std::string err = run.readAllStandardError().toStdString();
        // err must be empty on success or when a verdict went to out. The missing file has code 1
        // and no output, so there a message is required; the deleted entry has code 1 with output,
        // so err stays empty.
        EXPECT_EQ(err.empty(), c.code == 0 || *c.out != '\0') << err;
    }
}

TEST(VerifyJournal, DefaultFileIsInTheProgramsDataFolder) {
    // Just the end is compared, as the folder before it depends on the environment.
    EXPECT_TRUE(DefaultJournalPath().endsWith(QStringLiteral("/deln-setup/journal.sqlite")))
        << DefaultJournalPath().toStdString();
}

}  // namespace
}  // namespace deln
