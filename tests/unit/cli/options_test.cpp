// deln-cli's command line: the subcommands with their options, the meter number lists, and each
// bad line refused with its message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace deln::cli {
namespace {

// Splits a line at spaces the way a shell would, but without quoting, so an argument that contains
// a space cannot be written in these tests. Runs of spaces give no empty words, and an empty line
// gives an empty list, which is the case of a missing command.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < line.size()) {
        // Without a further space find returns npos; taking the line's size instead lets the last
        // word be cut like the others and then ends the loop.
        const std::size_t space = std::min(line.find(' ', start), line.size());
        if (space > start) {
            words.push_back(line.substr(start, space - start));
        }
        start = space + 1;
    }
    return words;
}

// The list has no program name in front: its first word is already the subcommand or a global
// option such as --help.
Options Parse(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    return ParseArguments(words);
}

// `parse` refuses `input` with `message`.
template <typename Parse>
void ExpectRefused(const Parse& parse, const char* input, const std::string& message) {
    // Input that is accepted is reported without ending the test, so the remaining cases still
    // run. Only UsageError counts as a refusal; an exception of another type passes through and
    // fails the test.
    try {
        parse(input);
        ADD_FAILURE() << "taken: " << input;
    } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()), message) << input;
    }
}

TEST(ParseNumberList, ListsAndRanges) {
    struct Case {
        const char* text;
        std::vector<int> numbers;
    };
    // Ranges include both ends, so 12-20 adds nine numbers and 5-5 adds one. In 1-3,2,9 the second
    // 2 is dropped because the range already gave it. Nothing is sorted.
    const Case cases[] = {
        {"7", {7}},
        {"3,7,12-20", {3, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"1-3,2,9", {1, 2, 3, 9}},  // each once, where first given
        {"12,3", {12, 3}},          // the order given
        {"255", {255}},
        {"5-5", {5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumberList(c.text), c.numbers) << c.text;
    }
}

TEST(ParseNumberList, RefusesWhatIsNoMeterNumber) {
    struct Case {
        const char* text;
        std::string message;
    };
    // The message quotes the faulty element, not the whole list: 1-300 names 300, and a doubled or
    // trailing comma names an empty element. A leading hyphen does not start a range, so -3 is
    // quoted whole. A reversed range is refused, not counted downwards.
    const Case cases[] = {
        {"", "«» не является номером прибора от 1 до 255"},
        {"0", "«0» не является номером прибора от 1 до 255"},
        {"256", "«256» не является номером прибора от 1 до 255"},
        {"3,,7", "«» не является номером прибора от 1 до 255"},
        {"3,", "«» не является номером прибора от 1 до 255"},
        {"-3", "«-3» не является номером прибора от 1 до 255"},
        {"7a", "«7a» не является номером прибора от 1 до 255"},
        {"1-300", "«300» не является номером прибора от 1 до 255"},
        {"20-12", "Диапазон «20-12»: начало больше конца"},
    };
    for (const Case& c : cases) {
        ExpectRefused([](const char* text) { return ParseNumberList(text); }, c.text, c.message);
    }
}

TEST(ParseArguments, EachSubcommandWithItsOptions) {
    // A value may follow as the next word or after an equals sign; the line mixes both forms on
    // purpose.
    const Options scan = Parse("scan --port /dev/ttyUSB0 --baud 9600 --from 3 --to=20 --json");
    EXPECT_EQ(scan.command, Command::Scan);
    EXPECT_EQ(scan.port, "/dev/ttyUSB0");
    EXPECT_EQ(scan.baud, 9600);
    EXPECT_EQ(scan.from, 3);
    EXPECT_EQ(scan.to, 20);
    EXPECT_TRUE(scan.json);

    // With the port alone, the scan falls back to 4800 baud and the numbers 1 to 100.
    const Options defaults = Parse("scan --port ttyS0");
    EXPECT_EQ(defaults.baud, 4800);
    EXPECT_EQ(defaults.from, 1);
    EXPECT_EQ(defaults.to, 100);
    EXPECT_FALSE(defaults.json);

    const Options read =
        Parse("read --port P --number 7 --trace t.txt --journal j.sqlite --lang en");
    EXPECT_EQ(read.command, Command::Read);
    EXPECT_EQ(read.number, 7);
    EXPECT_EQ(read.trace, "t.txt");
    EXPECT_EQ(read.journal, "j.sqlite");
    EXPECT_EQ(read.lang, "en");

    // The file is a bare word, not an option, and here it comes after the options.
    const Options save = Parse("save --port P --number 12 meter.json");
    EXPECT_EQ(save.command, Command::Save);
    EXPECT_EQ(save.file, "meter.json");

    // --dry-run lifts the need for --port; the same kind of line without it is refused in the next
    // test.
    const Options write = Parse("write --number 3 --config a.json --dry-run");
    EXPECT_EQ(write.command, Command::Write);
    EXPECT_TRUE(write.dryRun);
    EXPECT_EQ(write.config, "a.json");
    EXPECT_TRUE(write.port.empty());  // a dry run opens no port

    const Options clone = Parse("clone --port P --config a.json --numbers 3,7,12-14");
    EXPECT_EQ(clone.command, Command::Clone);
    // The option takes the same list syntax as ParseNumberList, with the range already expanded.
    EXPECT_EQ(clone.numbers, (std::vector<int>{3, 7, 12, 13, 14}));

    EXPECT_EQ(Parse("clock --port P --number 255").command, Command::Clock);
    EXPECT_EQ(Parse("--help").command, Command::Help);
    // Help wins over the check for required options: this line lacks --number and would be refused
    // otherwise.
    EXPECT_EQ(Parse("read --port P --help").command, Command::Help);
    EXPECT_EQ(Parse("--version").command, Command::Version);
}

TEST(ParseArguments, RefusesABadLineWithItsMessage) {
    struct Case {
        const char* line;
        std::string message;
    };
    // Options are checked against the subcommand, so --number is unknown to scan and --numbers to
    // read, although other commands take them. --dry-run is a plain flag, so --dry-run=yes is
    // reported whole as an unknown option. The upper scan bound has a message of its own, with
    // straight quotes and a range from 0, unlike the one for --number.
    const Case cases[] = {
        {"", "Не указана команда: scan, read, save, write, clock или clone"},
        {"erase --port P", "Неизвестная команда «erase»"},
        {"read --number 7", "Команде read нужен параметр --port"},
        {"write --number 7 --config a.json", "Команде write нужен параметр --port"},
        {"read --port P", "Команде read нужен параметр --number"},
        {"read --port P --number 0", "«0» не является номером прибора от 1 до 255"},
        {"read --port P --number 256", "«256» не является номером прибора от 1 до 255"},
        {"read --port P --number x", "«x» не является номером прибора от 1 до 255"},
        {"read --port P --number", "Параметру --number нужно значение"},
        {"read --port P --number 7 --numbers 3", "Команда read не знает параметра «--numbers»"},
        {"scan --port P --number 7", "Команда scan не знает параметра «--number»"},
        {"scan --port P --dry-run", "Команда scan не знает параметра «--dry-run»"},
        {"write --port P --number 7 --dry-run=yes --config a",
         "Команда write не знает параметра «--dry-run=yes»"},
        {"write --port P --number 7", "Команде write нужен параметр --config"},
        {"clone --port P --config a.json", "Команде clone нужен параметр --numbers"},
        {"clone --port P --config a.json --numbers 3,0",
         "«0» не является номером прибора от 1 до 255"},
        {"save --port P --number 7", "Команде save нужен параметр FILE"},
        {"save --port P --number 7 a.json b.json", "Лишний аргумент «b.json»"},
        {"read --port P --number 7 extra", "Лишний аргумент «extra»"},
        {"scan --port P --baud fast", "«fast» не является скоростью линии в бодах"},
        {"scan --port P --baud 0", "«0» не является скоростью линии в бодах"},
        {"scan --port P --from 30 --to 20", "Номера поиска с 30 по 20: начало больше конца"},
        {"scan --port P --to 256", "\"256\" не является номером прибора от 0 до 255"},
        {"read --port P --number 7 --lang de", "Параметр --lang принимает ru или en, а не «de»"},
    };
    for (const Case& c : cases) {
        ExpectRefused([](const char* line) { return Parse(line); }, c.line, c.message);
    }
}

}  // namespace
}  // namespace deln::cli
