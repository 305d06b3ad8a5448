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

ParsedOptions ParseOptions(std::span<const std::string_view> args) {
    SimOptions options;
    bool stand = false;
    bool standDetails = false;  // one of the stand's own options given
    StandOptions standOptions;
    ParsedOptions result;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> attached;
        if (const auto eq = name.find('=');
            name.starts_with("--") && eq != std::string_view::npos) {
            attached = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto value = [&]() -> std::optional<std::string_view> {
            if (attached) {
                return attached;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
        auto flag = [&]() { return !attached; };

        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--reference" && flag()) {
            options.reference = true;
        } else if (name == "--noise" && flag()) {
            options.faults.noise = true;
        } else if (name == "--silent" && flag()) {
            options.faults.silent = true;
        } else if (name == "--device-number") {
            const auto text = value();
            const auto numbers = text ? List<int>(*text) : std::nullopt;
            if (!numbers || std::any_of(numbers->begin(), numbers->end(),
                                        [](int n) { return n < 0 || n > 255; })) {
                return fail("--device-number needs numbers from 0 to 255, separated by commas");
            }
            options.deviceNumbers.clear();
            for (int n : *numbers) {
                const auto number = static_cast<std::uint8_t>(n);
                if (std::find(options.deviceNumbers.begin(), options.deviceNumbers.end(), number) !=
                    options.deviceNumbers.end()) {
                    return fail("--device-number names " + std::to_string(n) + " twice");
                }
                options.deviceNumbers.push_back(number);
            }
        } else if (name == "--stand" && flag()) {
            stand = true;
        } else if (name == "--stations" || name == "--device-error") {
            const auto text = value();
            const auto list = text ? List<double>(*text) : std::nullopt;
            if (!list) {
                return fail(std::string(name) + " needs numbers separated by commas");
            }
            (name == "--stations" ? standOptions.stations : standOptions.deviceErrors) = *list;
            standDetails = true;
        } else if (name == "--dwell" || name == "--ramp") {
            const auto text = value();
            const auto seconds = text ? Number<double>(*text) : std::nullopt;
            if (!seconds) {
                return fail(std::string(name) + " needs a number of seconds");
            }
            (name == "--dwell" ? standOptions.dwell : standOptions.ramp) = *seconds;
            standDetails = true;
        } else if (name == "--reading-noise") {
            const auto text = value();
            const auto percent = text ? Number<double>(*text) : std::nullopt;
            if (!percent) {
                return fail("--reading-noise needs a percentage");
            }
            standOptions.readingNoise = *percent / 100;
            standDetails = true;
        } else if (name == "--bad-checksum") {
            const auto text = value();
            const auto share = text ? Number<double>(*text) : std::nullopt;
            if (!share || !(*share >= 0 && *share <= 1)) {
                return fail("--bad-checksum needs a share from 0 to 1");
            }
            options.faults.badChecksumShare = *share;
        } else if (name == "--split") {
            const auto text = value();
            const auto n = text ? Number<std::size_t>(*text) : std::nullopt;
            if (!n || *n == 0) {
                return fail("--split needs a piece size of at least 1 byte");
            }
            options.faults.splitSize = *n;
        } else if (name == "--baud") {
            const auto text = value();
            const auto n = text ? Number<std::uint32_t>(*text) : std::nullopt;
            if (!n || *n == 0) {
                return fail("--baud needs a positive rate");
            }
            options.baud = *n;
        } else if (name == "--write-echo") {
            const auto text = value();
            const auto echo = text ? WriteEchoNamed(*text) : std::nullopt;
            if (!echo) {
                return fail("--write-echo needs all, none or no-closing");
            }
            options.writeEcho = *echo;
        } else if (name == "--seed") {
            const auto text = value();
            const auto n = text ? Number<std::uint64_t>(*text) : std::nullopt;
            if (!n) {
                return fail("--seed needs a whole number");
            }
            options.faults.seed = *n;
        } else if (name == "--trace" || name == "--reference-trace" || name == "--refusals") {
            const auto text = value();
            if (!text || text->empty()) {
                return fail(std::string(name) + " needs a file name");
            }
            std::string& file = name == "--trace"      ? options.trace
                                : name == "--refusals" ? options.refusals
                                                       : options.referenceTrace;
            file = std::string(*text);
        } else {
            return fail("unknown option: " + std::string(args[i]));
        }
    }
    if (standDetails && !stand) {
        return fail("--stations, --dwell, --device-error, --ramp and --reading-noise need --stand");
    }
    if (stand) {
        if (const auto problem = CheckStandOptions(standOptions)) {
            return fail("--stand: " + *problem);
        }
        standOptions.seed = options.faults.seed;
        options.stand = standOptions;
    }
    result.options = options;
    return result;
}

}  // namespace deln::sim
