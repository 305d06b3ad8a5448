/*
 * Checks the text form in which journal entries are hashed and stored: how fields are escaped, how
 * content is encoded and decoded, and which bytes go into an entry's hash. Each hash input starts
 * from the previous entry's hash, here the genesis hash, followed by the columns and then the
 * content pairs. The tests rest on one property: two different entries must not produce the same
 * bytes, or one could be exchanged for the other without its hash changing. A worked entry fixes
 * the bytes and the digest exactly.
 */
#include "journal/hash.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "journal_fixture.h"

namespace deln {
namespace {

TEST(JournalHash, EscapingLeavesNoBareSeparator) {
    // The C++ literals double each backslash once more. The text \= has two characters and escapes
    // to four, since the backslash and the equals sign each get their own; leaving the backslash
    // alone would make it look like an escaped equals sign.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"plain 1.05", "plain 1.05"},
        {"a=b", "a\\=b"},
        {"two\nlines", "two\\nlines"},
        {"back\\slash", "back\\\\slash"},
        {"\\n", "\\\\n"},  // a backslash and an n, not a newline
        {"\\=", "\\\\\\="},
        {"не считано", "не считано"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeField(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
    }
}

TEST(JournalHash, ContentComesBackAsWritten) {
    const std::vector<Content> contents = {
        {},
        {{"", ""}},
        {{"register", "20"}, {"value-before", "не считано"}, {"value-sent", "1.05"}},
        {{"a=b", "c\nd"}, {"\\", "\\n"}, {"key", "="}},
        {{"same", "1"}, {"same", "2"}},  // order and repeats kept
    };
    for (const Content& content : contents) {
        const QString text = EncodeContent(content);
        EXPECT_EQ(DecodeContent(text), content) << text.toStdString();
    }
}

TEST(JournalHash, ContentNotWrittenByTheJournalIsRefused) {
    // In turn: two texts without the final newline, a second bare equals sign, a line with none,
    // an unknown escape, and a backslash with nothing after it.
    for (const char* text :
         {"no end", "key=value", "a=b=c\n", "novalue\n", "bad\\escape=1\n", "trailing=\\"}) {
        // Refusal is an empty result and differs from empty content, which the test above decodes
        // successfully.
        EXPECT_FALSE(DecodeContent(QString::fromUtf8(text))) << text;
    }
}

// Entries that a plain "name=value" join would turn into the same bytes.
TEST(JournalHash, DifferentEntriesGiveDifferentBytes) {
    // The sequence number is the same for all variants, so that it cannot be what makes their
    // bytes differ.
    const auto columns = [](const Entry& e) { return ColumnsOf(7, e); };
    const Entry base = test::SampleEntry(EntryKind::Read);
    std::vector<Entry> variants;
    const auto with = [&base, &variants](auto change) {
        Entry e = base;
        change(e);
        variants.push_back(e);
    };
    // Joined without escaping, this entry and the next would both read a=b, newline, c=d. The two
    // after them would both read a=b=c, and the last two content variants would meet in a
    // backslash before a newline.
    with([](Entry& e) { e.content = {{"a", "b\nc=d"}}; });
    with([](Entry& e) { e.content = {{"a", "b"}, {"c", "d"}}; });
    with([](Entry& e) { e.content = {{"a=b", "c"}}; });
    with([](Entry& e) { e.content = {{"a", "b=c"}}; });
    with([](Entry& e) { e.content = {{"a", "b\\"}, {"c", "d"}}; });
    with([](Entry& e) { e.content = {{"a", "b\\\nc=d"}}; });
    with([](Entry& e) { e.user = QStringLiteral("x\nhost=y"); });
    with([](Entry& e) { e.user = QStringLiteral("x"); });
    with([](Entry& e) { e.meterNumber.reset(); });
    // An empty number is not the same as an unknown one: the absent column is hashed as its bare
    // name, the empty one with an equals sign after it.
    with([](Entry& e) { e.meterNumber = QString(); });
    with([](Entry& e) { e.serialNumber.reset(); });
    with([](Entry& e) { e.version.reset(); });
    with([](Entry& e) { e.version = QStringLiteral("\nversion"); });
    with([](Entry& e) { e.kind = EntryKind::Clock; });
    for (size_t i = 0; i < variants.size(); ++i) {
        for (size_t j = i + 1; j < variants.size(); ++j) {
            // Compares the bytes and not the hashes, so that a failure shows the colliding text.
            // Fourteen variants give 91 pairs.
            EXPECT_NE(HashInput(GenesisHash(), columns(variants[i])).toStdString(),
                      HashInput(GenesisHash(), columns(variants[j])).toStdString())
                << "variants " << i << " and " << j;
        }
    }
}

// The definition docs/journal.md gives, byte for byte; the hash is the one Python's hashlib
// gives for these bytes.
TEST(JournalHash, BytesAndHashOfAWorkedEntry) {
    Entry e = test::SampleEntry(
        EntryKind::WriteIntent,
        WriteIntentContent(QStringLiteral("20"), std::nullopt, QStringLiteral("1=05")));
    e.serialNumber.reset();
    const EntryColumns columns = ColumnsOf(1, e);
    // The serial number was reset, so its line is the name alone, without an equals sign. The
    // missing earlier value appears as the words for not read, spelled here as UTF-8 bytes, and
    // the equals sign inside 1=05 is escaped.
    const QByteArray expected(
        "prev_hash=0000000000000000000000000000000000000000000000000000000000000000\n"
        "seq=1\n"
        "kind=write-intent\n"
        "time=2026-12-17T18:02:03.123+03:00\n"
        "user=engineer\n"
        "host=stand-1\n"
        "port=/dev/ttyUSB0\n"
        "meter_number=1\n"
        "serial_number\n"
        "version=2.5\n"
        "content\n"
        "register=20\n"
        "value-before=\xd0\xbd\xd0\xb5 \xd1\x81\xd1\x87\xd0\xb8\xd1\x82\xd0\xb0\xd0\xbd\xd0\xbe\n"
        "value-sent=1\\=05\n");
    // Checked before the hash, so that a failure tells whether the bytes or only the digest
    // changed.
    EXPECT_EQ(HashInput(GenesisHash(), columns), expected);
    EXPECT_EQ(EntryHash(GenesisHash(), columns),
              QStringLiteral("dcef67de796854e9ab8b37d1a517099768af99d132e5a83795a96c8bc79c4ad9"));
}

}  // namespace
}  // namespace deln

namespace deln {
namespace {

// A server's entry: its identity and arrival between the columns and the content, so that
// neither can be changed, nor taken for a content pair, without the hash showing it.
TEST(JournalHash, AServersEntryHashesItsIdentityAndArrival) {
    // The content has a pair named id on purpose, the same name as the identity line.
    const EntryColumns columns = ColumnsOf(3, test::SampleEntry(EntryKind::Read, {{"id", "x"}}));
    const Arrival arrival{QStringLiteral("4b1d"), QStringLiteral("2026-12-18T09:00:00.000+03:00")};
    const QByteArray plain = HashInput(GenesisHash(), columns);
    const QByteArray server = HashInput(GenesisHash(), columns, arrival);
    // The expected bytes are the plain ones with two lines inserted before the content line; the
    // pair id=x stays after it, which keeps the two ids apart.
    EXPECT_EQ(server, plain.left(plain.indexOf("content\n")) +
                          "id=4b1d\ndelivered=2026-12-18T09:00:00.000+03:00\ncontent\nid=x\n");
    // One character changed in the identity, one millisecond in the arrival, and an identity that
    // carries a line break and a forged arrival line, which only escaping tells from the real
    // pair.
    const struct {
        const char* id;
        const char* delivered;
    } others[] = {{"4b1e", "2026-12-18T09:00:00.000+03:00"},
                  {"4b1d", "2026-12-18T09:00:00.001+03:00"},
                  {"4b1d\ndelivered=2026-12-18T09:00:00.000+03:00", ""}};
    for (const auto& other : others) {
        EXPECT_NE(
            EntryHash(GenesisHash(), columns,
                      Arrival{QString::fromUtf8(other.id), QString::fromUtf8(other.delivered)}),
            EntryHash(GenesisHash(), columns, arrival))
            << other.id << " " << other.delivered;
    }
    EXPECT_NE(EntryHash(GenesisHash(), columns), EntryHash(GenesisHash(), columns, arrival));
}

}  // namespace
}  // namespace deln
