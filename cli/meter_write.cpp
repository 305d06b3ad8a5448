/*
 * Writes a configuration file to a meter and judges the result by what the meter holds afterwards,
 * or works out the same frames with no port. The outcome of a run on the line becomes an optional
 * Failed, where empty means go on. WriteAndVerify reads the meter, loads the file into the line as
 * edits, writes, reads again and compares, filling one MeterWrite on the way. The steps share the
 * bus's single MeterLine, and ReadMeter clears it, so the first read has to come before the load.
 */
#include "cli/meter_write.h"

#include <QDir>
#include <QFileInfo>

#include "cli/bus_line.h"
#include "cli/texts.h"
#include "link/frame.h"
#include "link/rows.h"
#include "service/journal/entry_contents.h"
#include "service/journal/meter_journal.h"
#include "service/port/line_passes.h"
#include "service/session/meter_configuration.h"
#include "service/session/meter_line.h"
#include "service/text/separator.h"
#include "service/text/window_texts.h"

namespace deln::cli {

namespace {

// The error that ended a pass, as its text.
MarkedText ErrorText(const std::exception_ptr& error, int number) {
    // Rethrowing is how the exception inside the pointer is reached, and the pointer must not be
    // null; FailureOf tests that first. An error of another type, or one with an empty text, falls
    // through to the general message below.
    try {
        std::rethrow_exception(error);
    } catch (const TextError& e) {
        if (!e.text().empty()) {
            return e.text();
        }
    } catch (...) {
    }
    return {kLineHeldText, {std::to_string(number)}};
}

// What a run of requests that did not bring every reply comes to; `partly` for some replies
// missing.
std::optional<Failed> FailureOf(const ReplyWait& wait, int number, Failed partly) {
    switch (wait.outcome) {
        case LineOutcome::Answered:
            return std::nullopt;
        case LineOutcome::LineFailed:
            return Failed{MeterResult::LineFailed,
                          wait.end.error ? ErrorText(wait.end.error, number)
                                         : MarkedText{kLineHeldText, {std::to_string(number)}}};
        case LineOutcome::Silent:
            return Failed{MeterResult::NoAnswer, {kNoAnswerText, {std::to_string(number)}}};
        // The caller words this case, since only it knows what the missing replies mean for its
        // run.
        case LineOutcome::Partly:
            return partly;
    }
    return std::nullopt;
}

void Identify(MeterWrite& out, const MeterLine& line) {
    out.serialNumber = line.Record().serialNumber;
    out.version = std::to_string(line.Record().versionMajor) + "." +
                  std::to_string(line.Record().versionMinor);
}

}  // namespace

std::optional<Failed> ReadMeter(BusLine& bus, int number) {
    MeterLine& line = bus.Line();
    // Set before the read, so that the requests go to this meter.
    bus.SetNumber(number);
    // Clone takes many meters through the same line. Without these two calls, a value read from
    // meter 3 could stand in for one that meter 4 did not give.
    line.ForgetAnswers();
    line.ResetGrids();
    const ReplyWait wait = bus.ReadAll();
    // A partial answer counts as NoAnswer too, but its message lists the registers that are
    // missing.
    return FailureOf(wait, number,
                     {MeterResult::NoAnswer,
                      {kPartAnswerText, {std::to_string(number), RegisterList(wait.missing)}}});
}

std::optional<Failed> WriteFailure(const ReplyWait& wait, int number) {
    // A write's run fails only on the line (or a journal that stops it); its echoes are the
    // meter's own affair.
    if (wait.outcome != LineOutcome::LineFailed) {
        return std::nullopt;
    }
    // The last argument is for partial answers, which were let through above, so it stays empty.
    return FailureOf(wait, number, {});
}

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

// These keys go into the JSON untranslated, so changing one changes what scripts have to match.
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
        // NoAnswer, LineFailed and NotDone come here, so a meter skipped by a clone counts like
        // one the line failed on.
        default:
            return kExitLineFailed;
    }
}

ConfigFile OpenConfig(const std::string& path) {
    ConfigFile file;
    const QString given = QString::fromLocal8Bit(path);
    file.path = QFileInfo(given).absoluteFilePath();
    file.name = QDir::toNativeSeparators(given);
    // The bytes are kept, so the document checked here is the one loaded, journalled and compared
    // for each meter, even if the file changes on disk meanwhile.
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
    // Returns a copy of all that was filled so far: a write that fails late still carries the
    // serial number, the changes and the messages.
    const auto fail = [&out](const Failed& failed) {
        out.result = failed.result;
        out.reason = failed.reason;
        return out;
    };

    progress({kReadingText, {n}});
    if (const auto failed = ReadMeter(bus, number)) {
        return fail(*failed);
    }
    // Done right after the read, so that the failures below can name the meter they concern.
    Identify(out, line);
    if (!HoldsConfiguration(line)) {
        return fail(
            {MeterResult::NoAnswer, {text::kNotReadRefusalText, {TextArg::Marked(kNotLoaded)}}});
    }
    // Taken once for the load and the comparison, so that both use the same decimal separator.
    const std::string separator = DecimalSeparator();
    // The changes are the differences from the meter as just read. They have to be kept now,
    // before the write alters it.
    out.changes = LoadIntoLine(line, file.document, file.name.toStdString(), separator).changes;
    // Recorded before the write, so the entry says the file was loaded even when the write then
    // fails.
    if (MeterJournal* journal = bus.Journal()) {
        journal->Record(EntryKind::ConfigFile,
                        ConfigFileContent(kConfigLoaded, file.path, file.document));
    }

    progress({kWritingText, {n}});
    bool refused = false;
    const ReplyWait written =
        bus.WriteParameters([&out, &refused](const std::string& message, bool byCheck) {
            out.messages.push_back(message);
            // Once set it stays set: a later message that is not from a check does not clear it.
            refused = refused || byCheck;
        });
    // Tested before the refusal, so a failed line is reported as such even if a check had refused
    // something as well.
    if (const std::optional<Failed> failed = WriteFailure(written, number)) {
        return fail(*failed);
    }
    if (refused) {
        // No reason is given because the messages already hold it. The meter is not read again in
        // this case.
        return fail({MeterResult::Refused, {}});
    }

    // As F1 after the write: the meter's own account of what it holds now decides, whether or
    // not it echoed the write (the journal records each missing echo as such).
    progress({kCheckingText, {n}});
    if (const auto again = ReadMeter(bus, number)) {
        return fail(*again);
    }
    for (ConfigDifference& d :
         CompareConfiguration(file.document, file.name.toStdString(), line.Record(), separator)) {
        // Only parameter rows marked as written can count as mismatches. A difference elsewhere
        // was never sent, so it says nothing about this write.
        if (d.grid == Grid::Parameters && kParamRowInfo[static_cast<std::size_t>(d.row)].written) {
            out.mismatches.push_back(std::move(d));
        }
    }
    out.result = out.mismatches.empty() ? MeterResult::Ok : MeterResult::Mismatch;
    return out;
}

PlannedWrite PlanWrite(const ConfigFile& file, int number) {
    PlannedWrite plan;
    // A line of its own, never read from a meter: the file's values are loaded over a fresh
    // record.
    MeterLine line(PortRole::Device, "");
    LoadIntoLine(line, file.document, file.name.toStdString(), DecimalSeparator());
    // The number fits the byte because the command line accepts 1 to 255.
    ParameterWritePass pass(
        LineParameterWrite(line, DecimalSeparator()),
        [number] { return static_cast<std::uint8_t>(number); },
        [&plan](const std::string& message) { plan.messages.push_back(message); });
    while (const auto frame = pass.Next()) {
        plan.frames.push_back({(*frame)[kFrameRegister], *frame});
        // Stands in for the port: the frame is reported as sent so that the pass goes on to the
        // next one.
        pass.Sent(true);
    }
    return plan;
}

}  // namespace deln::cli
