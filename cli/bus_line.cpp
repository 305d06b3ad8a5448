#include "cli/bus_line.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "service/journal/entry_contents.h"
#include "service/journal/journal_keeper.h"
#include "service/journal/meter_journal.h"
#include "service/port/line_channel.h"
#include "service/port/line_scan.h"
#include "service/port/qt_serial_port.h"
#include "service/port/serial_port.h"
#include "service/text/separator.h"
#include "link/register_table.h"
#include "link/registers.h"

namespace deln::cli {

namespace {

// The registers a read-all pass is whole without: every value of the grids, the identity, the
// clock and the flows.
bool ReadAllAwaits(const RegisterInfo& info) {
    return info.Readable() &&
           (info.grid != Grid::None || info.reg == reg::kSerialNumber ||
            info.reg == reg::kVersion || info.reg == reg::kClock || info.reg == reg::kFlows);
}

std::vector<std::uint8_t> NotAnswered(const MeterLine& line) {
    std::vector<std::uint8_t> missing;
    for (const RegisterInfo& info : kRegisterTable) {
        if (ReadAllAwaits(info) && !line.Answered(info.reg)) {
            missing.push_back(info.reg);
        }
    }
    return missing;
}

}  // namespace

BusLine::BusLine(const QString& port, int baud, const std::string& trace, JournalKeeper* keeper)
    : line_(PortRole::Device, "") {
    PortSettings settings = DevicePortSettings(port);
    settings.baudRate = baud;
    port_ = new QtSerialPort(settings, this);
    if (!trace.empty()) {
        trace_ = std::make_unique<TraceFile>(trace);
    }
    channel_ = std::make_unique<LineChannel>(port_, line_, "ComDataPacket1", this);
    channel_->SetTrace(trace_.get());
    channel_->SetDeviceNumber([this] { return static_cast<std::uint8_t>(number_); });
    connect(&line_, &MeterLine::replied, this, [this](const DecodeResult& result) {
        ++replies_;
        if (const auto it = awaited_.find(result.reg); it != awaited_.end()) {
            awaited_.erase(it);
        }
    });
    if (keeper != nullptr) {
        journal_ = std::make_unique<MeterJournal>(
            *keeper, line_, [this] { return port_->name(); },
            [this] { return std::optional<QString>(QString::number(number_)); },
            [] { return DecimalSeparator(); });
    }
}

BusLine::~BusLine() {
    if (journal_) {
        journal_->Flush();
    }
    channel_.reset();
}

void BusLine::Open() {
    port_->open();
}

QString BusLine::PortName() const {
    return SystemLocation(port_->name());
}

int BusLine::Baud() const {
    return port_->settings().baudRate;
}

int BusLine::QuietMs() const {
    return 1000 + static_cast<int>(ScanTimeout(Baud()).count());
}

PassEnd BusLine::Run(std::unique_ptr<LinePass> pass) {
    std::optional<PassEnd> ended;
    QEventLoop loop;
    channel_->Run(std::move(pass), PassKind::Command, [&ended, &loop](const PassEnd& end) {
        ended = end;
        loop.quit();
    });
    if (!ended) {
        loop.exec();
    }
    return *ended;
}

void BusLine::WaitReplies(const std::function<bool()>& done) {
    if (done()) {
        return;
    }
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(QuietMs());
    connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto watch = connect(&line_, &MeterLine::replied, &loop, [&] {
        if (done()) {
            loop.quit();
        } else {
            quiet.start();
        }
    });
    quiet.start();
    loop.exec();
    disconnect(watch);
}

ReplyWait BusLine::Outcome(const PassEnd& end, std::vector<std::uint8_t> missing,
                           bool anyCame) const {
    ReplyWait wait;
    wait.end = end;
    wait.missing = std::move(missing);
    if (end.error || !end.allFull || !end.Done()) {
        wait.outcome = LineOutcome::LineFailed;
    } else if (wait.missing.empty()) {
        wait.outcome = LineOutcome::Answered;
    } else {
        wait.outcome = anyCame ? LineOutcome::Partly : LineOutcome::Silent;
    }
    return wait;
}

ReplyWait BusLine::ReadAll() {
    const int before = replies_;
    std::optional<PassEnd> ended;
    QEventLoop loop;
    channel_->ReadAll(ShortWrites::EndThePass, [&ended, &loop](const PassEnd& end) {
        ended = end;
        loop.quit();
    });
    if (!ended) {
        loop.exec();
    }
    if (journal_) {
        journal_->ReadAllEnded();
    }
    if (ended->Done() && ended->allFull) {
        WaitReplies([this] { return NotAnswered(line_).empty(); });
    }
    // What came is all the read will have: its entry goes now.
    if (journal_) {
        journal_->Flush();
    }
    return Outcome(*ended, NotAnswered(line_), replies_ > before);
}

ReplyWait BusLine::WriteParameters(
    const std::function<void(const std::string&, bool refused)>& show) {
    return Write(ParameterWrite(
                     [this](int row) {
                         return line_.ValueText({Grid::Parameters, row});
                     },
                     &LocalTimeNow, DecimalSeparator()),
                 show);
}

ReplyWait BusLine::SetClock(const std::function<void(const std::string&, bool refused)>& show) {
    return Write(ParameterWrite::ClockOnly(&LocalTimeNow), show);
}

ReplyWait BusLine::Write(ParameterWrite write,
                         const std::function<void(const std::string&, bool refused)>& show) {
    awaited_.clear();
    const int before = replies_;
    WriteWatch journal = journal_ ? journal_->Watch() : WriteWatch{};
    std::optional<std::uint8_t> sending;
    // The message of a step comes after its refusal is recorded, as the window shows it.
    bool refused = false;
    WriteWatch watch{[&](const WriteRequest& request) {
                         if (journal.sending) {
                             journal.sending(request);
                         }
                         sending = request.reg;
                     },
                     [&](bool full) {
                         if (journal.sent) {
                             journal.sent(full);
                         }
                         if (full && sending) {
                             awaited_.insert(*sending);
                         }
                         sending.reset();
                     },
                     [&](std::uint8_t reg, const std::string& message) {
                         if (journal.refused) {
                             journal.refused(reg, message);
                         }
                         refused = true;
                     }};
    auto pass = std::make_unique<ParameterWritePass>(
        std::move(write), [this] { return static_cast<std::uint8_t>(number_); },
        [&show, &refused](const std::string& message) {
            show(message, std::exchange(refused, false));
        },
        std::move(watch));
    const PassEnd end = Run(std::move(pass));
    WaitReplies([this] { return awaited_.empty(); });
    if (journal_) {
        journal_->GiveUpEchoes();
    }
    std::vector<std::uint8_t> missing(awaited_.begin(), awaited_.end());
    awaited_.clear();
    return Outcome(end, std::move(missing), replies_ > before);
}

ScanResult BusLine::Scan(int first, int last, const std::function<void(const BusScan&)>& progress) {
    LineScan scanner(*channel_);
    QEventLoop loop;
    connect(&scanner, &LineScan::changed, &loop, [&] {
        progress(*scanner.Scan());
        if (!scanner.Running()) {
            loop.quit();
        }
    });
    scanner.Start(first, last);
    if (scanner.Running()) {
        loop.exec();
    }
    const BusScan& scan = *scanner.Scan();
    if (journal_) {
        journal_->RecordLine(EntryKind::BusScan, ScanContent(scan));
    }
    return ScanResult{.first = scan.First(),
                      .last = scan.Last(),
                      .state = scan.State(),
                      .found = scan.Found(),
                      .endedAt = scan.EndedAt(),
                      .status = scan.StatusText(),
                      .error = scanner.Error()};
}

}  // namespace deln::cli
