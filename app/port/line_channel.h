#pragma once

// One serial line to one meter: the port, its packet framer and the line trace, feeding the
// session's meter line. It sends one request frame, runs the read-all pass and the poll ticks,
// and listens to its framer: each received packet is decoded into the meter line, which
// announces it to the views. The device and the reference meter each have one.

#include <QObject>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "link/decode.h"
#include "link/frame.h"
#include "link/framer.h"
#include "link/read_pass.h"
#include "link/trace.h"

namespace deln {

class ComDataPacket;
class MeterLine;
class SerialPort;

class LineChannel : public QObject {
    Q_OBJECT

  public:
    // `packetName` names the framer object; `framerParent` owns it.
    LineChannel(SerialPort* port, MeterLine& line, const char* packetName, QObject* framerParent);

    SerialPort* Port() const { return port_; }
    ComDataPacket* Packets() const { return packets_; }
    MeterLine& Line() { return line_; }
    const MeterLine& Line() const { return line_; }

    void SetTrace(TraceFile* trace) { trace_ = trace; }
    // The device number of every request, read afresh for each frame.
    void SetDeviceNumber(std::function<std::uint8_t()> number) { number_ = std::move(number); }
    // While a tap is set, every received packet goes to it instead of into the meter line: the
    // record and the views stay as they are (the bus scan's replies are not the meter's). The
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

    // The read-all pass with its progress; then the identity caption follows the replies. False
    // at the first short write when short writes end the pass; the caption then stays.
    bool ReadAll(ShortWrites shortWrites);
    // One poll tick's requests; false at the first short write when short writes end the pass.
    bool Poll(std::span<const std::uint8_t> registers, ShortWrites shortWrites);

    // Decode, trace, and hand to the meter line. A bad reply is dropped.
    void HandlePacket(const Packet& packet);
    // Packets received but not yet handed over go now, so that what arrived before a tick is
    // shown before the tick's requests go out.
    void HandleQueued();

  Q_SIGNALS:
    // A frame is about to be written on the open port.
    void writing();

  private:
    void Trace(const char* direction, std::span<const std::uint8_t> bytes, const std::string& note);

    SerialPort* port_;
    MeterLine& line_;
    ComDataPacket* packets_;
    TraceFile* trace_ = nullptr;
    std::function<std::uint8_t()> number_;
    std::function<void(const Packet&)> tap_;
};

}  // namespace deln
