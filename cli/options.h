#pragma once

// The command line of deln-cli as plain values: the subcommand, its port, meter numbers, files
// and output choices. Nothing here opens a port or a file; a line that makes no sense throws
// UsageError with the message to show.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/text.h"

namespace deln::cli {

enum class Command { Scan, Read, Save, Write, Clock, Clone, Help, Version };

struct Options {
    Command command = Command::Help;
    std::string port;
    int baud = 4800;
    int from = 1;
    int to = 100;
    std::optional<int> number;  // read, save, write, clock
    std::vector<int> numbers;   // clone, in the order given
    std::string config;         // write, clone: --config FILE
    std::string file;           // save: FILE
    bool dryRun = false;
    bool json = false;
    std::string trace;    // empty: no trace
    std::string journal;  // empty: the default journal
    std::string lang;     // empty: the user's locale
};

// A command line that cannot be run; exit status 2.
class UsageError : public TextError {
  public:
    using TextError::TextError;
};

// The arguments after the program's name.
Options ParseArguments(std::span<const std::string> args);

// "3,7,12-20": each number once, in the order first given, each 1 to 255; a range runs upwards.
std::vector<int> ParseNumberList(std::string_view text);

// The subcommand as it is typed: "scan", "read", ...
std::string_view CommandName(Command command);

// The messages of a bad command line.
inline constexpr const char* kNoCommandText =
    DELN_TR_NOOP("deln", "Не указана команда: scan, read, save, write, clock или clone");
inline constexpr const char* kUnknownCommandText = DELN_TR_NOOP("deln", "Неизвестная команда «%1»");
inline constexpr const char* kUnknownOptionText =
    DELN_TR_NOOP("deln", "Команда %1 не знает параметра «%2»");
inline constexpr const char* kNoValueText = DELN_TR_NOOP("deln", "Параметру %1 нужно значение");
inline constexpr const char* kMissingOptionText =
    DELN_TR_NOOP("deln", "Команде %1 нужен параметр %2");
inline constexpr const char* kExtraArgumentText = DELN_TR_NOOP("deln", "Лишний аргумент «%1»");
inline constexpr const char* kMeterNumberText =
    DELN_TR_NOOP("deln", "«%1» не является номером прибора от 1 до 255");
inline constexpr const char* kBadRangeText =
    DELN_TR_NOOP("deln", "Диапазон «%1»: начало больше конца");
inline constexpr const char* kBaudText =
    DELN_TR_NOOP("deln", "«%1» не является скоростью линии в бодах");
inline constexpr const char* kScanRangeText =
    DELN_TR_NOOP("deln", "Номера поиска с %1 по %2: начало больше конца");
inline constexpr const char* kLangText =
    DELN_TR_NOOP("deln", "Параметр --lang принимает ru или en, а не «%1»");

}  // namespace deln::cli
