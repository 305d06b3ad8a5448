/*
 * Feeds ParameterHistory small hand-built journals and compares the rows it returns with a fixed
 * table. The helpers build StoredEntry values for reads, write intents and outcomes, and Cases()
 * pairs each list of entries with its expected rows. One test passes the entries in ascending
 * order, the other passes them reversed and then rotated. An outcome names its intent by seq
 * inside its content, so the numbers given to the helpers must agree within a case.
 */
#include "journal/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "journal/captions.h"

namespace deln {

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// HistoryRow and outside the unnamed one.
inline void PrintTo(const HistoryRow& r, std::ostream* os) {
    *os << "{" << r.time.toStdString() << ", " << r.parameter.toStdString() << ", "
        << r.value.toStdString() << ", " << r.how.toStdString() << ", " << r.seq << "}";
}

namespace {

StoredEntry At(qint64 seq, EntryKind kind, Content content) {
    StoredEntry s;
    s.seq = seq;
    s.entry.kind = kind;
    // seq doubles as the seconds, padded to two digits: seq 3 gives 10:00:03.000. A seq above 59
    // would not make a valid time.
    s.entry.time =
        QStringLiteral("2026-12-17T10:00:%1.000+03:00").arg(seq, 2, 10, QLatin1Char('0'));
    s.entry.meterNumber = QStringLiteral("1");
    s.entry.serialNumber = QStringLiteral("4711");
    s.entry.content = std::move(content);
    return s;
}

StoredEntry Read(qint64 seq, Content values) {
    return At(seq, EntryKind::Read, std::move(values));
}

// parameters and sent are lists joined with "; " and paired by position: "A; B; N" with "0,7; 2;
// 0,3" sends 0,7 to A, 2 to B and 0,3 to N.
StoredEntry Intent(qint64 seq, const char* parameters, const char* sent) {
    return At(seq, EntryKind::WriteIntent,
              {{"register", "50"},
               {"parameter", parameters},
               {"value-before", "не считано"},
               {"value-sent", sent},
               {"origin", "введено"}});
}

StoredEntry Outcome(qint64 seq, qint64 intent, const QString& outcome) {
    return At(seq, EntryKind::WriteOutcome, WriteOutcomeContent(intent, outcome));
}

// An outcome as written since outcomes carry the echo's value.
StoredEntry Echo(qint64 seq, qint64 intent, const char* after, const char* sent) {
    const QString a = QString::fromUtf8(after);
    // The whole lists are compared as text, so one differing value makes the outcome
    // OutcomeDiffers. The echoed list is stored in either case.
    const QString outcome = a == QString::fromUtf8(sent)
                                ? OutcomeAnswered()
                                : OutcomeDiffers(a, QString::fromUtf8(sent));
    return At(seq, EntryKind::WriteOutcome, AnsweredOutcomeContent(intent, outcome, a));
}

// The two numbers differ for a write, whose row bears the time of its outcome but the seq of its
// intent: intent 2 answered by outcome 3 is Row(3, ..., kHowWritten, 2). For a read they are
// equal.
HistoryRow Row(qint64 timeSeq, const char* name, const char* value, std::string_view how,
               qint64 seq) {
    return {At(timeSeq, EntryKind::Read, {}).entry.time, QString::fromUtf8(name),
            QString::fromUtf8(value), QString::fromUtf8(how.data(), how.size()), seq};
}

// expected is compared element by element, so its order counts as well as its rows.
struct HistoryCase {
    const char* name;
    std::vector<StoredEntry> entries;
    std::vector<HistoryRow> expected;
};

// What decides a row is the last known value of the parameter. In the echo case A is known as 0,5
// and the echo carries 0,5, so the 0,7 that was sent gives no row, while N goes from 0,25 to 0,3
// and gives one.
std::vector<HistoryCase> Cases() {
    return {
        {"first read gives every parameter found; unread, composition and clock give none",
         {Read(1, {{"Диаметр", "150"},
                   {"A", "0,5"},
                   {"B", "не считано"},
                   {"Метан", "98,2"},
                   {"Часы прибора", "17.12.26 10:00:00"}})},
         {Row(1, "Диаметр", "150", kHowRead, 1), Row(1, "A", "0,5", kHowRead, 1)}},
        {"a read that finds the known value gives no row, another value gives one",
         {Read(1, {{"A", "0,5"}, {"B", "2"}}), Read(2, {{"A", "0,5"}, {"B", "2"}}),
          Read(3, {{"A", "0,6"}, {"B", "2"}})},
         {Row(1, "A", "0,5", kHowRead, 1), Row(1, "B", "2", kHowRead, 1),
          Row(3, "A", "0,6", kHowRead, 3)}},
        {"an unread value keeps the last known one",
         {Read(1, {{"A", "0,5"}}), Read(2, {{"A", "не считано"}}), Read(3, {{"A", "0,5"}})},
         {Row(1, "A", "0,5", kHowRead, 1)}},
        {"an answered write gives a row per parameter it changed, at its outcome",
         {Read(1, {{"A", "0,5"}, {"B", "2"}, {"N", "0,25"}}), Intent(2, "A; B; N", "0,7; 2; 0,3"),
          Outcome(3, 2, OutcomeAnswered()), Read(4, {{"A", "0,7"}, {"B", "2"}, {"N", "0,3"}})},
         {Row(1, "A", "0,5", kHowRead, 1), Row(1, "B", "2", kHowRead, 1),
          Row(1, "N", "0,25", kHowRead, 1), Row(3, "A", "0,7", kHowWritten, 2),
          Row(3, "N", "0,3", kHowWritten, 2)}},
        {"a write refused, failed or without outcome gives no row",
         {Read(1, {{"Плотность", "1,25"}}), Intent(2, "Плотность", "1,3"),
          Outcome(3, 2, OutcomeCheckRefused("вне диапазона")), Intent(4, "Плотность", "1,4"),
          Outcome(5, 4, OutcomeLinkFailed()), Intent(6, "Плотность", "1,5"),
          Read(7, {{"Плотность", "1,25"}})},
         {Row(1, "Плотность", "1,25", kHowRead, 1)}},
        {"a read after a write that finds another value gives a row",
         {Intent(1, "Коеф скорости", "0,9712"), Outcome(2, 1, OutcomeAnswered()),
          Read(3, {{"Коеф скорости", "1"}})},
         {Row(2, "Коеф скорости", "0,9712", kHowWritten, 1),
          Row(3, "Коеф скорости", "1", kHowRead, 3)}},
        {"an echo gives the values it carried, not those sent",
         {Read(1, {{"A", "0,5"}, {"B", "2"}, {"N", "0,25"}}), Intent(2, "A; B; N", "0,7; 2; 0,3"),
          Echo(3, 2, "0,5; 2; 0,3", "0,7; 2; 0,3")},
         {Row(1, "A", "0,5", kHowRead, 1), Row(1, "B", "2", kHowRead, 1),
          Row(1, "N", "0,25", kHowRead, 1), Row(3, "N", "0,3", kHowWritten, 2)}},
        {"a write the meter did not answer gives no row, whatever a read finds later",
         {Read(1, {{"Диаметр", "1000"}}), Intent(2, "Диаметр", "1234"),
          Outcome(3, 2, OutcomeNoAnswer()), Read(4, {{"Диаметр", "1000"}})},
         {Row(1, "Диаметр", "1000", kHowRead, 1)}},
        {"a clock step's outcome gives no row",
         {At(1, EntryKind::Clock, {{"meter-time", "не считано"}, {"pc-time", "17.12.26 10:00:01"}}),
          Outcome(2, 1, OutcomeAnswered())},
         {}},
    };
}

TEST(JournalHistory, OneRowPerChangeOldestFirst) {
    for (const HistoryCase& c : Cases()) {
        EXPECT_EQ(ParameterHistory(c.entries), c.expected) << c.name;
    }
}

TEST(JournalHistory, EntriesInAnyOrder) {
    // Taken by value, because the entries are reordered in place.
    for (HistoryCase c : Cases()) {
        std::reverse(c.entries.begin(), c.entries.end());
        EXPECT_EQ(ParameterHistory(c.entries), c.expected) << c.name;
        // Works on the reversed list: 4 3 2 1 becomes 2 1 4 3, neither ascending nor descending.
        // Two entries return to ascending order, and a single one stays as it is.
        std::rotate(c.entries.begin(), c.entries.begin() + c.entries.size() / 2, c.entries.end());
        EXPECT_EQ(ParameterHistory(c.entries), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace deln
