/*
 * Turns the words of the command line into an Options, or throws UsageError at the first thing
 * that does not hold. ParseArguments settles help and version, finds the subcommand and then runs
 * three steps in order. SortArguments splits the words and refuses unknown options, ApplyOptions
 * converts the values, and RequireOptions looks for what is missing. The values wait in a map
 * between the steps, so a wrong value is reported in the order of the handler tables and not in
 * the order typed.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "link/errors.h"

namespace deln::cli {

namespace {

struct CommandInfo {
    Command command;
    std::string_view name;
};

// Searched by name in FindCommand and by command in CommandName. A new subcommand also needs an
// entry in Specific and a case in RunCommand.
constexpr CommandInfo kCommands[] = {
    {Command::Scan, "scan"},   {Command::Read, "read"},   {Command::Save, "save"},
    {Command::Write, "write"}, {Command::Clock, "clock"}, {Command::Clone, "clone"},
};

// Options every subcommand takes.
constexpr std::string_view kCommon[] = {"--port", "--trace", "--journal", "--json", "--lang"};

// The options of each subcommand beyond the common ones.
const std::map<Command, std::vector<std::string_view>>& Specific() {
    static const std::map<Command, std::vector<std::string_view>> specific = {
        {Command::Scan, {"--baud", "--from", "--to"}},
        {Command::Read, {"--baud", "--number"}},
        {Command::Save, {"--baud", "--number"}},
        {Command::Write, {"--baud", "--number", "--config", "--dry-run"}},
        {Command::Clock, {"--baud", "--number"}},
        {Command::Clone, {"--baud", "--config", "--numbers"}},
    };
    return specific;
}

bool Takes(Command command, std::string_view option) {
    // at throws for a command without an entry. Help and Version have none, but ParseArguments
    // returns for them before any option is checked.
    const auto& own = Specific().at(command);
    return std::find(std::begin(kCommon), std::end(kCommon), option) != std::end(kCommon) ||
           std::find(own.begin(), own.end(), option) != own.end();
}

bool IsFlag(std::string_view option) {
    return option == "--json" || option == "--dry-run";
}

std::optional<int> Whole(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number that fits an int: "12" gives 12, while "", "12x", "+5" and
    // " 5" give nothing. "-5" does give -5, so callers check the range themselves.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int MeterNumber(std::string_view text) {
    const std::optional<int> n = Whole(text);
    // From 1 to 255; number 0 is left to a scan.
    if (!n || *n < 1 || *n > 255) {
        throw UsageError(MarkedText{kMeterNumberText, {std::string(text)}});
    }
    return *n;
}

// A scan may ask number 0 too, as the window's scan may.
int ScanNumber(std::string_view text) {
    const std::optional<int> n = Whole(text);
    if (!n || *n < 0 || *n > 255) {
        throw UsageError(MarkedText{kNotDeviceNumberText, {std::string(text)}});
    }
    return *n;
}

void Require(bool given, Command command, std::string_view option) {
    if (!given) {
        throw UsageError(MarkedText{kMissingOptionText,
                                    {std::string(CommandName(command)), std::string(option)}});
    }
}

}  // namespace

std::string_view CommandName(Command command) {
    for (const CommandInfo& info : kCommands) {
        if (info.command == command) {
            return info.name;
        }
    }
    // Only Help and Version are outside the table, so whatever is not Version is named as help.
    return command == Command::Version ? "--version" : "--help";
}

// Reads numbers and ranges parted by commas, keeping the order given and dropping repeats: "3,1-4"
// gives 3, 1, 2, 4. The order matters because a clone writes the meters in it.
std::vector<int> ParseNumberList(std::string_view text) {
    std::vector<int> numbers;
    const auto add = [&numbers](int n) {
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) {
            numbers.push_back(n);
        }
    };
    std::size_t start = 0;
    // The equal sign lets an empty last item be seen. For "1," the second turn starts at 2, the
    // size of the text, takes an empty item and MeterNumber refuses it. For "1,2" the start moves
    // from 0 to 2 to 4 and the loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        // A dash in front does not make a range, so "-5" goes whole to MeterNumber, which refuses
        // it and names it as typed. "5-" is a range with an empty end and is refused too.
        if (const std::size_t dash = item.find('-'); dash != std::string_view::npos && dash > 0) {
            const int first = MeterNumber(item.substr(0, dash));
            const int last = MeterNumber(item.substr(dash + 1));
            // "7-3" is refused and not turned round; "4-4" is a range of one.
            if (first > last) {
                throw UsageError(MarkedText{kBadRangeText, {std::string(item)}});
            }
            for (int n = first; n <= last; ++n) {
                add(n);
            }
        } else {
            add(MeterNumber(item));
        }
        start = comma + 1;
    }
    return numbers;
}

namespace {

// Each option given with its value, a flag's empty; of an option given twice, the last.
using OptionValues = std::map<std::string, std::string, std::less<>>;

// The words after the subcommand, sorted into its options and the other arguments.
struct Arguments {
    OptionValues values;
    std::vector<std::string> positional;
    bool help = false;  // --help came: nothing after it is read
};

// The reference points into the static table, so it stays valid after the call. The word must
// match exactly, case included.
const CommandInfo& FindCommand(std::string_view word) {
    const auto known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [word](const CommandInfo& c) { return c.name == word; });
    if (known == std::end(kCommands)) {
        throw UsageError(MarkedText{kUnknownCommandText, {std::string(word)}});
    }
    return *known;
}

// "--option value", "--option=value" and flags, each checked against what `command` takes.
Arguments SortArguments(std::span<const std::string> args, Command command,
                        const std::string& name) {
    Arguments sorted;
    // Starts at 1 because args[0] is the subcommand itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string option = args[i];
        // Words before this one have already been checked, so an unknown option ahead of --help is
        // still an error, while one after it is not seen.
        if (option == "--help" || option == "-h") {
            sorted.help = true;
            return sorted;
        }
        // A word with a single dash, such as "-x", also counts as positional; save may take it as
        // its file, and elsewhere it is refused as extra.
        if (!option.starts_with("--")) {
            sorted.positional.push_back(option);
            continue;
        }
        std::optional<std::string> value;
        // Split at the first equal sign, so "--config=a=b" gives --config the value "a=b". The
        // value is copied out before resize cuts it off.
        if (const std::size_t eq = option.find('='); eq != std::string::npos) {
            value = option.substr(eq + 1);
            option.resize(eq);
        }
        if (!Takes(command, option)) {
            throw UsageError(MarkedText{kUnknownOptionText, {name, option}});
        }
        if (IsFlag(option)) {
            // "--json=1" is refused, and the message shows the whole word as typed.
            if (value) {
                throw UsageError(MarkedText{kUnknownOptionText, {name, args[i]}});
            }
            // Being in the map is what sets a flag; the value is not looked at.
            sorted.values[option] = "";
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                throw UsageError(MarkedText{kNoValueText, {option}});
            }
            // The next word is the value whatever it looks like: in "--port --json" the port is
            // "--json" and the flag is not set. The step of i keeps that word from being read
            // again as an option.
            value = args[++i];
        }
        sorted.values[option] = *value;
    }
    return sorted;
}

struct OptionHandler {
    std::string_view name;
    // A plain function pointer, so the handlers are lambdas without captures and the tables can be
    // constexpr.
    void (*apply)(const std::string& value, Options& o);
};

// The options of the line and the output, in the order they are checked: of two that do not
// hold, the first is reported.
constexpr OptionHandler kGeneralOptions[] = {
    {"--trace", [](const std::string& v, Options& o) { o.trace = v; }},
    {"--journal", [](const std::string& v, Options& o) { o.journal = v; }},
    {"--lang",
     [](const std::string& v, Options& o) {
         // AskedLanguage in main passes over a name it does not know, so that messages can be
         // shown at all; the refusal comes here.
         if (v != "ru" && v != "en") {
             throw UsageError(MarkedText{kLangText, {v}});
         }
         o.lang = v;
     }},
    {"--port", [](const std::string& v, Options& o) { o.port = v; }},
};

// The options of the meters, in the order they are checked.
constexpr OptionHandler kMeterOptions[] = {
    {"--baud",
     [](const std::string& v, Options& o) {
         const std::optional<int> baud = Whole(v);
         // Any positive whole number passes this check.
         if (!baud || *baud <= 0) {
             throw UsageError(MarkedText{kBaudText, {v}});
         }
         o.baud = *baud;
     }},
    {"--from", [](const std::string& v, Options& o) { o.from = ScanNumber(v); }},
    {"--to", [](const std::string& v, Options& o) { o.to = ScanNumber(v); }},
    {"--number", [](const std::string& v, Options& o) { o.number = MeterNumber(v); }},
    {"--numbers", [](const std::string& v, Options& o) { o.numbers = ParseNumberList(v); }},
    {"--config", [](const std::string& v, Options& o) { o.config = v; }},
};

void Apply(std::span<const OptionHandler> handlers, const OptionValues& values, Options& o) {
    // Walks the table and not the given values, which is what fixes the order of checking. An
    // option that was not given leaves the default in Options.
    for (const OptionHandler& handler : handlers) {
        if (const auto it = values.find(handler.name); it != values.end()) {
            handler.apply(it->second, o);
        }
    }
}

void ApplyOptions(const OptionValues& values, Options& o) {
    o.json = values.contains("--json");
    o.dryRun = values.contains("--dry-run");
    // Goes before the port check, which needs o.port, and apart from the meter options, so a
    // missing port is reported before a wrong meter number.
    Apply(kGeneralOptions, values, o);
    // A dry run opens no port.
    Require(!o.port.empty() || o.dryRun, o.command, "--port");
    // Only a scan takes --from and --to, and it takes none of the options after them.
    Apply(kMeterOptions, values, o);
    // When one end is given alone it is compared with the default of the other. Equal ends pass
    // and scan a single number.
    if (o.from > o.to) {
        throw UsageError(
            MarkedText{kScanRangeText, {std::to_string(o.from), std::to_string(o.to)}});
    }
}

// The options a subcommand cannot do without, and the file save writes to.
void RequireOptions(Options& o, std::vector<std::string>& positional) {
    switch (o.command) {
        case Command::Read:
        case Command::Clock:
        case Command::Save:
        case Command::Write:
            Require(o.number.has_value(), o.command, "--number");
            break;
        case Command::Clone:
            // ParseNumberList throws on an empty text, so an empty list means the option was not
            // given.
            Require(!o.numbers.empty(), o.command, "--numbers");
            break;
        default:
            break;
    }
    if (o.command == Command::Write || o.command == Command::Clone) {
        // "--config=" leaves the path empty as well and is reported as a missing option.
        Require(!o.config.empty(), o.command, "--config");
    }
    if (o.command == Command::Save) {
        Require(!positional.empty(), o.command, "FILE");
        o.file = positional.front();
        // The file is taken off the list so that what remains is surplus: in "save a b" the file
        // is a, and b is refused below.
        positional.erase(positional.begin());
    }
    if (!positional.empty()) {
        throw UsageError(MarkedText{kExtraArgumentText, {positional.front()}});
    }
}

}  // namespace

Options ParseArguments(std::span<const std::string> args) {
    Options o;
    if (args.empty()) {
        throw UsageError(MarkedText{kNoCommandText, {}});
    }
    const std::string_view first = args[0];
    // These words count only in first place. The Options goes back untouched, so this relies on
    // help being its default command.
    if (first == "--help" || first == "-h" || first == "help") {
        return o;
    }
    if (first == "--version") {
        o.command = Command::Version;
        return o;
    }
    const CommandInfo& known = FindCommand(first);
    o.command = known.command;
    Arguments sorted = SortArguments(args, o.command, std::string(known.name));
    // Returns before values are converted or required ones looked for, so "read --help" works
    // without a port or a number.
    if (sorted.help) {
        o.command = Command::Help;
        return o;
    }
    ApplyOptions(sorted.values, o);
    RequireOptions(o, sorted.positional);
    return o;
}

}  // namespace deln::cli
