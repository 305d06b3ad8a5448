/*
 * Runs one parsed subcommand on a line of meters and turns the outcome into text, a JSON object
 * and an exit status. RunCommand checks the configuration file first, answers a dry run from it
 * alone, and otherwise builds a BusLine and passes it to the function of the subcommand. That
 * function opens the port, and what it shows of a meter comes from the record held by bus.Line(),
 * so a read has to succeed before a record is printed. Failures travel back as optional values or
 * result codes and become exit statuses here; the helpers at the top shape the JSON.
 */
#include "cli/commands.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <algorithm>

#include "cli/bus_line.h"
#include "cli/meter_write.h"
#include "cli/printer.h"
#include "cli/texts.h"
#include "link/registers.h"
#include "link/trace.h"
#include "service/journal/entry_contents.h"
#include "service/journal/meter_journal.h"
#include "service/session/meter_configuration.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

namespace deln::cli {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A default QJsonValue is null, so the key stays in the object and a script can tell an unknown
// value from 0.
QJsonValue OrNull(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

QJsonArray Differences(const std::vector<ConfigDifference>& differences) {
    QJsonArray array;
    for (const ConfigDifference& d : differences) {
        // The name is a marked source text and is translated; the two values are already text for
        // showing and go in as they are.
        array.append(QJsonObject{{QStringLiteral("name"), Tr(d.name)},
                                 {QStringLiteral("meter"), Q(d.meterText)},
                                 {QStringLiteral("file"), Q(d.fileText)}});
    }
    return array;
}

QJsonArray Translated(const std::vector<std::string>& texts) {
    QJsonArray array;
    for (const std::string& t : texts) {
        array.append(Tr(t));
    }
    return array;
}

// Opens the port; a port that will not open is said and ends the command.
bool Opened(BusLine& bus, const Printer& printer) {
    // Open reports a failure by throwing. It is turned into false here, so that the caller picks
    // the exit status.
    try {
        bus.Open();
        return true;
    } catch (const std::exception& e) {
        printer.Error(TrError(e).toStdString());
        return false;
    }
}

int Scan(const Options& o, BusLine& bus, const Printer& printer) {
    if (!Opened(bus, printer)) {
        return kExitLineFailed;
    }
    // Progress is shown while the scan runs; the closing status is left out here because it is
    // printed once the table is out.
    const ScanResult scan = bus.Scan(o.from, o.to, [&printer](const BusScan& s) {
        if (s.State() == ScanState::Running) {
            printer.Progress(s.StatusText());
        }
    });
    Table table{{T(kNumberHeading), T(kSerialHeading), T(kVersionHeading)}, {}};
    QJsonArray meters;
    // The meters found are listed whatever state the scan ended in, so a scan cut short still
    // gives its partial result.
    for (const FoundMeter& m : scan.found) {
        table.rows.push_back({std::to_string(m.number), std::to_string(m.serial), m.VersionText()});
        meters.append(QJsonObject{{QStringLiteral("number"), m.number},
                                  {QStringLiteral("serialNumber"), m.serial},
                                  {QStringLiteral("version"), Q(m.VersionText())}});
    }
    QString status = Tr(scan.status);
    // The error is appended to the status: a status "Stopped" with an error "port lost" reads
    // "Stopped: port lost".
    if (!scan.error.isEmpty()) {
        status += QStringLiteral(": ") + scan.error;
    }
    const bool whole = scan.state == ScanState::Finished;
    printer.Print(table);
    printer.Line(status.toStdString());
    // The range comes from the scan's result and not from the options. stoppedAt is null when the
    // scan recorded no number where it ended.
    printer.Print(QJsonObject{{QStringLiteral("port"), bus.PortName()},
                              {QStringLiteral("baud"), bus.Baud()},
                              {QStringLiteral("from"), scan.first},
                              {QStringLiteral("to"), scan.last},
                              {QStringLiteral("meters"), meters},
                              {QStringLiteral("status"), status},
                              {QStringLiteral("stoppedAt"), OrNull(scan.endedAt)}});
    // The table and the JSON are already out by now; an unfinished scan repeats its status as an
    // error and fails the command.
    if (!whole) {
        printer.Error(status.toStdString());
    }
    return whole ? kExitDone : kExitLineFailed;
}

// Opens the port and reads meter N as F1 does; says why not and gives the exit status when
// either fails.
std::optional<int> OpenAndRead(const Options& o, BusLine& bus, const Printer& printer) {
    // An empty optional means success here and a value is the exit status to return, so callers
    // test for a value in order to stop.
    if (!Opened(bus, printer)) {
        return kExitLineFailed;
    }
    // The number is dereferenced without a test because ParseArguments refuses read, save and
    // clock without --number.
    printer.Progress({kReadingText, {std::to_string(*o.number)}});
    if (const auto failed = ReadMeter(bus, *o.number)) {
        printer.Error(T(failed->reason));
        return ExitOf(failed->result);
    }
    return std::nullopt;
}

// The part common to the JSON of Read, Save and Clock, which add their own keys to it. It takes
// the serial number and version from the line's record, so call it after a successful OpenAndRead.
// Major 2 and minor 5 give "2.5".
QJsonObject MeterJson(const Options& o, BusLine& bus) {
    const DeviceData& r = bus.Line().Record();
    return {{QStringLiteral("port"), bus.PortName()},
            {QStringLiteral("number"), *o.number},
            {QStringLiteral("serialNumber"), r.serialNumber},
            {QStringLiteral("version"),
             QStringLiteral("%1.%2").arg(r.versionMajor).arg(r.versionMinor)}};
}

void PrintMeter(const Options& o, BusLine& bus, const Printer& printer) {
    const DeviceData& r = bus.Line().Record();
    printer.Line(T({kMeterText,
                    {std::to_string(*o.number), std::to_string(r.serialNumber),
                     std::to_string(r.versionMajor) + "." + std::to_string(r.versionMinor)}}));
}

int Read(const Options& o, BusLine& bus, const Printer& printer) {
    if (const auto failed = OpenAndRead(o, bus, printer)) {
        return *failed;
    }
    Table table{{T(kParameterHeading), T(kValueHeading)}, {}};
    QJsonArray values;
    // The table and the JSON share the same translated texts. The names and values in the JSON
    // therefore follow the chosen language, while the keys around them are fixed.
    for (const auto& [key, value] : ReadContent(bus.Line())) {
        const QString name = Tr(key);
        const QString shown = Tr(value);
        table.rows.push_back({name.toStdString(), shown.toStdString()});
        values.append(
            QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), shown}});
    }
    PrintMeter(o, bus, printer);
    printer.Print(table);
    QJsonObject json = MeterJson(o, bus);
    json.insert(QStringLiteral("values"), values);
    printer.Print(json);
    return kExitDone;
}

int Save(const Options& o, BusLine& bus, const Printer& printer) {
    if (const auto failed = OpenAndRead(o, bus, printer)) {
        return *failed;
    }
    MeterLine& line = bus.Line();
    // A read without a failure is not enough to save from. This check stands before the file is
    // written, so a refusal leaves an existing file of that name as it was.
    if (!HoldsConfiguration(line)) {
        printer.Error(T({text::kNotReadRefusalText, {TextArg::Marked(kNotSaved)}}));
        return kExitLineFailed;
    }
    const QString given = QString::fromLocal8Bit(o.file);
    // The document is built once, and the same bytes go to the file, the journal and the hash, so
    // the sha256 printed at the end describes what was handed over for writing.
    const QByteArray document = SaveConfiguration(line.Record(), ReadAt(line));
    try {
        WriteConfigurationFile(given, document);
    } catch (const std::exception& e) {
        printer.Error(TrError(e).toStdString());
        // A file that cannot be written is counted as bad input, since the line did its part.
        return kExitBadInput;
    }
    // The journal and the JSON get the absolute path, which does not depend on the directory the
    // command was run in; the printed line keeps the path as it was typed.
    const QString path = QFileInfo(given).absoluteFilePath();
    // There may be no journal to record in. The entry is made after the write succeeded, so a
    // failed save leaves no entry of a saved file.
    if (MeterJournal* journal = bus.Journal()) {
        journal->Record(EntryKind::ConfigFile, ConfigFileContent(kConfigSaved, path, document));
    }
    printer.Line(T({kSavedText,
                    {std::to_string(*o.number), std::to_string(line.Record().serialNumber),
                     given.toStdString()}}));
    QJsonObject json = MeterJson(o, bus);
    json.insert(QStringLiteral("file"), path);
    json.insert(QStringLiteral("sha256"),
                QString::fromLatin1(
                    QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex()));
    printer.Print(json);
    return kExitDone;
}

int Clock(const Options& o, BusLine& bus, const Printer& printer) {
    if (const auto failed = OpenAndRead(o, bus, printer)) {
        return *failed;
    }
    // Turned into text before the write, because the new value is later read from the same record.
    const QString before = ClockText(bus.Line().Record().clock);
    printer.Progress({kWritingText, {std::to_string(*o.number)}});
    std::vector<std::string> messages;
    // Messages are gathered while the run goes on and printed after it. The flag that marks a
    // refusal by a check is not needed here: a message of either kind ends the command below.
    const ReplyWait wait = bus.SetClock(
        [&messages](const std::string& message, bool) { messages.push_back(message); });
    for (const std::string& m : messages) {
        printer.Error(T(m.c_str()));
    }
    const std::string n = std::to_string(*o.number);
    // A failed line is looked at before the messages, so its own reason and exit status win over a
    // message.
    if (const auto failed = WriteFailure(wait, *o.number)) {
        printer.Error(T(failed->reason));
        return ExitOf(failed->result);
    }
    // The clock step's own message: its send failed.
    if (!messages.empty()) {
        return kExitLineFailed;
    }
    // A meter that does not echo the clock tells what it holds when read again.
    const bool echoed = std::any_of(wait.steps.begin(), wait.steps.end(), [](const WriteStep& s) {
        return s.reg == reg::kClock && s.how == WriteStep::How::Answered;
    });
    if (!echoed) {
        printer.Progress({kCheckingText, {n}});
        if (const auto failed = ReadMeter(bus, *o.number)) {
            printer.Error(T(failed->reason));
            return ExitOf(failed->result);
        }
    }
    // What is reported as set is the record's clock, after the echo or the second read, and not
    // the time that was sent.
    const QString set = ClockText(bus.Line().Record().clock);
    printer.Line(T({kClockSetText, {n, set.toStdString(), before.toStdString()}}));
    QJsonObject json = MeterJson(o, bus);
    json.insert(QStringLiteral("before"), before);
    json.insert(QStringLiteral("set"), set);
    printer.Print(json);
    return kExitDone;
}

// One meter's result, used alone by Write and as an array element by Clone. The serial number is
// null when the meter was never read through, the details are an empty string when there is no
// reason, and the result is an untranslated key.
QJsonObject WriteJson(const MeterWrite& w) {
    return {{QStringLiteral("number"), w.number},
            {QStringLiteral("serialNumber"), OrNull(w.serialNumber)},
            {QStringLiteral("result"), QString::fromLatin1(ResultKey(w.result))},
            {QStringLiteral("details"), w.reason.empty() ? QString() : Tr(w.reason)},
            {QStringLiteral("changes"), Differences(w.changes)},
            {QStringLiteral("messages"), Translated(w.messages)},
            {QStringLiteral("mismatches"), Differences(w.mismatches)}};
}

// A meter's messages and differences after the write, on standard error.
void SayWhatWentWrong(const MeterWrite& w, const Printer& printer) {
    for (const std::string& m : w.messages) {
        printer.Error(T(m.c_str()));
    }
    for (const ConfigDifference& d : w.mismatches) {
        // The name is marked so that it is translated inside the message. The file's value is
        // passed before the meter's, the reverse of the order in the JSON and the table of
        // changes.
        printer.Error(
            T({kMismatchText,
               {std::to_string(w.number), TextArg::Marked(d.name), d.fileText, d.meterText}}));
    }
    // The reason is empty for a mismatch and for a write refused by a check; there the lines above
    // have told what happened.
    if (!w.reason.empty()) {
        printer.Error(T(w.reason));
    }
}

// Works from the file alone and needs no BusLine. The frames are printed even when there are
// messages, but a message of any kind makes the status kExitRefused.
int DryRun(const Options& o, const ConfigFile& file, const Printer& printer) {
    const PlannedWrite plan = PlanWrite(file, *o.number);
    Table table{{T(kRegisterHeading), T(kFrameHeading)}, {}};
    QJsonArray frames;
    for (const PlannedFrame& f : plan.frames) {
        table.rows.push_back({std::to_string(f.reg), HexText(f.bytes)});
        frames.append(QJsonObject{{QStringLiteral("register"), f.reg},
                                  {QStringLiteral("hex"), Q(HexText(f.bytes))}});
    }
    for (const std::string& m : plan.messages) {
        printer.Error(T(m.c_str()));
    }
    printer.Print(table);
    printer.Line(T({kDryRunText, {std::to_string(*o.number)}}));
    printer.Print(QJsonObject{{QStringLiteral("number"), *o.number},
                              {QStringLiteral("frames"), frames},
                              {QStringLiteral("messages"), Translated(plan.messages)}});
    return plan.messages.empty() ? kExitDone : kExitRefused;
}

int Write(const Options& o, const ConfigFile& file, BusLine& bus, const Printer& printer) {
    if (!Opened(bus, printer)) {
        return kExitLineFailed;
    }
    const MeterWrite w = WriteAndVerify(
        bus, *o.number, file, [&printer](const MarkedText& text) { printer.Progress(text); });
    // The serial number is filled once the meter has been read, so its absence means the first
    // read failed and there is no meter to describe.
    if (w.serialNumber) {
        printer.Line(T(
            {kMeterText, {std::to_string(w.number), std::to_string(*w.serialNumber), w.version}}));
    }
    Table changes{{T(kParameterHeading), T(kWasHeading), T(kBecomesHeading)}, {}};
    for (const ConfigDifference& d : w.changes) {
        changes.rows.push_back({T(d.name.c_str()), d.meterText, d.fileText});
    }
    // A file that agrees with the meter gives no rows, and then no bare heading is printed.
    if (!changes.rows.empty()) {
        printer.Print(changes);
    }
    SayWhatWentWrong(w, printer);
    // Ok is reached only after the serial number was filled, which is why it is dereferenced
    // without a test.
    if (w.result == MeterResult::Ok) {
        printer.Line(T({kWrittenText,
                        {file.name.toStdString(), std::to_string(w.number),
                         std::to_string(*w.serialNumber)}}));
    }
    // The JSON is printed for a failed write too, with its result and details. Only a port that
    // will not open ends the command without it.
    QJsonObject json = WriteJson(w);
    json.insert(QStringLiteral("port"), bus.PortName());
    json.insert(QStringLiteral("file"), file.path);
    printer.Print(json);
    return ExitOf(w.result);
}

int Clone(const Options& o, const ConfigFile& file, BusLine& bus, const Printer& printer) {
    if (!Opened(bus, printer)) {
        return kExitLineFailed;
    }
    std::vector<MeterWrite> results;
    bool lineFailed = false;
    // Meters are written one after another in the order of the list. One that does not answer,
    // refuses or mismatches does not stop the rest; a failed line does.
    for (const int number : o.numbers) {
        if (lineFailed) {
            // A line that takes no frame takes none for the next meter either.
            MeterWrite skipped;
            // Only the number is set, so the result stays NotDone. If the line fails at 4 in the
            // list 3,4,5, meter 5 is reported as not done and is never addressed.
            skipped.number = number;
            results.push_back(skipped);
            continue;
        }
        results.push_back(WriteAndVerify(
            bus, number, file, [&printer](const MarkedText& text) { printer.Progress(text); }));
        SayWhatWentWrong(results.back(), printer);
        lineFailed = results.back().result == MeterResult::LineFailed;
    }
    Table table{{T(kNumberHeading), T(kSerialHeading), T(kResultHeading), T(kDetailsHeading)}, {}};
    QJsonArray meters;
    int status = kExitDone;
    int ok = 0;
    for (const MeterWrite& w : results) {
        table.rows.push_back({std::to_string(w.number),
                              w.serialNumber ? std::to_string(*w.serialNumber) : std::string(),
                              T(ResultWord(w.result)), w.reason.empty() ? "" : T(w.reason)});
        meters.append(WriteJson(w));
        // The largest status among the meters becomes the command's, so the numeric order of the
        // exit codes decides which failure is told.
        status = std::max(status, ExitOf(w.result));
        ok += w.result == MeterResult::Ok ? 1 : 0;
    }
    printer.Print(table);
    // The total includes the meters skipped after a line failure: one good write out of three
    // numbers is reported as 1 of 3.
    printer.Line(T({kCloneSummaryText, {std::to_string(ok), std::to_string(results.size())}}));
    printer.Print(QJsonObject{{QStringLiteral("port"), bus.PortName()},
                              {QStringLiteral("file"), file.path},
                              {QStringLiteral("meters"), meters}});
    return status;
}

}  // namespace

int RunCommand(const Options& o, JournalKeeper* keeper, const Terminal& terminal) {
    const Printer printer(o, terminal);
    std::optional<ConfigFile> file;
    // The file is read and checked before the bus is built, so a bad file ends the command without
    // touching the line.
    if (o.command == Command::Write || o.command == Command::Clone) {
        try {
            file = OpenConfig(o.config);
        } catch (const std::exception& e) {
            printer.Error(TrError(e).toStdString());
            return kExitBadInput;
        }
        // SortArguments accepts --dry-run for write alone, so a clone does not come this way and
        // the single number DryRun needs is present.
        if (o.dryRun) {
            return DryRun(o, *file, printer);
        }
    }
    std::unique_ptr<BusLine> bus;
    try {
        // Building the bus can throw by itself. That is reported as bad input, while a port that
        // will not open is met later, in Opened, as a line failure.
        bus = std::make_unique<BusLine>(QString::fromLocal8Bit(o.port), o.baud, o.trace, keeper);
    } catch (const std::exception& e) {
        printer.Error(TrError(e).toStdString());
        return kExitBadInput;
    }
    switch (o.command) {
        case Command::Scan:
            return Scan(o, *bus, printer);
        case Command::Read:
            return Read(o, *bus, printer);
        case Command::Save:
            return Save(o, *bus, printer);
        case Command::Write:
            return Write(o, *file, *bus, printer);
        case Command::Clock:
            return Clock(o, *bus, printer);
        case Command::Clone:
            return Clone(o, *file, *bus, printer);
        // Help and Version land here; main answers both before it calls RunCommand.
        default:
            return kExitBadInput;
    }
}

}  // namespace deln::cli
