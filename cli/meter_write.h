#pragma once

// A configuration file written to one meter and checked, as the window does it with "Загрузить
// конфигурацию ..." and Ctrl+F1, then F1 again: the meter read, the file's parameters made its
// pending edits, the parameter write with its checks and messages, every echo awaited, the meter
// read back and compared with the file. And the same write planned without a line.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "link/text.h"

namespace deln::cli {

class BusLine;
struct ReplyWait;

enum class MeterResult { Ok, Mismatch, NotConfirmed, Refused, NoAnswer, LineFailed, NotDone };

// The summary's word, marked; the JSON's key; the exit status it stands for.
const char* ResultWord(MeterResult result);
const char* ResultKey(MeterResult result);
int ExitOf(MeterResult result);

// A configuration file read and checked before anything goes on the line.
struct ConfigFile {
    QString path;  // absolute, as the journal names it
    QString name;  // as messages name it
    QByteArray document;
};

// Throws ConfigError: the file cannot be read, or the load refuses it.
ConfigFile OpenConfig(const std::string& path);

struct MeterWrite {
    int number = 0;
    MeterResult result = MeterResult::NotDone;
    std::optional<int> serialNumber;
    std::string version;
    std::vector<ConfigDifference> changes;     // the file against the meter before the write
    std::vector<std::string> messages;         // what the write showed, marked source texts
    std::vector<ConfigDifference> mismatches;  // written rows that read back otherwise
    MarkedText reason;                         // why it did not go through
};

// Why a meter's work did not go through.
struct Failed {
    MeterResult result = MeterResult::NotDone;
    MarkedText reason;
};

// Reads meter `number` afresh, as F1 does: nothing the line held of a meter before counts.
// Nothing when it answered for every value.
std::optional<Failed> ReadMeter(BusLine& line, int number);
// How a write's run went wrong: a frame not out in full, a failed port, or a journal that could
// not take an intent. A missing echo is none of these.
std::optional<Failed> WriteFailure(const ReplyWait& wait, int number);

// Reads meter `number`, writes the file's parameters and reads it back. `progress` is told each
// stage.
MeterWrite WriteAndVerify(BusLine& line, int number, const ConfigFile& file,
                          const std::function<void(const MarkedText&)>& progress);

struct PlannedFrame {
    std::uint8_t reg = 0;
    std::vector<std::uint8_t> bytes;
};
struct PlannedWrite {
    std::vector<PlannedFrame> frames;
    std::vector<std::string> messages;
};

// The frames the write of `file` to meter `number` would send, with the clock at this moment;
// nothing is opened.
PlannedWrite PlanWrite(const ConfigFile& file, int number);

}  // namespace deln::cli
