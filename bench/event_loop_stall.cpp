// How long the window's event loop stands still while Ctrl+F1 writes to a held line. The
// program's window runs offscreen on a deln-sim of its own, reads the meter (F1), then the line
// is held: the bench opens the same pseudo-terminal and stops its output (tcflow TCOOFF), as an
// adapter with CTS held does, so nothing the program writes leaves. Ctrl+F1 is posted to the
// event loop beside a 10 ms heartbeat timer, and the run ends at the first tick after the
// device's status line says "Сбой связи". The goal: no gap between two ticks over 50 ms.
//   event-loop-stall [--runs N]
// prints one line per run, then the medians and ranges. The exit code is 0 whether the goal is
// met or not; non-zero only when a run could not be measured.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "link/frame.h"
#include "link/registers.h"
#include "params/param_write.h"
#include "service/port/qt_serial_port.h"
#include "service/port/serial_port.h"
#include "service/port/serial_system.h"
#include "service/session/meter_line.h"
#include "service/session/session.h"
#include "service/text/window_texts.h"
#include "tests/e2e/meter_session.h"

namespace {

constexpr int kHeartbeatMs = 10;
constexpr double kGoalMs = 50;
constexpr qint64 kDeadlineMs = 60000;

// The device line's output stopped from a second descriptor of the same terminal. The stop is
// the terminal's, so it holds whatever the program writes through its own descriptor.
class HeldLine {
  public:
    explicit HeldLine(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~HeldLine() {
        if (fd_ >= 0) {
            release();
            ::close(fd_);
        }
    }
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;

    // True when the terminal now takes no output: a poll for writing finds it not ready.
    bool hold() {
        if (fd_ < 0 || ::tcflow(fd_, TCOOFF) != 0) {
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        return ::poll(&p, 1, 0) == 0;
    }
    bool release() { return fd_ >= 0 && ::tcflow(fd_, TCOON) == 0; }

  private:
    int fd_;
};

bool IsLinkFailed(const deln::MeterLine& line) {
    return line.Status() == deln::MarkedText{deln::text::kLinkFailed, {}};
}

struct WritePlan {
    int requests = 0;
    qint64 timeoutsMs = 0;  // every request's write time-out, added up
};

// What Ctrl+F1 will send from what the device line holds now, and how long a held line keeps
// it: each request waits out its own time-out.
WritePlan PlanOf(TForm1& form) {
    deln::ParamCells cells;
    for (int row = 0; row < static_cast<int>(cells.size()); ++row) {
        cells[static_cast<std::size_t>(row)] =
            form.MeterSession().Device().ValueText({deln::Grid::Parameters, row});
    }
    WritePlan plan;
    for (const deln::StepOutcome& step :
         deln::PlanParameterWrite(cells, form.DecimalSeparator(), deln::LocalTimeNow())) {
        for (const deln::WriteRequest& r : step.requests) {
            ++plan.requests;
            plan.timeoutsMs +=
                deln::WriteTimeoutMs(deln::kFrameOverhead + static_cast<qint64>(r.payload.size()));
        }
    }
    return plan;
}

struct Sample {
    double writeMs = 0;  // from the command's start until the status says "Сбой связи"
    double gapMs = 0;    // the longest gap between two heartbeat ticks
    int ticks = 0;
};

// One run on a fresh simulator and window; false when it could not be measured.
bool RunOnce(Sample& sample, WritePlan& plan) {
    e2e::SimProcess sim;
    QString error;
    if (!sim.start({}, error)) {
        std::fprintf(stderr, "event-loop-stall: %s\n", qPrintable(error));
        return false;
    }
    TForm1 form(new deln::QtSerialPort(deln::DevicePortSettings(sim.devicePath())),
                new deln::QtSerialPort(deln::ReferencePortSettings(deln::FirstSerialPortName())));
    form.SetMessageHook([](const QString& text) {
        std::fprintf(stderr, "event-loop-stall: message: %s\n", qPrintable(text));
    });
    form.OpenAtStart();
    form.show();
    deln::MeterLine& device = form.MeterSession().Device();

    form.RunGuarded([&form] { form.N18Click(nullptr); });
    const bool read = QTest::qWaitFor(
        [&] {
            return std::all_of(deln::kReadAllList.begin(), deln::kReadAllList.end(),
                               [&](std::uint8_t reg) { return device.Answered(reg); });
        },
        e2e::kWaitMs);
    if (!read || device.Status() != deln::MarkedText{deln::text::kLinkOk, {}}) {
        std::fprintf(stderr, "event-loop-stall: F1 did not read the meter (status \"%s\")\n",
                     device.Status().Compose().c_str());
        return false;
    }
    plan = PlanOf(form);

    HeldLine line(sim.devicePath());
    if (!line.hold()) {
        std::fprintf(stderr, "event-loop-stall: could not hold %s\n", qPrintable(sim.devicePath()));
        return false;
    }
    const qsizetype requestsBefore = sim.requests().size();

    QEventLoop loop;
    QElapsedTimer command;
    QElapsedTimer sinceTick;
    QElapsedTimer overall;
    bool failed = false;
    bool timedOut = false;
    QObject::connect(&device, &deln::MeterLine::statusChanged, &loop, [&](const deln::MarkedText&) {
        if (!failed && command.isValid() && IsLinkFailed(device)) {
            failed = true;
            sample.writeMs = static_cast<double>(command.nsecsElapsed()) / 1e6;
        }
    });
    // The run ends at the first tick after the failure, so a stall that ends with the command
    // is counted whole.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(kHeartbeatMs);
    QObject::connect(&heartbeat, &QTimer::timeout, &loop, [&] {
        sample.gapMs = std::max(sample.gapMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        ++sample.ticks;
        if (failed) {
            loop.quit();
        } else if (overall.elapsed() > kDeadlineMs) {
            timedOut = true;
            loop.quit();
        }
    });
    QTimer::singleShot(0, &form, [&form, &command] {
        command.start();
        form.RunGuarded([&form] { form.N26Click(nullptr); });
    });
    overall.start();
    sinceTick.start();
    heartbeat.start();
    loop.exec();
    heartbeat.stop();

    // Nothing may have left while the line was held, or the write was never held.
    const qsizetype passed = sim.requests().size() - requestsBefore;
    line.release();
    if (timedOut) {
        std::fprintf(stderr, "event-loop-stall: no \"Сбой связи\" within %lld ms (status \"%s\")\n",
                     static_cast<long long>(kDeadlineMs), device.Status().Compose().c_str());
        return false;
    }
    if (passed != 0) {
        std::fprintf(stderr, "event-loop-stall: %lld request(s) reached the meter while held\n",
                     static_cast<long long>(passed));
        return false;
    }
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: event-loop-stall [--runs N]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    std::vector<double> writes;
    std::vector<double> gaps;
    WritePlan plan;
    for (int run = 0; run < runs; ++run) {
        Sample s;
        if (!RunOnce(s, plan)) {
            return 1;
        }
        writes.push_back(s.writeMs);
        gaps.push_back(s.gapMs);
        std::printf(
            "run %d: held write %.1f ms (%d requests, time-outs %lld ms), heartbeat ticks %d, "
            "longest gap %.1f ms (%s)\n",
            run + 1, s.writeMs, plan.requests, static_cast<long long>(plan.timeoutsMs), s.ticks,
            s.gapMs, s.gapMs <= kGoalMs ? "met" : "missed");
        std::fflush(stdout);
    }
    // The goal is for every run: the worst gap decides.
    const double worst = *std::max_element(gaps.begin(), gaps.end());
    std::printf(
        "Ctrl+F1 on a held line, %d run(s): held write median %.1f ms (%.1f-%.1f); longest gap "
        "median %.1f ms (%.1f-%.1f); goal <= %.0f ms in every run: %s\n",
        runs, Median(writes), *std::min_element(writes.begin(), writes.end()),
        *std::max_element(writes.begin(), writes.end()), Median(gaps),
        *std::min_element(gaps.begin(), gaps.end()), worst, kGoalMs,
        worst <= kGoalMs ? "met" : "missed");
    return 0;
}
