/*
 * Checks that a journal opened with OpenForReading gives back what was written and leaves the file
 * and its folder as they were. The fixture offers a path in a fresh temporary folder. Tests fill
 * it through a writing Journal that is closed again, put chosen bytes there, or leave it missing,
 * and then read. Expected numbers come from the order of the sample's entries, counted from 1.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "journal/journal.h"
#include "journal_fixture.h"
#include "link/text.h"

namespace deln {
namespace {

using test::Bytes;
using test::SampleEntry;
using test::WriteBytes;

class JournalReading : public ::testing::Test {
  protected:
    QString Path() const { return dir_.filePath(QStringLiteral("journal.sqlite")); }

    // Entries of two meters and several kinds, written and closed.
    void WriteSample() {
        Journal journal = Journal::Open(Path());
        std::vector<Entry> entries;
        for (int i = 0; i < 6; ++i) {
            // Numbers are i + 1, so 2, 4 and 6 are Read entries; 1 to 3 carry serial number 4711
            // and 4 to 6 carry 4712. The filters below rely on this.
            Entry e = SampleEntry(i % 2 ? EntryKind::Read : EntryKind::WriteIntent);
            e.serialNumber = i < 3 ? QStringLiteral("4711") : QStringLiteral("4712");
            entries.push_back(e);
        }
        journal.AppendAll(entries);
    }

    QTemporaryDir dir_;
};

TEST_F(JournalReading, MissingFileIsAnEmptyJournalAndStaysMissing) {
    {
        // The inner block closes the journal first, so a file made on opening or closing would
        // show in the listing.
        const Journal journal = Journal::OpenForReading(Path());
        EXPECT_TRUE(journal.Entries().empty());
        EXPECT_FALSE(journal.EntryAt(1));
        EXPECT_EQ(journal.OutcomeOf(1), OutcomeUnknown());
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(JournalReading, EmptyFileIsAnEmptyJournal) {
    WriteBytes(Path(), {});
    const Journal journal = Journal::OpenForReading(Path());
    EXPECT_TRUE(journal.Entries().empty());
    EXPECT_EQ(QFileInfo(Path()).size(), 0);
}

TEST_F(JournalReading, ReadsWithoutChangingOrAddingFiles) {
    WriteSample();
    const QByteArray before = Bytes(Path());
    const QStringList files = QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    {
        const Journal journal = Journal::OpenForReading(Path());
        EXPECT_EQ(journal.Entries().size(), 6u);
    }
    EXPECT_EQ(Bytes(Path()), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), files);
}

TEST_F(JournalReading, RefusesWhatIsNotAJournal) {
    const struct {
        const char* name;
        // QByteArray, since the second case holds a zero byte: the explicit size 16 keeps it as
        // the last byte of the SQLite header string.
        QByteArray bytes;
    } cases[] = {
        {"text file", "just some text, not a database at all"},
        {"SQLite header, then garbage", QByteArray("SQLite format 3\0", 16) + QByteArray(200, 'x')},
    };
    for (const auto& c : cases) {
        WriteBytes(Path(), c.bytes);
        try {
            Journal::OpenForReading(Path());
            ADD_FAILURE() << c.name << ": opened";
        } catch (const TextError& e) {
            EXPECT_EQ(e.text().pattern, "Журнал %1 недоступен: %2") << c.name;
            // Fatal, because args[0] is read next.
            ASSERT_FALSE(e.text().args.empty()) << c.name;
            EXPECT_EQ(e.text().args[0].value, Path().toStdString()) << c.name;
        }
        EXPECT_EQ(Bytes(Path()), c.bytes) << c.name;
    }
}

TEST_F(JournalReading, ForEachVisitsWhatEntriesReturns) {
    WriteSample();
    const Journal journal = Journal::OpenForReading(Path());
    EntryFilter bySerial;
    bySerial.serialNumber = QStringLiteral("4711");
    EntryFilter byKind;
    byKind.kind = EntryKind::Read;
    // Three Read entries match, so a limit of 2 does cut the result.
    byKind.limit = 2;
    EntryFilter all;
    // A limit of 0 must not mean an empty result: the check on visited below would fail.
    all.limit = 0;
    for (const EntryFilter& filter : {bySerial, byKind, all}) {
        std::vector<qint64> visited;
        journal.ForEach(filter, [&](const StoredEntry& s) { visited.push_back(s.seq); });
        std::vector<qint64> expected;
        for (const StoredEntry& s : journal.Entries(filter)) {
            expected.push_back(s.seq);
        }
        EXPECT_EQ(visited, expected);
        EXPECT_FALSE(visited.empty());
    }
}

TEST_F(JournalReading, OldestFirstWhenAsked) {
    WriteSample();
    const Journal journal = Journal::OpenForReading(Path());
    EntryFilter filter;
    filter.serialNumber = QStringLiteral("4712");
    filter.oldestFirst = true;
    std::vector<qint64> visited;
    journal.ForEach(filter, [&](const StoredEntry& s) { visited.push_back(s.seq); });
    EXPECT_EQ(visited, (std::vector<qint64>{4, 5, 6}));
    // With oldest first the limit keeps the low numbers: 4 and 5 of 4, 5, 6.
    filter.limit = 2;
    std::vector<qint64> first;
    for (const StoredEntry& s : journal.Entries(filter)) {
        first.push_back(s.seq);
    }
    EXPECT_EQ(first, (std::vector<qint64>{4, 5}));
}

}  // namespace
}  // namespace deln
