/*
 * Feeds a bus scan with its events: the start, the outcome of each frame, received packets and the
 * end of a wait. Each goes through Drive, which catches errors, sets the timer to the scan's new
 * deadline and emits changed. The scan sends through the channel as one-frame passes, and their
 * outcome comes back as a further event.
 */
#include "service/port/line_scan.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>

#include "service/port/line_channel.h"
#include "service/port/line_passes.h"
#include "service/port/serial_port.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

namespace deln {

LineScan::LineScan(LineChannel& channel, QObject* parent)
    : QObject(parent), channel_(channel), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("ScanTimer"));
    timer_->setSingleShot(true);
    // A coarse timer may fire early and the wait would be armed again: a wasted wake-up a number.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &LineScan::Tick);
    channel_.SetPacketTap([this](const Packet& packet) { OnPacket(packet); });
}

// The tap holds a bare `this`, so it must go before the object does; the channel has to outlive
// the scan.
LineScan::~LineScan() {
    channel_.SetPacketTap({});
}

void LineScan::Start(int first, int last) {
    if (Running()) {
        return;
    }
    SerialPort& port = *channel_.Port();
    // Opened before anything is changed: if this throws, the previous scan and its error text stay
    // as they were.
    port.open();
    error_.clear();
    scan_ = std::make_unique<BusScan>(first, last, port.settings().baudRate,
                                      [this](const std::vector<std::uint8_t>& frame) {
                                          Send(frame);
                                          // Empty means the outcome is not known yet; it is
                                          // reported through Sent or SendFailed.
                                          return std::optional<bool>();
                                      });
    Drive([this] { scan_->Start(BusScan::Clock::now()); });
}

void LineScan::Stop() {
    if (scan_) {
        scan_->Stop();
        // An empty step, run only to set the timer again and announce the change.
        Drive([] {});
    }
}

void LineScan::Send(const std::vector<std::uint8_t>& frame) {
    // The line tells later how the frame went; the scan may be gone by then.
    channel_.Run(std::make_unique<FramePass>(frame), PassKind::Command,
                 [self = QPointer<LineScan>(this)](const PassEnd& end) {
                     if (self == nullptr || self->scan_ == nullptr) {
                         return;
                     }
                     self->Drive([&self, &end] {
                         if (end.error) {
                             self->scan_->SendFailed();
                             std::rethrow_exception(end.error);
                         }
                         // allFull alone is not enough: it starts as true, so a pass stopped
                         // before its frame went would count as sent.
                         self->scan_->Sent(end.Done() && end.allFull);
                     });
                 });
}

template <typename Step>
void LineScan::Drive(Step step) {
    try {
        step();
    } catch (const std::exception& e) {
        error_ = TrError(e);
    } catch (...) {
        error_ = Tr(text::kUnknownError);
    }
    timer_->stop();
    if (!scan_->Ended()) {
        if (const auto deadline = scan_->Deadline()) {
            // Rounded up so the timer does not fire before the deadline: 12.3 ms left becomes 13.
            // A deadline already past gives 0, which fires on the next turn of the event loop.
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - BusScan::Clock::now());
            timer_->start(
                static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
        }
    }
    Q_EMIT changed();
}

void LineScan::OnPacket(const Packet& packet) {
    if (scan_) {
        Drive([this, &packet] { scan_->Packet(packet, BusScan::Clock::now()); });
    }
}

void LineScan::Tick() {
    if (scan_) {
        Drive([this] { scan_->Tick(BusScan::Clock::now()); });
    }
}

}  // namespace deln
