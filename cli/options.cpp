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
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int MeterNumber(std::string_view text) {
    const std::optional<int> n = Whole(text);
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
    return command == Command::Version ? "--version" : "--help";
}

std::vector<int> ParseNumberList(std::string_view text) {
    std::vector<int> numbers;
    const auto add = [&numbers](int n) {
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) {
            numbers.push_back(n);
        }
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        if (const std::size_t dash = item.find('-'); dash != std::string_view::npos && dash > 0) {
            const int first = MeterNumber(item.substr(0, dash));
            const int last = MeterNumber(item.substr(dash + 1));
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

Options ParseArguments(std::span<const std::string> args) {
    Options o;
    if (args.empty()) {
        throw UsageError(MarkedText{kNoCommandText, {}});
    }
    const std::string_view first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        return o;
    }
    if (first == "--version") {
        o.command = Command::Version;
        return o;
    }
    const auto known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [first](const CommandInfo& c) { return c.name == first; });
    if (known == std::end(kCommands)) {
        throw UsageError(MarkedText{kUnknownCommandText, {std::string(first)}});
    }
    o.command = known->command;
    const std::string name(known->name);

    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string option = args[i];
        if (option == "--help" || option == "-h") {
            o.command = Command::Help;
            return o;
        }
        if (!option.starts_with("--")) {
            positional.push_back(option);
            continue;
        }
        std::optional<std::string> value;
        if (const std::size_t eq = option.find('='); eq != std::string::npos) {
            value = option.substr(eq + 1);
            option.resize(eq);
        }
        if (!Takes(o.command, option)) {
            throw UsageError(MarkedText{kUnknownOptionText, {name, option}});
        }
        if (IsFlag(option)) {
            if (value) {
                throw UsageError(MarkedText{kUnknownOptionText, {name, args[i]}});
            }
            values[option] = "";
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                throw UsageError(MarkedText{kNoValueText, {option}});
            }
            value = args[++i];
        }
        values[option] = *value;
    }
    const auto given = [&values](std::string_view option) -> const std::string* {
        const auto it = values.find(option);
        return it != values.end() ? &it->second : nullptr;
    };

    o.json = given("--json") != nullptr;
    o.dryRun = given("--dry-run") != nullptr;
    if (const auto* v = given("--trace")) {
        o.trace = *v;
    }
    if (const auto* v = given("--journal")) {
        o.journal = *v;
    }
    if (const auto* v = given("--lang")) {
        if (*v != "ru" && *v != "en") {
            throw UsageError(MarkedText{kLangText, {*v}});
        }
        o.lang = *v;
    }
    if (const auto* v = given("--port")) {
        o.port = *v;
    }
    // A dry run opens no port.
    Require(!o.port.empty() || o.dryRun, o.command, "--port");
    if (const auto* v = given("--baud")) {
        const std::optional<int> baud = Whole(*v);
        if (!baud || *baud <= 0) {
            throw UsageError(MarkedText{kBaudText, {*v}});
        }
        o.baud = *baud;
    }
    if (const auto* v = given("--from")) {
        o.from = ScanNumber(*v);
    }
    if (const auto* v = given("--to")) {
        o.to = ScanNumber(*v);
    }
    if (o.from > o.to) {
        throw UsageError(
            MarkedText{kScanRangeText, {std::to_string(o.from), std::to_string(o.to)}});
    }
    if (const auto* v = given("--number")) {
        o.number = MeterNumber(*v);
    }
    if (const auto* v = given("--numbers")) {
        o.numbers = ParseNumberList(*v);
    }
    if (const auto* v = given("--config")) {
        o.config = *v;
    }

    switch (o.command) {
        case Command::Read:
        case Command::Clock:
        case Command::Save:
        case Command::Write:
            Require(o.number.has_value(), o.command, "--number");
            break;
        case Command::Clone:
            Require(!o.numbers.empty(), o.command, "--numbers");
            break;
        default:
            break;
    }
    if (o.command == Command::Write || o.command == Command::Clone) {
        Require(!o.config.empty(), o.command, "--config");
    }
    if (o.command == Command::Save) {
        Require(!positional.empty(), o.command, "FILE");
        o.file = positional.front();
        positional.erase(positional.begin());
    }
    if (!positional.empty()) {
        throw UsageError(MarkedText{kExtraArgumentText, {positional.front()}});
    }
    return o;
}

}  // namespace deln::cli
