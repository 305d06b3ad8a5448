/*
 * Turns command-line arguments into simulator options, or into the message of the first problem
 * met. Each argument is looked up in one table, whose entry either gives a bool to switch on or a
 * function that parses the value and stores it in a shared Reading. Stand settings are gathered
 * apart from the rest, because --stand may come before or after the options that depend on it.
 * They are checked and merged once the whole command line has been read.
 */
#include "sim/options.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace deln::sim {

namespace {

template <typename T>
std::optional<T> Number(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    // The number has to fill the text: "12x", " 5", "+5" and an empty text are refused, as is a
    // value that overflows T. A minus sign is refused for unsigned types.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// "0.5,2,5": numbers separated by commas, at least one.
template <typename T>
std::optional<std::vector<T>> List(std::string_view text) {
    std::vector<T> values;
    for (;;) {
        const auto comma = text.find(',');
        // Without a comma, substr takes all that is left. An empty item is no number, so "1,,2"
        // and "1," both fail, the latter because an empty rest follows its comma.
        const auto n = Number<T>(text.substr(0, comma));
        if (!n) {
            return std::nullopt;
        }
        values.push_back(*n);
        if (comma == std::string_view::npos) {
            return values;
        }
        text.remove_prefix(comma + 1);
    }
}

// Matched exactly, case included. The message in EchoOfWrites and the usage text repeat these
// names and have to change with them.
constexpr std::pair<std::string_view, WriteEcho> kWriteEchoNames[] = {
    {"all", WriteEcho::All},
    {"none", WriteEcho::None},
    {"no-closing", WriteEcho::NoClosing},
};

std::optional<WriteEcho> WriteEchoNamed(std::string_view name) {
    for (const auto& [text, echo] : kWriteEchoNames) {
        if (name == text) {
            return echo;
        }
    }
    return std::nullopt;
}

}  // namespace

// The text is fixed, not built from kOptions, so a new option or a changed default has to be
// entered here as well.
std::string Usage() {
    return "Usage: deln-sim [options]\n"
           "Serves a simulated flow meter on a pseudo-terminal and prints the path to open:\n"
           "  device: /dev/pts/N\n"
           "\n"
           "Options:\n"
           "  --device-number N[,N...]  a meter for each number (0-255, default 1), all on the\n"
           "                        one line; each answers only requests for its own number\n"
           "  --reference           serve a reference meter too; prints 'reference: PATH'\n"
           "  --bad-checksum SHARE  spoil the checksum of this share of replies (0-1)\n"
           "  --noise               send a few random bytes before every reply\n"
           "  --split N             send replies in pieces of at most N bytes\n"
           "  --silent              receive requests but never answer\n"
           "  --baud RATE           pace replies at about RATE/10 bytes a second\n"
           "  --write-echo WHICH    which writes the meters echo: all (default), none, or\n"
           "                        no-closing (all but the closing write of register 24);\n"
           "                        a write is applied whether it is echoed or not\n"
           "  --seed N              seed of the fault choices (default 1)\n"
           "  --trace FILE          append a line for every request the device gets: local time,\n"
           "                        port, RX and the bytes in hex, tab-separated\n"
           "  --reference-trace FILE  the same for the reference meter\n"
           "  --refusals FILE       append '<reason> <hex bytes>' for every request the device\n"
           "                        refuses (bad length, checksum or header, another device\n"
           "                        number, unsupported, bad payload)\n"
           "  --stand               the meters sit on a calibration stand's flow line, which\n"
           "                        goes through stations; prints 'stand: ...' at each change\n"
           "                        and takes 'flow M/S' (held until 'next') and 'next' on\n"
           "                        standard input\n"
           "  --stations LIST       station speeds in m/s, in order (default 0.5,2,5,12,24)\n"
           "  --dwell SECONDS       time at each station (default 20)\n"
           "  --device-error LIST   error of the device at each station, percent (default from\n"
           "                        +3 at the slowest station to -1.5 at the fastest)\n"
           "  --ramp SECONDS        time the line takes from one speed to the next, linearly\n"
           "                        (0-600, default 3; 0: at once)\n"
           "  --reading-noise PERCENT  each reading is off by at most this much, new each second\n"
           "                        (0-5, default 0.2)\n"
           "  --help                this text\n"
           "Runs until SIGTERM or SIGINT.\n";
}

namespace {

// What the options fill in as the command line is read.
struct Reading {
    SimOptions options;
    // Kept outside options until FinishStand has checked it; without --stand it is not copied
    // there.
    StandOptions stand;
    bool standAsked = false;    // --stand given
    bool standDetails = false;  // one of the stand's own options given
};

using Value = std::optional<std::string_view>;  // none: the command line ended before it
using Problem = std::optional<std::string>;     // the message of an option that does not hold

// ParseOptions tests for Nothing alone, to refuse an attached value. What makes an option read a
// value is an empty flag in its table entry.
enum class Takes {
    Nothing,      // a flag; "--flag=..." is no option at all
    Value,        // the next argument, or the one attached with '='
    AnyAttached,  // a flag that lets a value attached with '=' pass unread
};

// An entry sets either apply or flag. flag is looked at first, and apply is called without a test
// for null, so an entry with neither would crash.
struct SimOption {
    std::string_view name;
    Takes takes;
    Problem (*apply)(Value value, Reading& r);  // an option with a value
    bool& (*flag)(Reading& r) = nullptr;        // a flag: what it turns on
};

Problem DeviceNumbers(Value text, Reading& r) {
    // Parsed as int so that 256 or -1 reaches the range test instead of being narrowed to a byte
    // first.
    const auto numbers = text ? List<int>(*text) : std::nullopt;
    if (!numbers ||
        std::any_of(numbers->begin(), numbers->end(), [](int n) { return n < 0 || n > 255; })) {
        return "--device-number needs numbers from 0 to 255, separated by commas";
    }
    std::vector<std::uint8_t>& own = r.options.deviceNumbers;
    // Drops what was there before, so a repeated option replaces the earlier list, and duplicates
    // are looked for within one list: "1,2,1" is refused. A list left half filled by an error does
    // no harm, since ParseOptions then hands out no options.
    own.clear();
    for (int n : *numbers) {
        const auto number = static_cast<std::uint8_t>(n);
        if (std::find(own.begin(), own.end(), number) != own.end()) {
            return "--device-number names " + std::to_string(n) + " twice";
        }
        own.push_back(number);
    }
    return std::nullopt;
}

// Checks the form only; the values themselves go to CheckStandOptions at the end. An option that
// is given sets standDetails even if it repeats the default, so it still requires --stand.
Problem StandList(std::string_view name, Value text, std::vector<double>& to, Reading& r) {
    const auto list = text ? List<double>(*text) : std::nullopt;
    if (!list) {
        return std::string(name) + " needs numbers separated by commas";
    }
    to = *list;
    r.standDetails = true;
    return std::nullopt;
}

Problem StandSeconds(std::string_view name, Value text, double& to, Reading& r) {
    const auto seconds = text ? Number<double>(*text) : std::nullopt;
    if (!seconds) {
        return std::string(name) + " needs a number of seconds";
    }
    to = *seconds;
    r.standDetails = true;
    return std::nullopt;
}

Problem ReadingNoise(Value text, Reading& r) {
    const auto percent = text ? Number<double>(*text) : std::nullopt;
    if (!percent) {
        return "--reading-noise needs a percentage";
    }
    // Stored as a share: 0.2 percent becomes 0.002.
    r.stand.readingNoise = *percent / 100;
    r.standDetails = true;
    return std::nullopt;
}

Problem BadChecksum(Value text, Reading& r) {
    const auto share = text ? Number<double>(*text) : std::nullopt;
    // Written as a negated range because from_chars accepts "nan": comparisons with NaN are false,
    // so this form refuses it, where testing for < 0 or > 1 would let it through.
    if (!share || !(*share >= 0 && *share <= 1)) {
        return "--bad-checksum needs a share from 0 to 1";
    }
    r.options.faults.badChecksumShare = *share;
    return std::nullopt;
}

Problem Split(Value text, Reading& r) {
    const auto n = text ? Number<std::size_t>(*text) : std::nullopt;
    if (!n || *n == 0) {
        return "--split needs a piece size of at least 1 byte";
    }
    r.options.faults.splitSize = *n;
    return std::nullopt;
}

Problem Baud(Value text, Reading& r) {
    // A rate beyond 32 bits, such as 5000000000, fails to parse instead of wrapping round.
    const auto n = text ? Number<std::uint32_t>(*text) : std::nullopt;
    if (!n || *n == 0) {
        return "--baud needs a positive rate";
    }
    r.options.baud = *n;
    return std::nullopt;
}

Problem EchoOfWrites(Value text, Reading& r) {
    const auto echo = text ? WriteEchoNamed(*text) : std::nullopt;
    if (!echo) {
        return "--write-echo needs all, none or no-closing";
    }
    r.options.writeEcho = *echo;
    return std::nullopt;
}

Problem Seed(Value text, Reading& r) {
    // Zero is allowed. With --stand, FinishStand gives the same seed to the stand.
    const auto n = text ? Number<std::uint64_t>(*text) : std::nullopt;
    if (!n) {
        return "--seed needs a whole number";
    }
    r.options.faults.seed = *n;
    return std::nullopt;
}

Problem File(std::string_view name, Value text, std::string& to) {
    // "--trace=" arrives as an empty text, not as a missing value, so both are tested. The file is
    // not opened here.
    if (!text || text->empty()) {
        return std::string(name) + " needs a file name";
    }
    to = std::string(*text);
    return std::nullopt;
}

// Every option of deln-sim: what follows it on the command line and what it fills in.
constexpr SimOption kOptions[] = {
    {"--help", Takes::AnyAttached, nullptr, [](Reading& r) -> bool& { return r.options.help; }},
    {"-h", Takes::AnyAttached, nullptr, [](Reading& r) -> bool& { return r.options.help; }},
    {"--reference", Takes::Nothing, nullptr,
     [](Reading& r) -> bool& { return r.options.reference; }},
    {"--noise", Takes::Nothing, nullptr,
     [](Reading& r) -> bool& { return r.options.faults.noise; }},
    {"--silent", Takes::Nothing, nullptr,
     [](Reading& r) -> bool& { return r.options.faults.silent; }},
    {"--device-number", Takes::Value, DeviceNumbers},
    {"--stand", Takes::Nothing, nullptr, [](Reading& r) -> bool& { return r.standAsked; }},
    {"--stations", Takes::Value,
     [](Value v, Reading& r) { return StandList("--stations", v, r.stand.stations, r); }},
    {"--device-error", Takes::Value,
     [](Value v, Reading& r) { return StandList("--device-error", v, r.stand.deviceErrors, r); }},
    {"--dwell", Takes::Value,
     [](Value v, Reading& r) { return StandSeconds("--dwell", v, r.stand.dwell, r); }},
    {"--ramp", Takes::Value,
     [](Value v, Reading& r) { return StandSeconds("--ramp", v, r.stand.ramp, r); }},
    {"--reading-noise", Takes::Value, ReadingNoise},
    {"--bad-checksum", Takes::Value, BadChecksum},
    {"--split", Takes::Value, Split},
    {"--baud", Takes::Value, Baud},
    {"--write-echo", Takes::Value, EchoOfWrites},
    {"--seed", Takes::Value, Seed},
    {"--trace", Takes::Value,
     [](Value v, Reading& r) { return File("--trace", v, r.options.trace); }},
    {"--reference-trace", Takes::Value,
     [](Value v, Reading& r) { return File("--reference-trace", v, r.options.referenceTrace); }},
    {"--refusals", Takes::Value,
     [](Value v, Reading& r) { return File("--refusals", v, r.options.refusals); }},
};

// Names match in full, so an abbreviation such as "--ref" is unknown. The pointer leads into a
// constant table and stays valid for the whole run; null means no such option.
const SimOption* OptionNamed(std::string_view name) {
    const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                     [name](const SimOption& o) { return o.name == name; });
    return found != std::end(kOptions) ? found : nullptr;
}

// The value attached to an option, else the argument after it, which it then uses up.
Value ValueOf(Value attached, std::span<const std::string_view> args, std::size_t& i) {
    // An attached value wins even when it is empty, so "--trace=" does not swallow the next
    // argument.
    if (attached) {
        return attached;
    }
    if (i + 1 < args.size()) {
        // Moves the caller's index, so the loop in ParseOptions skips the value. It is taken
        // whatever it looks like, which lets a list begin with a minus sign: --device-error
        // -1.5,2.
        return args[++i];
    }
    return std::nullopt;
}

// The stand's own options only with --stand; the stand takes the faults' seed.
Problem FinishStand(Reading& r) {
    // Can be decided only now, as "--dwell 5 --stand" is as good as the reverse order.
    if (r.standDetails && !r.standAsked) {
        return "--stations, --dwell, --device-error, --ramp and --reading-noise need --stand";
    }
    if (r.standAsked) {
        if (const auto problem = CheckStandOptions(r.stand)) {
            return "--stand: " + *problem;
        }
        // Copied at the end so that a --seed given after --stand counts too.
        r.stand.seed = r.options.faults.seed;
        r.options.stand = r.stand;
    }
    return std::nullopt;
}

}  // namespace

// Stops at the first problem and then leaves result.options at its defaults, so a caller has to
// look at error first.
ParsedOptions ParseOptions(std::span<const std::string_view> args) {
    Reading reading;
    ParsedOptions result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        Value attached;
        // Splits at the first '=', so "--trace=a=b" names the file "a=b". An argument with a
        // single dash is not split, and "-h=x" is therefore unknown.
        if (const auto eq = name.find('=');
            name.starts_with("--") && eq != std::string_view::npos) {
            attached = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const SimOption* option = OptionNamed(name);
        if (option == nullptr || (option->takes == Takes::Nothing && attached)) {
            // Quotes the argument as typed, with its attached value, not the shortened name.
            result.error = "unknown option: " + std::string(args[i]);
            return result;
        }
        if (option->flag != nullptr) {
            // An attached value that gets this far belongs to an AnyAttached flag and is ignored.
            // Help does not end the loop, so a faulty option after --help is still reported.
            option->flag(reading) = true;
            continue;
        }
        const Value value = ValueOf(attached, args, i);
        if (Problem problem = option->apply(value, reading)) {
            result.error = std::move(*problem);
            return result;
        }
    }
    if (Problem problem = FinishStand(reading)) {
        result.error = std::move(*problem);
        return result;
    }
    result.options = reading.options;
    return result;
}

}  // namespace deln::sim
