/*
 * Turns meter requests into framed writes on a serial port, and received packets into decoded
 * replies for the meter line. SendFrame, Request, ReadAll and Poll all end in WriteFrame; incoming
 * packets enter HandlePacket through the framer's signal. Both directions report to Trace, which
 * does nothing until a trace file is set. A device number source has to be set before the first
 * Request, as calling an empty std::function throws.
 */
#include "app/port/line_channel.h"

#include <QByteArray>
#include <optional>
#include <vector>

#include "app/port/com_data_packet.h"
#include "app/port/serial_port.h"
#include "app/port/serial_system.h"
#include "app/session/meter_line.h"
#include "app/text/separator.h"
#include "link/registers.h"

namespace deln {

LineChannel::LineChannel(SerialPort* port, MeterLine& line, const char* packetName,
                         QObject* framerParent)
    : port_(port), line_(line), packets_(new ComDataPacket(framerParent)) {
    packets_->setObjectName(QLatin1String(packetName));
    packets_->bind(port_);
    // Qt drops the connection when either object goes, so a framer that its own parent keeps alive
    // longer than the channel calls nothing.
    connect(packets_, &ComDataPacket::packet, this, &LineChannel::HandlePacket);
}

bool LineChannel::SendFrame(std::uint8_t device, Command command, std::uint8_t reg,
                            std::span<const std::uint8_t> payload) {
    return WriteFrame(BuildFrame(device, command, reg, payload));
}

bool LineChannel::WriteFrame(std::span<const std::uint8_t> frame) {
    // The constructor copies the frame, so the port is handed bytes that do not depend on the
    // caller's buffer.
    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()),
                           static_cast<qsizetype>(frame.size()));
    // A port that refuses the write before a byte goes out sends nothing: no light.
    if (port_->isOpen()) {
        Q_EMIT writing();
    }
    qint64 written = 0;
    try {
        written = port_->write(bytes, WriteTimeoutMs(bytes.size()));
    } catch (const std::exception& e) {
        // Traced before the exception goes on to the caller, so that a failed write leaves its
        // line too.
        Trace("TX", frame, std::string("not written: ") + e.what());
        throw;
    }
    // An empty note means a complete write. With 5 bytes of 8 written the note is "short write: 5
    // of 8 bytes" and the result is false.
    Trace("TX", frame,
          written == bytes.size() ? std::string()
                                  : "short write: " + std::to_string(written) + " of " +
                                        std::to_string(bytes.size()) + " bytes");
    return written == bytes.size();
}

bool LineChannel::Request(std::uint8_t reg) {
    return SendFrame(number_(), Command::Read, reg, {});
}

bool LineChannel::ReadAll(ShortWrites shortWrites) {
    line_.BeginReadAll();
    const int total = static_cast<int>(kReadAllList.size());
    const bool full = RunReadRequests(
        kReadAllList, [this](std::uint8_t reg) { return Request(reg); },
        [this, total](int done) { line_.SetProgress(done, total); }, shortWrites);
    // Only EndThePass stops here. Under another policy the caption is still shown, and the caller
    // learns of an incomplete pass from the result.
    if (!full && shortWrites == ShortWrites::EndThePass) {
        return false;
    }
    // The replies of this pass are decoded after it; the caption follows them as they come.
    line_.ShowIdentity();
    return full;
}

bool LineChannel::Poll(std::span<const std::uint8_t> registers, ShortWrites shortWrites) {
    return RunReadRequests(
        registers, [this](std::uint8_t reg) { return Request(reg); }, {}, shortWrites);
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
    const DecodeResult result =
        DecodeReply(packet, line_.Role(), scratch ? *scratch : line_.Record(), separator);
    // Trace tests the pointer again; testing it here spares building the byte copy and the note
    // when nothing would be written.
    if (trace_ != nullptr) {
        // As it came over the line, between its markers.
        std::vector<std::uint8_t> bytes(kStartMarker.begin(), kStartMarker.end());
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        bytes.insert(bytes.end(), kStopMarker.begin(), kStopMarker.end());
        Trace("RX", bytes, ReplyNote(result, separator));
    }
    if (tap_) {
        // Called through tap_ itself, a tap that calls SetPacketTap would destroy the function
        // while it is still running. The copy keeps it alive until the call returns.
        const auto tap = tap_;  // the tap may remove itself
        tap(packet);
        return;
    }
    // Reached only without a tap, so the result handed over was decoded into line_.Record(), not
    // into the scratch record.
    line_.Accept(result);
}

void LineChannel::Trace(const char* direction, std::span<const std::uint8_t> bytes,
                        const std::string& note) {
    if (trace_ != nullptr) {
        trace_->Write(SystemLocation(port_->name()).toStdString(), direction, bytes, note);
    }
}

}  // namespace deln
