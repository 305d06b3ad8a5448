// The program's "Поиск приборов" over device numbers 1 to 100 at 4800 baud, against deln-sim
// pacing its replies at that rate with three meters on the line (3, 7 and 12), timed from the
// click on "Начать" to the end of the scan. Beside it the limit: 100 × (a request and its reply
// on the wire + the margin), ScanTimeLimit(100, 4800). The window runs offscreen.
//   scan-time [--runs N] [--screenshot FILE.png]
// prints one line per run, then the median; --screenshot saves the dialog as the first run left
// it, with meter 7 selected.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "link/bus_scan.h"
#include "service/port/qt_serial_port.h"
#include "tests/e2e/meter_session.h"
#include "tests/window/scan_dialog.h"

namespace {

constexpr int kFirst = 1;
constexpr int kLast = 100;
constexpr int kBaud = 4800;
constexpr int kMeters = 3;

// Ends a wait when the scan's start button is enabled again: the scan is over. An event, not
// a poll, so the measurement adds no wake-ups of its own to the scan's.
class EndOfScan : public QObject {
  public:
    EndOfScan(QPushButton* start, QEventLoop& loop) : start_(start), loop_(loop) {
        start_->installEventFilter(this);
    }
    ~EndOfScan() override { start_->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == start_ && event->type() == QEvent::EnabledChange && start_->isEnabled()) {
            loop_.quit();
        }
        return false;
    }

  private:
    QPushButton* start_;
    QEventLoop& loop_;
};

// One scan on a fresh simulator; the time in ms, or a negative number on failure.
double RunOnce(QString& found, qsizetype& requests, const QString& screenshot) {
    e2e::SimProcess sim;
    QString error;
    if (!sim.start({"--baud", QString::number(kBaud), "--device-number", "3,7,12"}, error)) {
        std::fprintf(stderr, "scan-time: %s\n", qPrintable(error));
        return -1;
    }
    TForm1 form(new deln::QtSerialPort(deln::DevicePortSettings(sim.devicePath())),
                new deln::QtSerialPort(deln::ReferencePortSettings(deln::FirstSerialPortName())));
    form.SetMessageHook([](const QString& text) {
        std::fprintf(stderr, "scan-time: message: %s\n", qPrintable(text));
    });
    form.OpenAtStart();  // the port's opening is not the scan's time
    double ms = -1;
    scan_dialog::InDialog(form, [&](scan_dialog::Dialog& d) {
        d.first->setValue(kFirst);
        d.last->setValue(kLast);
        QEventLoop loop;
        EndOfScan end(d.start, loop);
        QElapsedTimer clock;
        clock.start();
        d.start->click();
        if (!d.start->isEnabled()) {
            loop.exec();
        }
        ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        found = d.rows().join(QStringLiteral(", "));
        if (d.found->rowCount() != kMeters) {
            std::fprintf(stderr, "scan-time: %s\n", qPrintable(d.status->text()));
            ms = -1;
        }
        if (!screenshot.isEmpty()) {
            d.found->selectRow(1);
            if (!d.dialog.grab().save(screenshot)) {
                std::fprintf(stderr, "scan-time: could not save %s\n", qPrintable(screenshot));
                ms = -1;
            }
        }
    });
    requests = sim.requests().size();
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 1;
    QString screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: scan-time [--runs N] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    const auto limit = deln::ScanTimeLimit(kLast - kFirst + 1, kBaud);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QString found;
        qsizetype requests = 0;
        const double ms = RunOnce(found, requests, run == 0 ? screenshot : QString());
        if (ms < 0) {
            return 1;
        }
        times.push_back(ms);
        std::printf("run %d: %.1f ms, %lld requests on the line, found %s\n", run + 1, ms,
                    static_cast<long long>(requests), qPrintable(found));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf(
        "scan %d-%d at %d baud: median %.1f ms (%.1f-%.1f) of %d run(s); limit %d x %lld ms = "
        "%lld ms; ratio %.3f\n",
        kFirst, kLast, kBaud, median, times.front(), times.back(), runs, kLast - kFirst + 1,
        static_cast<long long>(deln::ScanTimeout(kBaud).count()),
        static_cast<long long>(limit.count()), median / static_cast<double>(limit.count()));
    return median <= static_cast<double>(limit.count()) ? 0 : 1;
}
