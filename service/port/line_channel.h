#pragma once

// One serial line to one meter: the port, its packet framer and the line trace, feeding the
// session's meter line. It runs passes on the line (the read-all pass, poll ticks, the
// parameter write, single frames), one at a time and one frame after the other, without ever
// holding the event loop: the next frame goes when the previous one has left or its time-out
// has passed. It listens to its framer: each received packet is decoded into the meter line,
// which announces it to the views. The device and the reference meter each have one.

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "link/decode.h"
#include "link/frame.h"
#include "link/framer.h"
#include "link/read_pass.h"
#include "link/trace.h"
#include "service/port/line_pass.h"
#include "service/session/meter_line.h"

namespace deln {

class ComDataPacket;
class MeterLine;
class SerialPort;
struct WriteResult;

class LineChannel : public QObject {
    Q_OBJECT

  public:
    // `packetName` names the framer object; `framerParent` owns it.
    LineChannel(SerialPort* port, MeterLine& line, const char* packetName, QObject* framerParent);
    ~LineChannel() override;

    SerialPort* Port() const { return port_; }
    ComDataPacket* Packets() const { return packets_; }
    MeterLine& Line() { return line_; }
    const MeterLine& Line() const { return line_; }

    void SetTrace(TraceFile* trace) { trace_ = trace; }
    // The device number of every request, read afresh for each frame.
    void SetDeviceNumber(std::function<std::uint8_t()> number) { number_ = std::move(number); }
    std::uint8_t DeviceNumber() const { return number_(); }
    // While a tap is set, every received packet goes to it instead of into the meter line: the
    // record and the views stay as they are (the bus scan's replies are not the meter's). The
    // trace still gets every packet. An empty function removes the tap.
    void SetPacketTap(std::function<void(const Packet&)> tap) { tap_ = std::move(tap); }

    // Runs `pass` when the line is free: at once, or after the passes already running or
    // waiting. `finished` is told how it ended; with a port that finishes its writes at once,
    // before Run returns.
    void Run(std::unique_ptr<LinePass> pass, PassKind kind, PassFinished finished);
    // A pass runs or waits.
    bool Busy() const { return running_ != nullptr || !waiting_.empty(); }
    // A command (not a poll tick) runs or waits.
    bool CommandUnderWay() const;
    // Ends the running pass once its frame under way has left or timed out, so no frame is cut,
    // and drops the waiting ones; each is told it was stopped and what it did not do.
    void Stop();

    // The read-all pass with its progress; then the identity caption follows the replies, unless
    // a short write ended the pass.
    void ReadAll(ShortWrites shortWrites, PassFinished finished);
    // One poll tick's requests.
    void Poll(std::span<const std::uint8_t> registers, ShortWrites shortWrites,
              PassFinished finished);

    // Where the line stands now: the pass last begun, the frames started, and the edits that
    // pass answers for. A reply is stamped with it when it arrives.
    ReplyOrigin Now() const { return {passes_, frames_, editsBefore_}; }

    // Decode, trace, and hand to the meter line with its stamp. A bad reply is dropped.
    void HandlePacket(const Packet& packet);
    // Packets received but not yet handed over go now, so that what arrived before a tick is
    // shown before the tick's requests go out.
    void HandleQueued();

  Q_SIGNALS:
    // A frame is about to be written on the open port.
    void writing();
    // The line has become busy with passes, or free again.
    void busyChanged(bool busy);

  private:
    struct Queued {
        std::unique_ptr<LinePass> pass;
        PassKind kind;
        PassFinished finished;
        std::uint64_t editsBefore = 0;  // the line's last edit when the pass was asked for
    };

    // Takes the passes on until a frame is under way or nothing is left.
    void Pump();
    void Write(std::vector<std::uint8_t> frame);
    void Written(const std::vector<std::uint8_t>& frame, const WriteResult& result);
    void FrameFailed(std::exception_ptr error);
    void End(PassEnd end);
    static void Tell(const Queued& queued, const PassEnd& end);
    void Trace(const char* direction, std::span<const std::uint8_t> bytes, const std::string& note);

    SerialPort* port_;
    MeterLine& line_;
    ComDataPacket* packets_;
    TraceFile* trace_ = nullptr;
    std::function<std::uint8_t()> number_;
    std::function<void(const Packet&)> tap_;

    std::unique_ptr<Queued> running_;
    std::deque<Queued> waiting_;
    bool allFull_ = true;    // of the running pass
    bool inFlight_ = false;  // a frame of it is being written
    bool stopping_ = false;
    bool pumping_ = false;
    bool wasBusy_ = false;
    std::uint64_t passes_ = 0;       // begun on this line
    std::uint64_t frames_ = 0;       // started on this line
    std::uint64_t editsBefore_ = 0;  // of the pass last begun
};

}  // namespace deln
