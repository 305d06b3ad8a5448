#pragma once

// The packet framer bound to one port: every received byte goes into a deln::PacketFramer, and
// the complete packets are handed out from the event loop only, never inside the call that
// received them, and not while the line's pass runs: the replies to a pass are handled after it,
// as they were when its writes held the event loop.

#include <QByteArray>
#include <QObject>
#include <deque>
#include <functional>

#include "link/framer.h"
#include "service/session/meter_line.h"

namespace deln {

class SerialPort;

class ComDataPacket : public QObject {
    Q_OBJECT

  public:
    explicit ComDataPacket(QObject* parent = nullptr);

    // Every byte the port receives goes to this framer and to nothing else.
    void bind(SerialPort* port);

    // Appends received bytes; complete packets wait for the next pass of the event loop.
    void feed(const QByteArray& bytes);

    // Packets cut out but not yet handed out.
    std::size_t pending() const { return queue_.size(); }
    // Hands out the waiting packets now, from a place that is itself called from the event loop.
    // Nothing goes while `held` says so; they wait for the next dispatch.
    void dispatch();
    void setHeld(std::function<bool()> held) { held_ = std::move(held); }
    // Where on the line a packet stands, taken when its last byte arrives.
    void setStamp(std::function<ReplyOrigin()> stamp) { stamp_ = std::move(stamp); }
    // The stamp of the packet being handed out (within `packet`).
    const ReplyOrigin& origin() const { return origin_; }
    // A dispatch from the event loop, for packets that waited while held.
    void post();

  Q_SIGNALS:
    // One packet, markers removed, in arrival order.
    void packet(const deln::Packet& bytes);

  private:
    struct Stamped {
        Packet packet;
        ReplyOrigin origin;
    };

    PacketFramer framer_;
    std::deque<Stamped> queue_;
    std::function<bool()> held_;
    std::function<ReplyOrigin()> stamp_;
    ReplyOrigin origin_;
    bool posted_ = false;
};

}  // namespace deln
