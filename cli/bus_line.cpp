/*
 * Turns the event-driven line service into blocking calls. A read or a write runs as a pass in a
 * local event loop, waits for its replies or echoes to settle and is then reduced to one outcome;
 * a scan drives the service's channel directly and returns its own result. The service and the
 * journal share the one meter line, whose replied signal raises a counter that tells a silent read
 * from a partial one.
 */
#include "cli/bus_line.h"

#include <QEventLoop>
#include <QTimer>

#include "link/registers.h"
#include "service/journal/entry_contents.h"
#include "service/journal/journal_keeper.h"
#include "service/journal/meter_journal.h"
#include "service/line_service.h"
#include "service/port/line_channel.h"
#include "service/port/line_scan.h"
#include "service/port/qt_serial_port.h"
#include "service/port/serial_port.h"
#include "service/text/separator.h"

namespace deln::cli {

BusLine::BusLine(const QString& port, int baud, const std::string& trace, JournalKeeper* keeper)
    : line_(PortRole::Device, "") {
    PortSettings settings = DevicePortSettings(port);
    settings.baudRate = baud;
    port_ = new QtSerialPort(settings, this);
    if (!trace.empty()) {
        trace_ = std::make_unique<TraceFile>(trace);
    }
    service_ = std::make_unique<LineService>(port_, line_, "ComDataPacket1", this);
    // The port must exist by now: the wait is worked out from the baud rate in its settings.
    service_->SetAnswerWait(QuietMs());
    LineChannel& channel = service_->Channel();
    channel.SetTrace(trace_.get());
    // The number is read at each call, so a later SetNumber takes effect without wiring the
    // channel again.
    channel.SetDeviceNumber([this] { return static_cast<std::uint8_t>(number_); });
    connect(&line_, &MeterLine::replied, this, [this] { ++replies_; });
    if (keeper != nullptr) {
        journal_ = std::make_unique<MeterJournal>(
            *keeper, line_, [this] { return port_->name(); },
            [this] { return std::optional<QString>(QString::number(number_)); },
            [] { return DecimalSeparator(); });
        service_->SetJournal(journal_.get());
    }
}

// The journal is declared after the service and so would be destroyed first. Flushing, detaching
// the journal and then deleting the service here keeps the service from holding a pointer to a
// journal that is gone.
BusLine::~BusLine() {
    service_->Flush();
    service_->SetJournal(nullptr);
    service_.reset();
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

// The callback holds references to locals of this function, which stay alive while the loop turns.
PassEnd BusLine::RunPass(const std::function<void(PassFinished)>& start) {
    std::optional<PassEnd> ended;
    QEventLoop loop;
    start([&ended, &loop](const PassEnd& end) {
        ended = end;
        loop.quit();
    });
    // A pass may end inside `start`, before the loop runs. That early quit would have no effect on
    // a later exec, which would then wait for a callback that has already come.
    if (!ended) {
        loop.exec();
    }
    return *ended;
}

void BusLine::WaitSettled(const std::function<bool()>& settling, void (LineService::*settled)()) {
    // Tested first, because a signal sent before the connection below would be missed and the loop
    // would not end.
    if (!settling()) {
        return;
    }
    QEventLoop loop;
    const auto watch = connect(service_.get(), settled, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(watch);
}

ReplyWait BusLine::Outcome(const PassEnd& end, std::vector<std::uint8_t> missing,
                           bool anyCame) const {
    ReplyWait wait;
    wait.end = end;
    wait.missing = std::move(missing);
    // A failed line outranks missing replies. Otherwise, with two registers missing, the outcome
    // is Partly if anything came and Silent if nothing did.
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
    // The counter runs for the life of the line, so only its growth counts: 12 before and 15 after
    // means that something came during this read.
    const int before = replies_;
    const PassEnd end = RunPass([this](PassFinished finished) {
        service_->ReadAll(ShortWrites::EndThePass, std::move(finished));
    });
    // Replies are waited for only when every request went out whole; otherwise the outcome is
    // LineFailed whatever arrives.
    if (end.Done() && end.allFull) {
        WaitSettled([this] { return service_->ReadSettling(); }, &LineService::readSettled);
    }
    // What came is all the read will have: its entry goes now.
    service_->Flush();
    return Outcome(end, service_->Unanswered(), replies_ > before);
}

ReplyWait BusLine::WriteParameters(
    const std::function<void(const std::string&, bool refused)>& show) {
    return Write(LineParameterWrite(line_, DecimalSeparator()), show);
}

ReplyWait BusLine::SetClock(const std::function<void(const std::string&, bool refused)>& show) {
    return Write(ParameterWrite::ClockOnly(&LocalTimeNow), show);
}

ReplyWait BusLine::Write(ParameterWrite write,
                         const std::function<void(const std::string&, bool refused)>& show) {
    // With a journal, no frame leaves without its intent recorded.
    const bool journalRequired = journal_ != nullptr;
    const PassEnd end = RunPass([&](PassFinished finished) {
        // The write is moved out of the enclosing call, which holds because RunPass calls `start`
        // just once.
        service_->Write(std::move(write), show, journalRequired, std::move(finished));
    });
    WaitSettled([this] { return service_->EchoesAwaited(); }, &LineService::writeSettled);
    // The steps are read only after this, when no echo is waited for any longer.
    service_->GiveUpEchoes();
    std::vector<std::uint8_t> noEcho;
    for (const WriteStep& step : service_->Steps()) {
        if (step.how == WriteStep::How::NoAnswer) {
            noEcho.push_back(step.reg);
        }
    }
    // How the meter answers a write is its own: only the line can fail a write here.
    ReplyWait wait = Outcome(end, {}, true);
    // Filled in after the outcome is settled: a sound line with two echoes missing is still
    // Answered, with those two registers listed here.
    wait.missing = std::move(noEcho);
    wait.steps = service_->Steps();
    return wait;
}

ScanResult BusLine::Scan(int first, int last, const std::function<void(const BusScan&)>& progress) {
    LineScan scanner(service_->Channel());
    QEventLoop loop;
    // Connected before the start so that no event is missed. Progress is called before the test
    // for the end, so the caller sees the final state too.
    connect(&scanner, &LineScan::changed, &loop, [&] {
        progress(*scanner.Scan());
        if (!scanner.Running()) {
            loop.quit();
        }
    });
    scanner.Start(first, last);
    // A scan already over when Start returns must not enter the loop, as nothing would be left to
    // quit it.
    if (scanner.Running()) {
        loop.exec();
    }
    // This refers into the local scanner, so what the caller needs is put into the result before
    // the scanner goes.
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
