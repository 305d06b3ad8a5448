/*
 * Checks the CSV export of the journal at three levels: a single line made from a stored entry,
 * the whole text written to a device, and a file on disk. The line tests build entries in memory
 * and fix the column order and quoting. The others use a fixture that fills a journal with six
 * entries whose numbers refer to one another, because the last column tells what became of a write
 * and has to be found in a later entry. The tests then reopen that journal for reading.
 */
#include "journal/csv_export.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "journal/journal.h"
#include "journal_fixture.h"
#include "link/text.h"

namespace deln {
namespace {

using test::SampleEntry;

TEST(JournalCsv, FieldsQuotedWhereTheyNeedIt) {
    // A semicolon, a quote or a line break puts the whole field in quotes, and quotes inside it
    // are doubled. Colons, blanks and the bar between pairs do not, as the plain case shows.
    const struct {
        const char* name;
        Content content;
        const char* expectedContent;
    } cases[] = {
        {"plain", {{"from", "1"}, {"to", "10"}}, "from: 1 | to: 10"},
        {"separator",
         {{"found", "3 (4711, 3.2); 7 (4712, 3.2)"}},
         "\"found: 3 (4711, 3.2); 7 (4712, 3.2)\""},
        {"quote", {{"file", "/tmp/a \"b\".json"}}, "\"file: /tmp/a \"\"b\"\".json\""},
        {"line break", {{"Точка 1", "эталон\nприбор"}}, "\"Точка 1: эталон\nприбор\""},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        StoredEntry stored;
        stored.seq = 12;
        stored.entry = SampleEntry(EntryKind::BusScan, c.content);
        // Ends in a semicolon because the outcome, the last column, is empty here. With no content
        // either, the line ends in two.
        const QString expected =
            QStringLiteral(
                "12;Поиск приборов;2026-12-17T18:02:03.123+03:00;engineer;stand-1;"
                "/dev/ttyUSB0;1;1234;2.5;") +
            QString::fromUtf8(c.expectedContent) + QStringLiteral(";");
        EXPECT_EQ(JournalCsvLine(stored, {}), expected) << c.name;
    }
}

TEST(JournalCsv, UnknownMeterColumnsAreEmptyAndTextsTranslated) {
    StoredEntry stored;
    stored.seq = 3;
    stored.entry = SampleEntry(EntryKind::WriteIntent, WriteIntentContent("50", {}, "1,5"));
    // An unknown number or version must leave its column empty but in place, so that the later
    // columns do not shift.
    stored.entry.serialNumber.reset();
    stored.entry.version.reset();
    // Upper case makes visible which columns pass through the translator: the kind, the content
    // and the outcome do, while the user, host and port stay in lower case.
    const JournalTranslator upper = [](const QString& text) { return text.toUpper(); };
    EXPECT_EQ(JournalCsvLine(stored, OutcomeUnknown(), upper),
              QStringLiteral("3;ЗАПИСЬ: НАМЕРЕНИЕ;2026-12-17T18:02:03.123+03:00;engineer;stand-1;"
                             "/dev/ttyUSB0;1;;;REGISTER: 50 | VALUE-BEFORE: НЕ СЧИТАНО | "
                             "VALUE-SENT: 1,5;ИСХОД НЕИЗВЕСТЕН"));
}

class JournalCsvExport : public ::testing::Test {
  protected:
    // The numbers in the comments are the entries' sequence numbers, given in order of appending.
    // The outcomes and the expected tables refer to them, so an entry added in between shifts them
    // all. The journal is local to this method and gone before a test opens the file for reading.
    void SetUp() override {
        Journal journal = Journal::Open(Path());
        journal.Append(SampleEntry(EntryKind::Read));  // 1
        journal.Append(
            SampleEntry(EntryKind::WriteIntent, WriteIntentContent("50", QString("1"), "2")));  // 2
        journal.Append(
            SampleEntry(EntryKind::WriteOutcome, WriteOutcomeContent(2, OutcomeAnswered())));  // 3
        // Also gets an outcome, from entry 6, although it is of another kind than the write
        // intents.
        journal.Append(SampleEntry(EntryKind::Clock, {{"meter-time", "не считано"},
                                                      {"pc-time", "17.12.26 18:02:03"}}));  // 4
        // Has no outcome entry on purpose, so its column must say that the outcome is unknown.
        journal.Append(
            SampleEntry(EntryKind::WriteIntent, WriteIntentContent("50", QString("2"), "3")));  // 5
        journal.Append(SampleEntry(EntryKind::WriteOutcome,
                                   WriteOutcomeContent(4, OutcomeLinkFailed())));  // 6
    }

    QString Path() const { return dir_.filePath(QStringLiteral("journal.sqlite")); }

    // seq -> outcome column, from the CSV of `filter`.
    std::map<QString, QString> Outcomes(const EntryFilter& filter) const {
        const Journal journal = Journal::OpenForReading(Path());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteJournalCsv(journal, filter, buffer, QStringLiteral("out.csv"));
        // Every line, the last included, ends in CR LF, so the split leaves one empty piece at the
        // end: six entries give eight pieces, heading and empty end included.
        const QStringList lines = QString::fromUtf8(buffer.data()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.front(), JournalCsvHeading());
        EXPECT_EQ(lines.back(), QString());
        std::map<QString, QString> out;
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            // A plain split is enough because no content in this fixture holds a semicolon; a
            // quoted field with one would be cut apart.
            const QStringList fields = lines[i].split(QLatin1Char(';'));
            out[fields.front()] = fields.back();
        }
        return out;
    }

    QTemporaryDir dir_;
};

TEST_F(JournalCsvExport, OutcomeOfEachIntentWhetherTheFilterHoldsItOrNot) {
    const std::map<QString, QString> expected = {{"1", ""},
                                                 {"2", OutcomeAnswered()},
                                                 {"3", ""},
                                                 {"4", OutcomeLinkFailed()},
                                                 {"5", OutcomeUnknown()},
                                                 {"6", ""}};
    EntryFilter all;
    // With a limit of 0 all six entries are expected back.
    all.limit = 0;
    EXPECT_EQ(Outcomes(all), expected);

    EntryFilter intents;
    // Leaves out entry 3, which holds the answer to entry 2. The outcome must still be found, so
    // it cannot be taken from the filtered entries alone.
    intents.kind = EntryKind::WriteIntent;
    EXPECT_EQ(Outcomes(intents),
              (std::map<QString, QString>{{"2", OutcomeAnswered()}, {"5", OutcomeUnknown()}}));
}

TEST_F(JournalCsvExport, WritesTheFileAndNamesItWhenItCannot) {
    const Journal journal = Journal::OpenForReading(Path());
    EntryFilter all;
    all.limit = 0;
    const QString good = dir_.filePath(QStringLiteral("journal.csv"));
    EXPECT_EQ(ExportJournalCsv(journal, all, good), 6);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Seven line ends for six entries, as the heading has one too, while the returned count covers
    // the entries only.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("\r\n")), 7);

    const QString bad = dir_.filePath(QStringLiteral("no-such-folder/journal.csv"));
    try {
        ExportJournalCsv(journal, all, bad);
        ADD_FAILURE() << "exported to a missing folder";
    } catch (const TextError& e) {
        // The pattern and its arguments are checked apart, before they are put together into one
        // message.
        EXPECT_EQ(e.text().pattern, "Журнал не выгружен в %1: %2");
        ASSERT_FALSE(e.text().args.empty());
        EXPECT_EQ(e.text().args[0].value, bad.toStdString());
    }
}

}  // namespace
}  // namespace deln
