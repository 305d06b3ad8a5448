#pragma once

// One serial line to one meter: the port, its packet framer, the record of what the meter
// replied, and the line trace. It sends one request frame, runs the read-all pass and the poll
// ticks, and handles one received packet: decode into the record, show it on the meter's panel,
// and hand a last measured point on. The device and the reference meter each have one.

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "link/decode.h"
#include "link/device_data.h"
#include "link/frame.h"
#include "link/framer.h"
#include "link/read_pass.h"
#include "link/trace.h"

class QObject;

namespace deln {

class ComDataPacket;
class MeterPanel;
class SerialPort;

class LineChannel {
  public:
    // `packetName` names the framer object; `framerParent` owns it.
    LineChannel(SerialPort* port, PortRole role, const char* packetName, QObject* framerParent);

    SerialPort* Port() const { return port_; }
    ComDataPacket* Packets() const { return packets_; }
    DeviceData& Record() { return record_; }
    const DeviceData& Record() const { return record_; }

    void SetPanel(MeterPanel* panel);
    void SetTrace(TraceFile* trace) { trace_ = trace; }
    // The device number of every request, read afresh for each frame.
    void SetDeviceNumber(std::function<std::uint8_t()> number) { number_ = std::move(number); }
    // Where a last measured point (register 52) goes.
    void SetPointSink(std::function<void(const std::array<float, 4>&)> sink) {
        pointSink_ = std::move(sink);
    }
    // While a tap is set, every received packet goes to it instead of into the record: the
    // record and the panel stay as they are (the bus scan's replies are not the meter's). The
    // trace still gets every packet. An empty function removes the tap.
    void SetPacketTap(std::function<void(const Packet&)> tap) { tap_ = std::move(tap); }

    // One request frame in one write. True when every byte went out, false on a short write.
    // Throws for a port that is not open or a failing write.
    bool SendFrame(std::uint8_t device, Command command, std::uint8_t reg,
                   std::span<const std::uint8_t> payload);
    // A frame built elsewhere, written and traced as SendFrame writes its own.
    bool WriteFrame(std::span<const std::uint8_t> frame);
    // A read request for `reg` to the meter numbered by SetDeviceNumber.
    bool Request(std::uint8_t reg);

    // The read-all pass with the panel's progress bar advancing; then the panel's caption shows
    // the identity and follows the replies. False at the first short write when short writes end
    // the pass; the caption then stays.
    bool ReadAll(ShortWrites shortWrites);
    // One poll tick's requests; false at the first short write when short writes end the pass.
    bool Poll(std::span<const std::uint8_t> registers, ShortWrites shortWrites);

    // Decode, trace, show, hand on the last point. A bad reply is dropped.
    void HandlePacket(const Packet& packet);

    // Whether the meter has answered for `reg` since the last read-all pass began, and when that
    // was. ForgetAnswers: what the panel shows is no longer that pass's.
    bool Answered(std::uint8_t reg) const { return answered_.test(reg); }
    std::chrono::system_clock::time_point ReadAllStarted() const { return readAllStarted_; }
    void ForgetAnswers() { answered_.reset(); }

  private:
    void Trace(const char* direction, std::span<const std::uint8_t> bytes, const std::string& note);

    SerialPort* port_;
    PortRole role_;
    ComDataPacket* packets_;
    DeviceData record_{};
    MeterPanel* panel_ = nullptr;
    TraceFile* trace_ = nullptr;
    std::function<std::uint8_t()> number_;
    std::function<void(const std::array<float, 4>&)> pointSink_;
    std::bitset<256> answered_;
    std::chrono::system_clock::time_point readAllStarted_{};
    std::function<void(const Packet&)> tap_;
};

}  // namespace deln
