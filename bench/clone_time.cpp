// deln-cli clone onto ten meters at 4800 baud, against deln-sim pacing its replies at that rate,
// timed from the command's start to its end, beside the wire time of its frames: every request
// and every reply it traced, at ten bits a byte, as a half-duplex line carries them one after
// the other.
//   clone-time [--runs N] [--meters M] [--baud B]
// prints one line per run, then the median.

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "link/trace.h"

namespace {

// Defaults for a run without arguments; main checks the ranges after parsing.
struct Options {
    int runs = 3;
    int meters = 10;
    int baud = 4800;
};

// One timed clone. The figures taken from the trace stay 0 if it cannot be opened.
struct Run {
    double elapsedMs = 0;
    double wireMs = 0;     // requests and replies
    double repliesMs = 0;  // replies alone
    double spanMs = 0;     // the trace's first request to its last reply
    int exit = -1;
};

// A trace line's local time with milliseconds.
QDateTime TraceTime(const std::string& text) {
    return QDateTime::fromString(QString::fromStdString(text),
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QProcessEnvironment Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns off leak detection in children built with AddressSanitizer, so that a leak report
    // cannot change the exit code judged here.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

// Runs the command line tool to its end and gives its exit code, or -1 if it did not start,
// crashed or took longer than ten minutes. Standard output is handed over only when asked for.
int Cli(const QStringList& args, QByteArray* out = nullptr) {
    QProcess cli;
    cli.setProcessEnvironment(Environment());
    cli.start(QStringLiteral(DELN_CLI_PATH), args);
    if (!cli.waitForFinished(600000)) {
        cli.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        cli.waitForFinished();
        return -1;
    }
    if (out != nullptr) {
        *out = cli.readAllStandardOutput();
    }
    return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

Run Measure(const Options& o, const QString& port, const QString& config, const QString& dir) {
    const QString trace = dir + QStringLiteral("/trace.txt");
    // Without this, a command that wrote no trace would be credited with the bytes of the run
    // before.
    QFile::remove(trace);
    const QStringList args = {"clone",
                              "--port",
                              port,
                              "--config",
                              config,
                              "--numbers",
                              QStringLiteral("1-%1").arg(o.meters),
                              "--baud",
                              QString::number(o.baud),
                              "--trace",
                              trace,
                              "--journal",
                              dir + "/journal.sqlite"};
    Run run;
    QElapsedTimer clock;
    // Started before the process is, so the elapsed time includes the tool's own start-up and
    // exit.
    clock.start();
    run.exit = Cli(args);
    run.elapsedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    QFile file(trace);
    if (file.open(QIODevice::ReadOnly)) {
        std::size_t tx = 0;
        std::size_t rx = 0;
        QDateTime first;
        QDateTime last;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Lines that do not parse as trace records are skipped. Everything not marked TX
            // counts as a reply.
            if (const auto record = deln::ParseTraceLine(line.toStdString())) {
                (record->direction == "TX" ? tx : rx) += record->bytes.size();
                if (!first.isValid()) {
                    first = TraceTime(record->time);
                }
                last = TraceTime(record->time);
            }
        }
        // With no record in the trace both times are invalid, and msecsTo gives 0.
        run.spanMs = static_cast<double>(first.msecsTo(last));
        // Ten bits a byte at 4800 baud make about 2.083 ms, so 1200 bytes take 2500 ms. Requests
        // and replies are added because they never overlap on the line.
        const double msPerByte = 10.0 * 1000.0 / o.baud;
        run.wireMs = static_cast<double>(tx + rx) * msPerByte;
        run.repliesMs = static_cast<double>(rx) * msPerByte;
    }
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Options o;
    // Arguments are read in pairs. An unknown name is passed over with its value, and a last name
    // without a value is ignored. A value that is no number reads as 0, which the range check
    // below refuses.
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) {
            o.runs = value;
        } else if (std::strcmp(argv[i], "--meters") == 0) {
            o.meters = value;
        } else if (std::strcmp(argv[i], "--baud") == 0) {
            o.baud = value;
        }
    }
    if (o.runs < 1 || o.meters < 1 || o.meters > 255 || o.baud < 50) {
        std::fprintf(stderr, "usage: clone-time [--runs N] [--meters 1..255] [--baud B]\n");
        return 2;
    }
    QTemporaryDir dir;
    QStringList numbers;
    for (int n = 1; n <= o.meters; ++n) {
        numbers << QString::number(n);
    }
    // One simulator serves the save and all the runs, answering for every number from 1 to the
    // meter count.
    QProcess sim;
    sim.setProcessEnvironment(Environment());
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(DELN_SIM_PATH),
              {"--baud", QString::number(o.baud), "--device-number", numbers.join(',')});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(20000)) {
        std::fprintf(stderr, "clone-time: deln-sim did not start\n");
        return 1;
    }
    // Drops the first word of the simulator's line and takes the rest as the port.
    const QString port = QString::fromUtf8(sim.readLine().trimmed()).section(' ', 1);
    // The file the clone writes: meter 1's own, saved by the command line.
    const QString config = dir.filePath(QStringLiteral("meter-1.json"));
    // Has to come before the first run, since each clone reads this file. Meter 1 is its source
    // and also one of the clone's targets.
    if (Cli({"save", "--port", port, "--number", "1", "--baud", QString::number(o.baud), config,
             "--journal", dir.filePath(QStringLiteral("journal.sqlite"))}) != 0) {
        std::fprintf(stderr, "clone-time: the configuration was not saved\n");
        return 1;
    }
    std::printf("clone of %d meters at %d baud on %s\n", o.meters, o.baud, qPrintable(port));
    std::vector<double> ratios;
    for (int r = 1; r <= o.runs; ++r) {
        const Run run = Measure(o, port, config, dir.path());
        // A ratio of 1 would mean that the command took no longer than its bytes need on the line.
        // Without wire time the ratio is set to 0 instead of dividing by it.
        const double ratio = run.wireMs > 0 ? run.elapsedMs / run.wireMs : 0;
        std::printf(
            "run %d: exit %d, %.0f ms (trace %.0f ms); wire %.0f ms (replies alone %.0f ms, "
            "received at %.0f baud); ratio %.3f\n",
            r, run.exit, run.elapsedMs, run.spanMs, run.wireMs, run.repliesMs,
            run.spanMs > 0 ? run.repliesMs * o.baud / run.spanMs : 0.0, ratio);
        // Checked after printing, so the figures of a failed run are still seen. No median follows
        // it.
        if (run.exit != 0) {
            return 1;
        }
        ratios.push_back(ratio);
    }
    // Sorting puts the median in the middle and the extremes at the ends. Three runs take index 1;
    // four take index 2, the upper of the middle pair. At least one run is guaranteed by the check
    // on the options.
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio median %.3f (min %.3f, max %.3f)\n", ratios[ratios.size() / 2],
                ratios.front(), ratios.back());
    sim.terminate();
    sim.waitForFinished();
    return 0;
}
