#pragma once

// The packet framer bound to one port: every received byte goes into a deln::PacketFramer, and
// the complete packets are handed out from the event loop only, never inside the call that
// received them (a blocking write reads the port too).

#include <QByteArray>
#include <QObject>
#include <deque>

#include "link/framer.h"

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
    void dispatch();

  Q_SIGNALS:
    // One packet, markers removed, in arrival order.
    void packet(const deln::Packet& bytes);

  private:
    PacketFramer framer_;
    std::deque<Packet> queue_;
    bool posted_ = false;
};

}  // namespace deln
