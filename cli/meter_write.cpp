#include "cli/meter_write.h"

#include <QDir>
#include <QFileInfo>

#include "app/journal/entry_contents.h"
#include "app/journal/meter_journal.h"
#include "app/port/line_passes.h"
#include "app/session/meter_configuration.h"
#include "app/session/meter_line.h"
#include "app/text/separator.h"
#include "app/text/window_texts.h"
#include "cli/bus_line.h"
#include "cli/texts.h"
#include "link/frame.h"
#include "link/rows.h"

namespace deln::cli {

namespace {

std::string RegisterList(const std::vector<std::uint8_t>& regs) {
    std::string text;
    for (const std::uint8_t reg : regs) {
        text += (text.empty() ? "" : ", ") + std::to_string(reg);
    }
    return text;
}

// Why a run of requests did not bring what it asked for; nothing when it did.
std::optional<std::pair<MeterResult, MarkedText>> Failure(const ReplyWait& wait, int number) {
    const std::string n = std::to_string(number);
    switch (wait.outcome) {
        case LineOutcome::Answered:
            return std::nullopt;
        case LineOutcome::LineFailed:
            if (wait.end.error) {
                try {
                    std::rethrow_exception(wait.end.error);
                } catch (const TextError& e) {
                    return std::pair{MeterResult::LineFailed,
                                     e.text().empty() ? MarkedText{kLineHeldText, {n}} : e.text()};
                } catch (const std::exception& e) {
                    return std::pair{MeterResult::LineFailed,
                                     MarkedText{"%1", {std::string(e.what())}}};
                }
            }
            return std::pair{MeterResult::LineFailed, MarkedText{kLineHeldText, {n}}};
        case LineOutcome::Silent:
            return std::pair{MeterResult::NoAnswer, MarkedText{kNoAnswerText, {n}}};
        case LineOutcome::Partly:
            return std::pair{MeterResult::NoAnswer,
                             MarkedText{kPartAnswerText, {n, RegisterList(wait.missing)}}};
    }
    return std::nullopt;
}

void Identify(MeterWrite& out, const MeterLine& line) {
    out.serialNumber = line.Record().serialNumber;
    out.version = std::to_string(line.Record().versionMajor) + "." +
                  std::to_string(line.Record().versionMinor);
}

}  // namespace

const char* ResultWord(MeterResult result) {
    switch (result) {
        case MeterResult::Ok:
            return kResultOk;
        case MeterResult::Mismatch:
            return kResultMismatch;
        case MeterResult::NotConfirmed:
            return kResultNotConfirmed;
        case MeterResult::Refused:
            return kResultRefused;
        case MeterResult::NoAnswer:
            return kResultNoAnswer;
        case MeterResult::LineFailed:
            return kResultLineFailed;
        case MeterResult::NotDone:
            break;
    }
    return kResultNotDone;
}

const char* ResultKey(MeterResult result) {
    switch (result) {
        case MeterResult::Ok:
            return "ok";
        case MeterResult::Mismatch:
            return "mismatch";
        case MeterResult::NotConfirmed:
            return "not-confirmed";
        case MeterResult::Refused:
            return "refused";
        case MeterResult::NoAnswer:
            return "no-answer";
        case MeterResult::LineFailed:
            return "line-failed";
        case MeterResult::NotDone:
            break;
    }
    return "not-done";
}

int ExitOf(MeterResult result) {
    switch (result) {
        case MeterResult::Ok:
            return kExitDone;
        case MeterResult::Mismatch:
        case MeterResult::NotConfirmed:
        case MeterResult::Refused:
            return kExitRefused;
        default:
            return kExitLineFailed;
    }
}

ConfigFile OpenConfig(const std::string& path) {
    ConfigFile file;
    const QString given = QString::fromLocal8Bit(path);
    file.path = QFileInfo(given).absoluteFilePath();
    file.name = QDir::toNativeSeparators(given);
    file.document = ReadConfigurationFile(given);
    // Every check of the load, before the line is touched.
    LoadConfiguration(file.document, file.name.toStdString(), DeviceData{}, DecimalSeparator());
    return file;
}

MeterWrite WriteAndVerify(BusLine& bus, int number, const ConfigFile& file,
                          const std::function<void(const MarkedText&)>& progress) {
    MeterWrite out;
    out.number = number;
    const std::string n = std::to_string(number);
    MeterLine& line = bus.Line();
    bus.SetNumber(number);

    // As F1 starts: nothing of the meter before counts.
    progress({kReadingText, {n}});
    line.ForgetAnswers();
    line.ResetGrids();
    if (const auto failed = Failure(bus.ReadAll(), number)) {
        std::tie(out.result, out.reason) = *failed;
        return out;
    }
    Identify(out, line);
    if (!HoldsConfiguration(line)) {
        out.result = MeterResult::NoAnswer;
        out.reason = {text::kNotReadRefusalText, {TextArg::Marked(kNotLoaded)}};
        return out;
    }
    const std::string separator = DecimalSeparator();
    out.changes = LoadIntoLine(line, file.document, file.name.toStdString(), separator).changes;
    if (MeterJournal* journal = bus.Journal()) {
        journal->Record(EntryKind::ConfigFile,
                        ConfigFileContent(kConfigLoaded, file.path, file.document));
    }

    progress({kWritingText, {n}});
    bool refused = false;
    const ReplyWait written =
        bus.WriteParameters([&out, &refused](const std::string& message, bool byCheck) {
            out.messages.push_back(message);
            refused = refused || byCheck;
        });
    if (written.outcome == LineOutcome::LineFailed) {
        std::tie(out.result, out.reason) = *Failure(written, number);
        return out;
    }
    if (refused) {
        out.result = MeterResult::Refused;
        return out;
    }
    if (written.outcome == LineOutcome::Silent) {
        std::tie(out.result, out.reason) = *Failure(written, number);
        return out;
    }
    if (!written.missing.empty()) {
        out.result = MeterResult::NotConfirmed;
        out.reason = {kNotConfirmedText, {n, RegisterList(written.missing)}};
        return out;
    }

    // As F1 after the write: the meter's own account of what it holds now.
    progress({kCheckingText, {n}});
    line.ForgetAnswers();
    line.ResetGrids();
    if (const auto failed = Failure(bus.ReadAll(), number)) {
        std::tie(out.result, out.reason) = *failed;
        return out;
    }
    for (ConfigDifference& d :
         CompareConfiguration(file.document, file.name.toStdString(), line.Record(), separator)) {
        if (d.grid == Grid::Parameters && kParamRowInfo[static_cast<std::size_t>(d.row)].written) {
            out.mismatches.push_back(std::move(d));
        }
    }
    out.result = out.mismatches.empty() ? MeterResult::Ok : MeterResult::Mismatch;
    return out;
}

PlannedWrite PlanWrite(const ConfigFile& file, int number) {
    PlannedWrite plan;
    MeterLine line(PortRole::Device, "");
    LoadIntoLine(line, file.document, file.name.toStdString(), DecimalSeparator());
    const auto pass = LineParameterWrite(
        line, DecimalSeparator(), [number] { return static_cast<std::uint8_t>(number); },
        [&plan](const std::string& message) { plan.messages.push_back(message); }, {});
    while (const auto frame = pass->Next()) {
        plan.frames.push_back({(*frame)[kFrameRegister], *frame});
        pass->Sent(true);
    }
    return plan;
}

}  // namespace deln::cli
