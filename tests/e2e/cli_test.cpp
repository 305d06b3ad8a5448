// deln-cli against deln-sim with meters 3, 7 and 12 on one line: each subcommand puts on the wire
// what the window puts there for the same work (the window runs here against a simulator of its
// own), and leaves the same journal entries; a clone goes on past a silent meter; bad input,
// a missing port and a held line end with their exit status and message, and send nothing.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>

#include "app/dialogs/configuration_files.h"
#include "cli/texts.h"
#include "link/registers.h"
#include "meter_session.h"
#include "pseudo_terminal.h"
#include "service/text/languages.h"
#include "service/text/texts.h"
#include "tests/journal_entries.h"
#include "tests/window/cyrillic.h"
#include "tests/window/scan_dialog.h"

using e2e::EndSession;
using e2e::Frame;
using e2e::kWaitMs;
using e2e::Session;
using e2e::SimProcess;

namespace {

// The order matters: the window's banks are indexed in this order, so banks()[1] is meter 7. The
// simulators for the command line get the same numbers as the text "3,7,12" in StartSim, and the
// two must agree, or the window and the command would talk to different sets of meters.
const std::vector<std::uint8_t> kMeters = {3, 7, 12};

// The exit status starts at -1, which no test expects, so a command that never ended cannot pass
// for one that ended with 0, 2 or 3. Standard output stays as bytes because it may be JSON to
// parse.
struct CliRun {
    int exit = -1;
    QByteArray out;
    QString err;
};

// The language is added after the caller's arguments and defaults to Russian, because the messages
// the tests look for are Russian. Standard output and standard error are pipes here, not
// terminals.
CliRun RunCli(const QStringList& args, const QString& lang = QStringLiteral("ru")) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In a build with AddressSanitizer a leak report at exit would change the exit status and add
    // text to standard error, and the tests compare both.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(DELN_CLI_PATH), args + QStringList{QStringLiteral("--lang"), lang});
    CliRun run;
    // Bounded: a held line must end the command by its write time-out, not hang it.
    if (!cli.waitForFinished(kWaitMs)) {
        // The second wait lets the killed process end before its QProcess is destroyed. The exit
        // status stays at -1 on this path.
        cli.kill();
        cli.waitForFinished();
        run.err = QStringLiteral("deln-cli did not end");
        return run;
    }
    // After a crash exitCode() has no meaning, so a crash also gives -1.
    run.exit = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// Cuts off what precedes the payload and the tail. A frame without a payload, such as the write
// that closes a series, gives an empty array.
QByteArray Payload(const QByteArray& frame) {
    return frame.mid(deln::kFramePayload, frame.size() - deln::kFramePayload - deln::kFrameTail);
}

// Each request as "device:register", a write's payload after it in hex; the clock's payload is
// the PC's time and differs from run to run.
QStringList Requests(const QList<QByteArray>& frames) {
    QStringList out;
    for (const QByteArray& f : frames) {
        // char may be signed: without the cast a meter number above 127 would come out negative.
        const int device = static_cast<std::uint8_t>(f[deln::kFrameDevice]);
        const int reg = e2e::RegisterOf(f);
        QString text = QStringLiteral("%1:%2").arg(device).arg(reg);
        if (static_cast<std::uint8_t>(f[deln::kFrameCommand]) ==
            static_cast<std::uint8_t>(deln::Command::Write)) {
            // The space after W stays even when the payload is empty, so the closing write to
            // register 24 of meter 12 reads "12:24 W ", with a space at the end. The expected
            // lists in the tests spell it that way.
            text += reg == deln::reg::kClock ? QStringLiteral(" W clock")
                                             : QStringLiteral(" W ") + Payload(f).toHex(' ');
        }
        out << text;
    }
    return out;
}

// The requests of `frames` to meter `device`, with the meter's number taken out.
QStringList To(int device, const QStringList& requests) {
    QStringList out;
    // The colon belongs to the prefix, so that meter 1 does not also match the requests of meter
    // 12. For meter 7, "7:9 W 96 00" becomes "9 W 96 00", which can be compared with another
    // meter's line.
    const QString prefix = QStringLiteral("%1:").arg(device);
    for (const QString& r : requests) {
        if (r.startsWith(prefix)) {
            out << r.mid(prefix.size());
        }
    }
    return out;
}

// Output that is not a JSON object gives an empty object, so the checks that follow fail on
// missing values instead of crashing.
QJsonObject Json(const QByteArray& out) {
    return QJsonDocument::fromJson(out).object();
}

// After the command, a frame of the test's own on the line: when it is the first the meter
// received, the command sent nothing.
bool NothingSent(SimProcess& sim) {
    QSerialPort port(sim.devicePath());
    if (!port.open(QIODevice::ReadWrite)) {
        // A port that does not open counts as a failure, because without the marker nothing is
        // known about what the command sent.
        return false;
    }
    const QByteArray marker = Frame(1, deln::Command::Read, deln::reg::kTest);
    port.write(marker);
    port.waitForBytesWritten(kWaitMs);
    // The wait ends at the first frame the simulator has recorded, whoever sent it. The whole list
    // must then be just the marker, so a frame left by the command makes the comparison fail. The
    // marker stays in the simulator's list, so a later comparison of requests needs a new
    // simulator.
    return QTest::qWaitFor([&] { return !sim.requests().isEmpty(); }, kWaitMs) &&
           sim.requests() == QList<QByteArray>{marker};
}

// The journal's entries as comparable lines: kind, meter, serial number, and the content, without
// what differs from run to run (the clock, the time sent, the seq an outcome names).
QStringList JournalLines(const QString& path) {
    QStringList lines;
    for (const deln::StoredEntry& e : testing_support::AllEntries(path)) {
        QStringList content;
        for (const auto& [key, value] : e.entry.content) {
            // The value sent is masked only for register 25, the clock; for the other registers it
            // is still compared. A value read back is masked only if it has the shape of a date
            // with a time, so value-after=150 stays as it is.
            const bool varies =
                key == QStringLiteral("Часы прибора") || key == QStringLiteral("pc-time") ||
                key == QStringLiteral("meter-time") || key == QStringLiteral("intent") ||
                (e.entry.kind == deln::EntryKind::WriteIntent &&
                 key == QStringLiteral("value-sent") &&
                 e.entry.Value(QStringLiteral("register")) == "25") ||
                (key == QStringLiteral("value-after") &&
                 QRegularExpression(
                     QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(value)
                     .hasMatch());
            // A masked entry keeps its key, so a missing, extra or reordered key still makes two
            // journals differ.
            content << key + QLatin1Char('=') + (varies ? QStringLiteral("*") : value);
        }
        // A missing meter or serial number is written as "-": a scan, which belongs to no single
        // meter, begins "bus-scan - - ".
        lines << deln::KindName(e.entry.kind) + QLatin1Char(' ') +
                     e.entry.meterNumber.value_or("-") + QLatin1Char(' ') +
                     e.entry.serialNumber.value_or("-") + QLatin1Char(' ') +
                     content.join(QLatin1Char('|'));
    }
    return lines;
}

}  // namespace

// Qt Test runs the private slots. The tests share the changed configuration that initTestCase
// makes once, while each starts its own simulator, so the requests it compares are those of its
// own commands. Tests that compare with the window also open a Session, which has a second
// simulator.
class CliTest : public QObject {
    Q_OBJECT

  private:
    // Holds the journals, configurations and traces of the whole run. Journals grow from one
    // command to the next, so a test that counts entries needs a file name no other test uses.
    QTemporaryDir dir_;
    // Set by Window() and ended by cleanup(). It stays null in the tests that need only the
    // command line.
    std::unique_ptr<Session> window_;
    QString file_;  // meter 7's configuration with three parameters changed

    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // deln-sim with meters 3, 7 and 12, for the command line.
    static bool StartSim(SimProcess& sim, const QStringList& options = {}) {
        QString error;
        // The numbers must stay the same as kMeters. Options such as --write-echo change how these
        // meters answer.
        const bool started =
            sim.start(options + QStringList{QStringLiteral("--device-number"), "3,7,12"}, error);
        if (!started) {
            // The reason is only logged here; the caller's QVERIFY on the returned value ends the
            // test.
            qWarning() << error;
        }
        return started;
    }

    // The window on a simulator of its own, addressing meter 7, its journal in `journal`.
    Session& Window(const QString& journal) {
        window_ = std::make_unique<Session>();
        QString error;
        if (!window_->start({}, kMeters, error)) {
            // QVERIFY returns without a value and so cannot be used in a function that returns a
            // reference. This stops the whole run instead.
            qFatal("%s", qPrintable(error));
        }
        // The journal and the meter number are set before the test presses any key, so the first
        // read is already recorded in this file and addressed to meter 7, the number the command
        // line is given.
        window_->form->SetJournal(journal);
        window_->form->Edit12->setText(QStringLiteral("7"));
        return *window_;
    }

  private Q_SLOTS:
    // Runs once before the tests. They rely on file_ differing from what the simulated meters
    // hold: meter 7 starts with a diameter of 200 and the file says 150, so a write that had no
    // effect would be noticed.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Meter 7 saved, then three of its parameters changed, so a write changes the meter.
        SimProcess sim;
        QVERIFY(StartSim(sim));
        const QString saved = Path("meter-7.json");
        const CliRun run = RunCli({"save", "--port", sim.devicePath(), "--number", "7", saved,
                                   "--journal", Path("setup.sqlite")});
        QCOMPARE(run.exit, 0);
        QFile in(saved);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QJsonObject doc = QJsonDocument::fromJson(in.readAll()).object();
        QJsonObject parameters = doc[QStringLiteral("parameters")].toObject();
        // Reading a member of a QJsonObject gives a copy, so the changed entry has to be put back
        // under its key. Only "value" is replaced; the rest of the entry stays as it was saved.
        const auto set = [&parameters](const char* key, double value) {
            QJsonObject entry = parameters[QLatin1String(key)].toObject();
            entry[QStringLiteral("value")] = value;
            parameters[QLatin1String(key)] = entry;
        };
        set("pipeDiameter", 150);
        set("speedCoefficient", 1.05);
        set("coefficientA", 1.3);
        // The parameters are a copy too: without this line the file would keep the old values.
        doc[QStringLiteral("parameters")] = parameters;
        file_ = Path("changed.json");
        QFile out(file_);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The default indented format puts a space after each colon. The edits in badInput_data
        // search for "value": 150 in exactly that spelling.
        out.write(QJsonDocument(doc).toJson());
    }

    // Runs after each test and each data row, also after a failed one, so the next test never
    // meets the previous window.
    void cleanup() { EndSession(window_, false); }

    // The scan asks what the window's "Поиск приборов" asks, finds the same meters and records
    // the same entry.
    void scanAsTheWindowScans() {
        Session& w = Window(Path("scan-window.sqlite"));
        // A QVERIFY that fails inside the lambda leaves only the lambda, not the test; it is still
        // recorded as a failure.
        scan_dialog::InDialog(*w.form, [](scan_dialog::Dialog& d) { QVERIFY(d.scan(1, 20)); });
        // Twenty numbers asked and three meters found make 23 requests. Waiting for them keeps the
        // comparison below from seeing a scan that is still under way.
        QVERIFY(w.waitRequests(23));

        SimProcess sim;
        QVERIFY(StartSim(sim));
        // No first number is given, while the window scans from 1. The equal requests and the
        // entry with from=1 show that the command starts at 1 by itself.
        const CliRun run =
            RunCli({"scan", "--port", sim.devicePath(), "--to", "20", "--json", "--trace",
                    Path("scan-trace.txt"), "--journal", Path("scan-cli.sqlite")});
        QCOMPARE(run.exit, 0);
        QCOMPARE(Requests(sim.requests()), Requests(w.sim.requests()));
        const QJsonArray meters = Json(run.out)[QStringLiteral("meters")].toArray();
        QCOMPARE(meters.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The command must list the meters in the order of kMeters, as the result at position
            // i is compared with the bank at position i.
            const deln::sim::RegisterBank& bank = w.banks()[static_cast<std::size_t>(i)];
            const QJsonObject m = meters[i].toObject();
            QCOMPARE(m[QStringLiteral("number")].toInt(), bank.deviceNumber);
            QCOMPARE(m[QStringLiteral("serialNumber")].toInt(), bank.serialNumber);
            QCOMPARE(m[QStringLiteral("version")].toString(),
                     QStringLiteral("%1.%2").arg(bank.versionMajor).arg(bank.versionMinor));
        }
        const QStringList journal = JournalLines(Path("scan-window.sqlite"));
        // The window's entry is compared with a literal first. Comparing the two journals alone
        // would also pass if both were empty or wrong in the same way.
        QCOMPARE(
            journal,
            QStringList{QStringLiteral(
                "bus-scan - - from=1|to=20|found=3 (4711, 3.2); 7 (4712, 3.2); 12 (4713, 3.2)")});
        QCOMPARE(JournalLines(Path("scan-cli.sqlite")), journal);
        // Its own trace in the program's format: every request it wrote, as the meter got it.
        QFile trace(Path("scan-trace.txt"));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        QList<QByteArray> written;
        for (const QByteArray& line : trace.readAll().split('\n')) {
            // Lines that are not trace records, such as the empty piece after the last line break,
            // are skipped, and so are records in the other direction. The rest must match the
            // simulator's list in number, order and bytes.
            const auto record = deln::ParseTraceLine(line.toStdString());
            if (record && record->direction == "TX") {
                written << e2e::ToQt(record->bytes);
            }
        }
        QCOMPARE(written, sim.requests());
    }

    // read is F1; save is F1 and "Сохранить конфигурацию ...": the same file but for the moment
    // of the read.
    void readAndSaveAsF1() {
        Session& w = Window(Path("read-window.sqlite"));
        const QString windowFile = Path("window-save.json");
        // The chooser supplies the path when the menu item is triggered. It refers to a local
        // variable, so the item must be triggered before this test returns.
        w.form->ConfigFiles().SetPathChooser(
            [&windowFile](deln::ConfigCommand, const QString&) { return windowFile; });
        w.press(Qt::Key_F1);
        QVERIFY(w.waitRequests(static_cast<qsizetype>(deln::kReadAllList.size())));
        QVERIFY(w.waitAnswered());
        // Saving needs a completed read. The requests having gone out and been answered is not
        // enough: the window must also have taken the values in.
        QTRY_VERIFY_WITH_TIMEOUT(w.form->ConfigFiles().MeterRead(), kWaitMs);
        w.form->SaveConfigItem->trigger();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));

        SimProcess sim;
        QVERIFY(StartSim(sim));
        const QString cliFile = Path("cli-save.json");
        const CliRun read = RunCli({"read", "--port", sim.devicePath(), "--number", "7", "--json",
                                    "--journal", Path("read-cli.sqlite")});
        QCOMPARE(read.exit, 0);
        QCOMPARE(read.err, QString());  // no progress into a pipe
        // Compared before the save runs: the simulator's list keeps growing, and afterwards it
        // holds two passes.
        QCOMPARE(Requests(sim.requests()), Requests(w.sim.requests()));
        const QJsonObject json = Json(read.out);
        QCOMPARE(json[QStringLiteral("serialNumber")].toInt(), w.banks()[1].serialNumber);
        const QJsonArray values = json[QStringLiteral("values")].toArray();
        QCOMPARE(values.first().toObject()[QStringLiteral("name")].toString(),
                 QStringLiteral("Rтепловое"));

        const CliRun save = RunCli({"save", "--port", sim.devicePath(), "--number", "7", cliFile,
                                    "--journal", Path("read-cli.sqlite")});
        QCOMPARE(save.exit, 0);
        QVERIFY2(save.out.contains("сохранена"), save.out.constData());
        const QStringList once = Requests(w.sim.requests());
        // Save reads the meter again and does not use the earlier read, so the simulator has seen
        // the same list twice.
        QCOMPARE(Requests(sim.requests()), once + once);
        // The files are compared as parsed JSON, so spacing does not count. Only the moment of
        // reading is taken out; a difference in any other value fails the test.
        const auto withoutReadAt = [](const QString& path) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
            QJsonObject meter = doc[QStringLiteral("meter")].toObject();
            meter.remove(QStringLiteral("readAt"));
            doc[QStringLiteral("meter")] = meter;
            return doc;
        };
        QCOMPARE(withoutReadAt(cliFile), withoutReadAt(windowFile));
        // The window's journal: the read and the file saved; the command line's: two reads (its
        // read and its save's) and the file saved.
        const QStringList windowLines = JournalLines(Path("read-window.sqlite"));
        const QStringList cliLines = JournalLines(Path("read-cli.sqlite"));
        // The sizes are checked first because the lines below index into both lists.
        QCOMPARE(windowLines.size(), 2);
        QCOMPARE(cliLines.size(), 3);
        QCOMPARE(cliLines[0], windowLines[0]);
        QCOMPARE(cliLines[1], windowLines[0]);
        // Only the start is compared, as the window and the command saved to files of different
        // names.
        QVERIFY(cliLines[2].startsWith(QStringLiteral("config-file 7 4712 action=сохранение")));
    }

    // write is F1, "Загрузить конфигурацию ...", Ctrl+F1 and F1 again; --dry-run lists the same
    // write frames and sends nothing.
    void writeAsCtrlF1() {
        Session& w = Window(Path("write-window.sqlite"));
        w.form->ConfigFiles().SetPathChooser(
            [this](deln::ConfigCommand, const QString&) { return file_; });
        w.press(Qt::Key_F1);
        QVERIFY(w.waitRequests(static_cast<qsizetype>(deln::kReadAllList.size())));
        QVERIFY(w.waitAnswered());
        // The file is loaded only after this, so that the window knows the values the file will
        // replace; the journal entry checked below has value-before=200.
        QTRY_VERIFY_WITH_TIMEOUT(w.form->ConfigFiles().MeterRead(), kWaitMs);
        w.form->LoadConfigItem->trigger();
        QCOMPARE(w.messages.size(), 1);  // the changes loaded
        w.press(Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(w.waitAnswered());
        w.press(Qt::Key_F1);
        // Two full reads and the eight writes between them: registers 9, 17, 53, 50, 21, 20, 25
        // and 24.
        QVERIFY(w.waitRequests(2 * static_cast<qsizetype>(deln::kReadAllList.size()) + 8));
        QVERIFY(w.waitAnswered());
        const QStringList windowRequests = Requests(w.sim.requests());
        // The diameter 150 is 96 in hex and goes out low byte first, as 96 00. This shows that the
        // loaded file reached the wire before the list serves as the model for the command.
        QVERIFY(windowRequests.contains(QStringLiteral("7:9 W 96 00")));

        SimProcess sim;
        QVERIFY(StartSim(sim));
        const CliRun dry = RunCli({"write", "--port", sim.devicePath(), "--number", "7", "--config",
                                   file_, "--dry-run", "--json"});
        QCOMPARE(dry.exit, 0);
        QVERIFY(NothingSent(sim));
        QStringList planned;
        for (const QJsonValue& f : Json(dry.out)[QStringLiteral("frames")].toArray()) {
            // Going from hex to bytes and back gives lower case without separators, so the way the
            // command prints its frames does not affect the comparison.
            planned << QString::fromLatin1(
                QByteArray::fromHex(f.toObject()[QStringLiteral("hex")].toString().toLatin1())
                    .toHex());
        }
        QList<QByteArray> windowWrites;
        for (const QByteArray& f : w.sim.requests()) {
            if (static_cast<std::uint8_t>(f[deln::kFrameCommand]) == 1) {
                windowWrites << f;
            }
        }
        // The clock frame is counted here although its bytes are not compared below, so a plan
        // without it would still fail.
        QCOMPARE(planned.size(), windowWrites.size());
        for (qsizetype i = 0; i < planned.size(); ++i) {
            // The clock's frame carries the time at which it was built, which differs between the
            // window and the command.
            if (e2e::RegisterOf(windowWrites[i]) != deln::reg::kClock) {
                QCOMPARE(planned[i], QString::fromLatin1(windowWrites[i].toHex()));
            }
        }

        // The first simulator has already received the marker of NothingSent, so its list could
        // not equal the window's.
        SimProcess fresh;
        QVERIFY(StartSim(fresh));
        const CliRun run = RunCli({"write", "--port", fresh.devicePath(), "--number", "7",
                                   "--config", file_, "--journal", Path("write-cli.sqlite")});
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.out.contains("записаны в прибор № 7"), run.out.constData());
        QCOMPARE(Requests(fresh.requests()), windowRequests);
        const QStringList journal = JournalLines(Path("write-window.sqlite"));
        QVERIFY(journal.first().startsWith(QStringLiteral("read 7 4712 ")));
        QVERIFY(
            journal.contains(QStringLiteral("write-intent 7 4712 register=9|value-before=200|"
                                            "value-sent=150|parameter=Диаметр|origin=из файла")));
        QVERIFY(journal.last().contains(QStringLiteral("|Диаметр=150|")));
        // The checks above make sure the window's journal holds the first read of meter 7, the
        // intent from 200 to 150 and a last entry with the new diameter. Equality then carries all
        // of that over to the command's journal.
        QCOMPARE(JournalLines(Path("write-cli.sqlite")), journal);
    }

    // clock: the read, then the clock step of Ctrl+F1 alone.
    void clockSetsThePcTime() {
        SimProcess sim;
        QVERIFY(StartSim(sim));
        // The times before and after the command enclose the moment at which it took the clock, so
        // the test needs no fixed time and no tolerance.
        const std::time_t before = std::time(nullptr);
        const CliRun run = RunCli({"clock", "--port", sim.devicePath(), "--number", "12",
                                   "--journal", Path("clock.sqlite")});
        const std::time_t after = std::time(nullptr);
        QCOMPARE(run.exit, 0);
        const QList<QByteArray> frames = sim.requests();
        QStringList expected;
        for (const std::uint8_t reg : deln::kReadAllList) {
            expected << QStringLiteral("12:%1").arg(reg);
        }
        expected << QStringLiteral("12:25 W clock") << QStringLiteral("12:24 W ");
        QCOMPARE(Requests(frames), expected);
        // The clock is the last frame but one, followed by the closing write. The comparison of
        // the whole list above guarantees that both are there.
        const QByteArray clock = Payload(frames[frames.size() - 2]);
        bool inTime = false;
        // Tries each second of the interval: with before at 100 and after at 102 the payload may
        // match 100, 101 or 102. The time is local time, as the clock is expected to show it.
        for (std::time_t t = before; t <= after; ++t) {
            std::tm local{};
            localtime_r(&t, &local);
            const deln::ClockBytes bytes = deln::ClockFromTm(local);
            inTime = inTime || clock == QByteArray(reinterpret_cast<const char*>(bytes.data()), 7);
        }
        QVERIFY2(inTime, clock.toHex(' ').constData());
        const auto entries = testing_support::AllEntries(Path("clock.sqlite"));
        const auto clocks = testing_support::OfKind(entries, deln::EntryKind::Clock);
        QCOMPARE(clocks.size(), std::size_t{1});
        const auto outcomes = testing_support::OfKind(entries, deln::EntryKind::WriteOutcome);
        // Two writes give two outcomes, one for register 25 and one for the closing register 24.
        // The clock is written first, so the outcome at index 0 is its own.
        QCOMPARE(outcomes.size(), std::size_t{2});
        QCOMPARE(outcomes[0].entry.Value(QStringLiteral("outcome")), deln::OutcomeAnswered());
    }

    // How a meter answers a write is its own: meters that echo no write, or not the closing
    // one, are judged by what they hold when read back. The journal says which echo was missing.
    void cloneJudgesByReadingBack_data() {
        QTest::addColumn<QString>("echo");
        QTest::newRow("no echo") << QStringLiteral("none");
        QTest::newRow("no closing echo") << QStringLiteral("no-closing");
    }
    void cloneJudgesByReadingBack() {
        QFETCH(QString, echo);
        SimProcess sim;
        QVERIFY(StartSim(sim, {QStringLiteral("--write-echo"), echo}));
        // The text behind qPrintable lives until the end of this statement, long enough for Path
        // to use it. Each data row gets its own journal, so their entries do not add up.
        const QString journal = Path(qPrintable(QStringLiteral("echo-%1.sqlite").arg(echo)));
        const CliRun run = RunCli({"clone", "--port", sim.devicePath(), "--config", file_,
                                   "--numbers", "3,12", "--journal", journal});
        const QString out = QString::fromUtf8(run.out);
        // The output goes into the failure message, because the exit status alone would not say
        // which meter failed.
        QVERIFY2(run.exit == 0, qPrintable(out + run.err));
        // The pattern allows any number of spaces between the columns, so their width may change.
        // The line break in front ties the 3 to the start of a row.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\n3 +4711 +записан и проверен"))),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Записано и проверено приборов: 2 из 2")),
                 qPrintable(out));
        // An outcome names its intent by sequence number, as text. Both maps therefore use that
        // text as the key, and the loop below can look up the outcome that belongs to each
        // register.
        QMap<QString, QString> outcomeOf;  // intent seq -> outcome
        QMap<QString, int> registerOf;
        for (const deln::StoredEntry& e : testing_support::AllEntries(journal)) {
            if (e.entry.kind == deln::EntryKind::WriteIntent) {
                registerOf[QString::number(e.seq)] =
                    e.entry.Value(QStringLiteral("register"))->toInt();
            } else if (e.entry.kind == deln::EntryKind::WriteOutcome) {
                outcomeOf[*e.entry.Value(QStringLiteral("intent"))] =
                    *e.entry.Value(QStringLiteral("outcome"));
            }
        }
        // Two meters with seven intents each. The count also guards the loop below, which would
        // pass without checking anything if the map were empty.
        QCOMPARE(registerOf.size(), 2 * 7);
        for (auto it = registerOf.cbegin(); it != registerOf.cend(); ++it) {
            // With "none" no write counts as echoed; with "no-closing" each one does except the
            // closing register. An intent without an outcome gives an empty text from value(),
            // which matches neither result.
            const bool echoed =
                echo == QStringLiteral("no-closing") && it.value() != deln::reg::kCloseWrite;
            QCOMPARE(outcomeOf.value(it.key()),
                     echoed ? deln::OutcomeAnswered() : deln::OutcomeNoAnswer());
        }
    }

    // The clock of a meter that does not echo it: read back to say what it holds.
    void clockOfAMeterThatDoesNotEcho() {
        SimProcess sim;
        QVERIFY(StartSim(sim, {QStringLiteral("--write-echo"), QStringLiteral("none")}));
        const CliRun run = RunCli({"clock", "--port", sim.devicePath(), "--number", "12",
                                   "--journal", Path("clock-no-echo.sqlite")});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        QStringList expected;
        for (const std::uint8_t reg : deln::kReadAllList) {
            expected << QStringLiteral("12:%1").arg(reg);
        }
        const QStringList written = {QStringLiteral("12:25 W clock"), QStringLiteral("12:24 W ")};
        // The second full read is what the missing echo adds: in clockSetsThePcTime, where the
        // meter echoes, the requests end with the two writes.
        QCOMPARE(Requests(sim.requests()), expected + written + expected);
    }

    // A journal that cannot take the write's intents (here: a file that is no journal): no
    // write frame leaves, and the command says why and exits 3.
    void unusableJournalStopsTheWrite() {
        const QString journal = Path("not-a-journal.sqlite");
        {
            // The inner block closes the file, and so writes its text to disk, before the command
            // opens it as a journal.
            QFile file(journal);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a journal\n");
        }
        SimProcess sim;
        QVERIFY(StartSim(sim));
        const CliRun run = RunCli({"write", "--port", sim.devicePath(), "--number", "7", "--config",
                                   file_, "--journal", journal});
        QCOMPARE(run.exit, 3);
        QVERIFY2(
            run.err.contains(QStringLiteral("Запись остановлена: журнал недоступен — Журнал ")),
            qPrintable(run.err));
        // The message must name each register left unwritten, in writing order, down to the clock
        // 25 and the closing 24.
        QVERIFY2(run.err.contains(
                     QStringLiteral("; не записаны регистры 9, 17, 53, 50, 21, 20, 25, 24")),
                 qPrintable(run.err));
        // Reads may have gone out before the journal was found unusable, so only lines that
        // Requests has marked as writes are refused.
        for (const QString& r : Requests(sim.requests())) {
            QVERIFY2(!r.contains(QStringLiteral(" W")), qPrintable(r));
        }
    }

    // A silent meter in the middle: the others are written and checked, the summary names it.
    void cloneGoesOnPastASilentMeter() {
        SimProcess sim;
        QVERIFY(StartSim(sim));
        // Number 5 is not among the simulator's meters, so nothing answers for it. It stands
        // between two that exist, which shows that the command goes on after the failure.
        const CliRun run = RunCli({"clone", "--port", sim.devicePath(), "--config", file_,
                                   "--numbers", "3,5,7", "--journal", Path("clone.sqlite")});
        // One silent meter is enough for status 3, although the other two were written and
        // checked.
        QCOMPARE(run.exit, 3);
        const QString out = QString::fromUtf8(run.out);
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\n3 +4711 +записан и проверен"))),
                 qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(
                     QStringLiteral("\\n5 +нет ответа +Прибор № 5 не отвечает"))),
                 qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\n7 +4712 +записан и проверен"))),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Записано и проверено приборов: 2 из 3")),
                 qPrintable(out));
        QVERIFY(run.err.contains(QStringLiteral("Прибор № 5 не отвечает")));
        // Meters 3 and 7 got the same requests; meter 5 the read only.
        const QStringList requests = Requests(sim.requests());
        QStringList readAll;
        for (const std::uint8_t reg : deln::kReadAllList) {
            readAll << QString::number(reg);
        }
        // Exactly one pass of reading and nothing after it: no write is tried on a meter that has
        // not answered.
        QCOMPARE(To(5, requests), readAll);
        QCOMPARE(To(3, requests), To(7, requests));
        QCOMPARE(To(3, requests).mid(0, readAll.size()), readAll);
        QVERIFY(To(3, requests).contains(QStringLiteral("9 W 96 00")));
        // The last requests are again a full read, the check after writing. Together with the
        // first read and the write of the diameter this fixes the order read, write, read.
        QCOMPARE(To(3, requests).mid(To(3, requests).size() - readAll.size()), readAll);
    }

    // Every message of the command line has its English, with each argument where the pattern
    // has it; --lang en gives it.
    void messagesInEnglish() {
        // This changes the language of the test process only; the command runs in a process of its
        // own and gets its language from --lang.
        deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::English);
        for (const char* pattern : deln::cli::kCliTextPatterns) {
            deln::MarkedText text{pattern, {}};
            // "%%1" with n put in gives "%1", then "%2" and so on. The loop stops at the first
            // number the pattern lacks, so a pattern with %1 and %2 gets the arguments <arg1> and
            // <arg2>.
            for (int n = 1; QString::fromUtf8(pattern).contains(QStringLiteral("%%1").arg(n));
                 ++n) {
                text.args.emplace_back(QStringLiteral("<arg%1>").arg(n).toStdString());
            }
            const QString english = deln::Tr(text);
            QVERIFY2(!cyrillic::HasCyrillic(english), qPrintable(english));
            // Each argument must turn up in the English text, which catches a translation that has
            // dropped a placeholder.
            for (std::size_t n = 1; n <= text.args.size(); ++n) {
                QVERIFY2(english.contains(QStringLiteral("<arg%1>").arg(n)), qPrintable(english));
            }
        }
        // Russian is put back because the tests that follow share this process and its
        // translations.
        deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::Russian);
        // The missing port is found before any line is opened, so this run needs no simulator.
        const CliRun run = RunCli({"read", "--number", "7"}, QStringLiteral("en"));
        QCOMPARE(run.exit, 2);
        QCOMPARE(run.err, QStringLiteral("deln-cli: The read command needs --port\n"
                                         "deln-cli: Help: deln-cli --help\n"));
    }

    // Progress goes to standard error when that is a terminal.
    void progressOnATerminal() {
        SimProcess sim;
        QVERIFY(StartSim(sim));
        // RunCli reads standard error through a pipe, where the command shows no progress, so this
        // test starts the process itself and gives it the terminal's slave end.
        PseudoTerminal terminal;
        QVERIFY(terminal.isValid());
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        cli.setProcessEnvironment(env);
        cli.setStandardErrorFile(terminal.slavePath());
        cli.start(QStringLiteral(DELN_CLI_PATH),
                  {"clock", "--port", sim.devicePath(), "--number", "3", "--journal",
                   Path("progress.sqlite"), "--lang", "ru"});
        QVERIFY(cli.waitForFinished(kWaitMs));
        QCOMPARE(cli.exitCode(), 0);
        // Text can arrive through the terminal after the process has ended, hence the wait. The
        // meter is read before it is written, so once the writing line is there the reading line
        // can be checked without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(terminal.received().contains("Прибор № 3: запись"), kWaitMs);
        QVERIFY(terminal.received().contains("Прибор № 3: чтение"));
    }

    // The rows expect status 2 for wrong arguments or file contents and 3 for a port that cannot
    // be opened.
    void badInput_data() {
        QTest::addColumn<QStringList>("args");  // %P is the simulator's port, %F a file
        QTest::addColumn<QByteArray>("file");   // the file's content
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        // An empty value leaves the changed configuration as it is, so the row fails only because
        // of its arguments.
        const QByteArray none;
        QTest::newRow("no port") << QStringList{"read", "--number", "7"} << none << 2
                                 << "Команде read нужен параметр --port";
        QTest::newRow("missing port")
            << QStringList{"read", "--port", "/dev/no-such-port", "--number", "7"} << none << 3
            << "/dev/no-such-port";
        QTest::newRow("number 0") << QStringList{"read", "--port", "%P", "--number", "0"} << none
                                  << 2 << "«0» не является номером прибора от 1 до 255";
        // The first number of the list is valid, so the row also shows that the whole list is
        // checked before anything is sent to meter 3.
        QTest::newRow("number 256")
            << QStringList{"clone", "--port", "%P", "--config", "%F", "--numbers", "3,256"} << none
            << 2 << "«256» не является номером прибора от 1 до 255";
        QTest::newRow("not JSON") << QStringList{"write", "--port",   "%P", "--number",
                                                 "7",     "--config", "%F"}
                                  << QByteArray("{") << 2 << "не является файлом JSON";
        // Renames the key, so the required one is missing from an otherwise complete file.
        QTest::newRow("bad key") << QStringList{"write", "--port",   "%P", "--number",
                                                "7",     "--config", "%F"}
                                 << QByteArray("pipeDiameter->pipeDiametr") << 2
                                 << "нет значения «parameters.pipeDiameter»";
        QTest::newRow("wrong type")
            << QStringList{"clone", "--port", "%P", "--numbers", "3,7", "--config", "%F"}
            << QByteArray("\"value\": 150->\"value\": \"150\"") << 2
            << "значение «parameters.pipeDiameter.value» должно быть целым числом";
        // 70000 is above the upper limit of 65535. The text 150 is found because initTestCase put
        // that diameter into the file.
        QTest::newRow("out of range")
            << QStringList{"write", "--port", "%P", "--number", "7", "--config", "%F"}
            << QByteArray("\"value\": 150->\"value\": 70000") << 2
            << "значение «parameters.pipeDiameter.value» вне допустимых пределов: допускается "
               "1–65535";
    }

    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, file);
        QFETCH(int, exit);
        QFETCH(QString, message);
        SimProcess sim;
        QVERIFY(StartSim(sim));
        // A file: the changed configuration with one edit "from->to", or the text itself.
        const QString path = Path("bad.json");
        QFile original(file_);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray content = original.readAll();
        // The position of the arrow is also the length of the text before it. For
        // "pipeDiameter->pipeDiametr" it is 12, so 12 characters are replaced by what begins at
        // 14.
        if (const qsizetype arrow = file.indexOf("->"); arrow >= 0) {
            // If the text to change were not in the file, the row would test an unchanged
            // configuration.
            QVERIFY(content.contains(file.left(arrow)));
            content.replace(content.indexOf(file.left(arrow)), arrow, file.mid(arrow + 2));
        } else if (!file.isEmpty()) {
            content = file;
        }
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(content);
        // Closing writes out the buffered text before the command reads the file.
        bad.close();
        args.replaceInStrings(QStringLiteral("%P"), sim.devicePath());
        args.replaceInStrings(QStringLiteral("%F"), path);
        const CliRun run = RunCli(args + QStringList{"--journal", Path("bad.sqlite")});
        QCOMPARE(run.exit, exit);
        QVERIFY2(run.err.startsWith(QStringLiteral("deln-cli: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        // Wrong input must be refused before the line is used, even when the port itself is fine.
        QVERIFY(NothingSent(sim));
    }

    // A line held by flow control: the read ends with the line's message once the write's
    // time-out has passed, and nothing of it reaches the meter afterwards.
    void heldLine() {
        SimProcess sim;
        QVERIFY(StartSim(sim));
        LineHold hold(sim.devicePath());
        // The hold has to be in place before the command opens the line, or its first request
        // could get through.
        QVERIFY(hold.hold(true));
        const CliRun run = RunCli({"read", "--port", sim.devicePath(), "--number", "7", "--journal",
                                   Path("held.sqlite")});
        QCOMPARE(run.exit, 3);
        QVERIFY2(run.err.contains(
                     QStringLiteral("Линия не принимает данные: запрос прибору № 7 не отправлен "
                                    "целиком")),
                 qPrintable(run.err));
        // Releasing the line comes first, so that the marker can pass. Bytes of the command still
        // waiting in the line would now arrive ahead of it and make the check fail.
        QVERIFY(hold.hold(false));
        QVERIFY(NothingSent(sim));
    }
};

// Supplies main() with the application object that the window's widgets need. The include after it
// brings in the meta-object code, which a Q_OBJECT class defined in a source file requires.
QTEST_MAIN(CliTest)
#include "cli_test.moc"
