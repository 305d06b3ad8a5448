/*
 * Runs passes over one port, one at a time in the order queued, and one frame at a time within a
 * pass. Pump is the only place that starts work: it takes the next pass, asks it for a frame and
 * writes it; the port's callback reaches Written, which reports to the pass and pumps again.
 * Received packets are stamped on arrival, held while a pass runs and then decoded into the meter
 * line, or given to a tap instead. `running_`, `inFlight_` and `pumping_` are the shared state
 * that keeps these paths apart.
 */
#include "service/port/line_channel.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "link/registers.h"
#include "service/port/com_data_packet.h"
#include "service/port/line_passes.h"
#include "service/port/serial_port.h"
#include "service/port/serial_system.h"
#include "service/session/meter_line.h"
#include "service/text/separator.h"

namespace deln {

namespace {

std::string WhatOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

LineChannel::LineChannel(SerialPort* port, MeterLine& line, const char* packetName,
                         QObject* framerParent)
    : port_(port), line_(line), packets_(new ComDataPacket(framerParent)) {
    packets_->setObjectName(QLatin1String(packetName));
    packets_->bind(port_);
    connect(packets_, &ComDataPacket::packet, this, &LineChannel::HandlePacket);
    packets_->setHeld([this] { return running_ != nullptr; });
    packets_->setStamp([this] { return Now(); });
}

LineChannel::~LineChannel() {
    // The port outlives the channel: its write under way must not call back into it.
    if (inFlight_) {
        port_->abandonWrite();
    }
}

bool LineChannel::CommandUnderWay() const {
    if (running_ && running_->kind == PassKind::Command) {
        return true;
    }
    for (const Queued& q : waiting_) {
        if (q.kind == PassKind::Command) {
            return true;
        }
    }
    return false;
}

void LineChannel::Run(std::unique_ptr<LinePass> pass, PassKind kind, PassFinished finished) {
    // The edit serial is that of the moment of queueing, not of the start, so a change of it while
    // the pass waits can still be seen.
    waiting_.push_back(Queued{std::move(pass), kind, std::move(finished), line_.EditSerial()});
    Pump();
}

void LineChannel::Stop() {
    std::deque<Queued> dropped;
    // The queue is emptied before anyone is told, so a pass queued from a callback is kept.
    dropped.swap(waiting_);
    if (running_) {
        // A frame in flight is not cut: the pass ends in Pump once its write has come back. A pass
        // that never started is reported below at once, with allFull true as it sent nothing
        // short.
        stopping_ = true;
    }
    for (const Queued& q : dropped) {
        Tell(q, PassEnd{PassEnd::How::Stopped, true, nullptr, q.pass->NotDone()});
    }
    Pump();
}

void LineChannel::Pump() {
    // A write that finishes at once calls back into here: the loop below goes on instead.
    if (pumping_) {
        return;
    }
    pumping_ = true;
    const auto done = qScopeGuard([this] { pumping_ = false; });
    // A write still under way leaves `inFlight_` set and ends the loop; Written pumps again. One
    // that finished or failed inside Write leaves it clear, and the loop asks for the next frame
    // without recursion.
    while (!inFlight_) {
        if (!running_) {
            if (waiting_.empty()) {
                break;
            }
            running_ = std::make_unique<Queued>(std::move(waiting_.front()));
            waiting_.pop_front();
            allFull_ = true;
            ++passes_;
            editsBefore_ = running_->editsBefore;
        }
        // `wasBusy_` holds what listeners were last told, so three passes queued in a row give one
        // true and one false.
        if (!wasBusy_) {
            wasBusy_ = true;
            Q_EMIT busyChanged(true);
        }
        if (stopping_) {
            End(PassEnd{PassEnd::How::Stopped, allFull_, nullptr, running_->pass->NotDone()});
            continue;
        }
        std::optional<std::vector<std::uint8_t>> frame;
        try {
            frame = running_->pass->Next();
        } catch (...) {
            End(PassEnd{PassEnd::How::Failed, allFull_, std::current_exception(), {}});
            continue;
        }
        if (!frame) {
            End(PassEnd{PassEnd::How::Done, allFull_, nullptr, {}});
            continue;
        }
        Write(std::move(*frame));
    }
    if (wasBusy_ && !Busy()) {
        wasBusy_ = false;
        Q_EMIT busyChanged(false);
    }
}

void LineChannel::Write(std::vector<std::uint8_t> frame) {
    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()),
                           static_cast<qsizetype>(frame.size()));
    // A port that refuses the write before a byte goes out sends nothing: no light.
    if (port_->isOpen()) {
        Q_EMIT writing();
    }
    // Set before startWrite, because the callback may run inside it and clears the flag. The frame
    // is counted here as well, so a reply arriving during the write is stamped with this frame.
    inFlight_ = true;
    ++frames_;
    try {
        port_->startWrite(bytes, WriteTimeoutMs(bytes.size()),
                          [this, frame](const WriteResult& result) { Written(frame, result); });
    } catch (...) {
        inFlight_ = false;
        const std::exception_ptr error = std::current_exception();
        Trace("TX", frame, "not written: " + WhatOf(error));
        FrameFailed(error);
    }
}

void LineChannel::Written(const std::vector<std::uint8_t>& frame, const WriteResult& result) {
    inFlight_ = false;
    if (result.error) {
        Trace("TX", frame, "not written: " + WhatOf(result.error));
        FrameFailed(result.error);
    } else {
        const auto size = static_cast<qint64>(frame.size());
        // With 5 of 8 bytes written, `full` is false, the trace notes "short write: 5 of 8 bytes"
        // and `allFull_` stays false for the rest of the pass. Whether to go on is left to the
        // pass, which can end itself by throwing from Sent.
        const bool full = result.written == size;
        Trace("TX", frame,
              full ? std::string()
                   : "short write: " + std::to_string(result.written) + " of " +
                         std::to_string(size) + " bytes");
        allFull_ = allFull_ && full;
        try {
            running_->pass->Sent(full);
        } catch (...) {
            End(PassEnd{PassEnd::How::Failed, allFull_, std::current_exception(), {}});
        }
    }
    Pump();
}

void LineChannel::FrameFailed(std::exception_ptr error) {
    try {
        // A pass that takes the error without throwing stays current and is asked for its next
        // frame.
        running_->pass->Failed(error);
    } catch (...) {
        End(PassEnd{PassEnd::How::Failed, allFull_, std::current_exception(), {}});
    }
}

void LineChannel::End(PassEnd end) {
    // The pass is moved out and the stop flag cleared before the callback, which may queue and
    // even start another pass: that one must find the channel free and must not inherit the stop.
    const std::unique_ptr<Queued> ended = std::move(running_);
    stopping_ = false;
    Tell(*ended, end);
    // The replies that came during the pass are handled now, from the event loop.
    packets_->post();
}

void LineChannel::Tell(const Queued& queued, const PassEnd& end) {
    if (!queued.finished) {
        return;
    }
    try {
        queued.finished(end);
    } catch (const std::exception& e) {
        // The window's callbacks run under its error display; one that throws anyway is a fault.
        qCritical("deln-setup: a line pass's end was not handled: %s", e.what());
    }
}

void LineChannel::ReadAll(ShortWrites shortWrites, PassFinished finished) {
    auto pass = std::make_unique<RequestPass>(
        kReadAllList, shortWrites, number_, [this] { line_.BeginReadAll(); },
        [this](int done, int total) { line_.SetProgress(done, total); });
    Run(std::move(pass), PassKind::Command,
        [this, shortWrites, finished = std::move(finished)](const PassEnd& end) {
            // The replies of this pass are decoded after it; the caption follows them as they
            // come. A pass cut by a short write leaves the caption as it was.
            if (end.Done() && (end.allFull || shortWrites == ShortWrites::GoOn)) {
                line_.ShowIdentity();
            }
            finished(end);
        });
}

void LineChannel::Poll(std::span<const std::uint8_t> registers, ShortWrites shortWrites,
                       PassFinished finished) {
    // Without the two callbacks a poll neither begins a read on the meter line nor moves its
    // progress.
    Run(std::make_unique<RequestPass>(registers, shortWrites, number_, nullptr, nullptr),
        PassKind::Poll, std::move(finished));
}

void LineChannel::HandleQueued() {
    packets_->dispatch();
}

void LineChannel::HandlePacket(const Packet& packet) {
    const std::string separator = DecimalSeparator();
    // A tapped packet is decoded into a scratch record, for the trace's note only.
    std::optional<DeviceData> scratch;
    if (tap_) {
        scratch.emplace();
    }
    // Decoding fills the record first; Accept then gets the result with the origin, which belongs
    // to the packet being handed out right now.
    const DecodeResult result =
        DecodeReply(packet, line_.Role(), scratch ? *scratch : line_.Record(), separator);
    if (trace_ != nullptr) {
        // As it came over the line, between its markers.
        std::vector<std::uint8_t> bytes(kStartMarker.begin(), kStartMarker.end());
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        bytes.insert(bytes.end(), kStopMarker.begin(), kStopMarker.end());
        Trace("RX", bytes, ReplyNote(result, separator));
    }
    if (tap_) {
        const auto tap = tap_;  // the tap may remove itself
        tap(packet);
        return;
    }
    line_.Accept(result, packets_->origin());
}

void LineChannel::Trace(const char* direction, std::span<const std::uint8_t> bytes,
                        const std::string& note) {
    if (trace_ != nullptr) {
        trace_->Write(SystemLocation(port_->name()).toStdString(), direction, bytes, note);
    }
}

}  // namespace deln
