/*
 * Queues the packets cut from a port's bytes, with their place on the line, and hands them out
 * from a later turn of the event loop.
 */
#include "service/port/com_data_packet.h"

#include <span>

#include "service/port/serial_port.h"

namespace deln {

ComDataPacket::ComDataPacket(QObject* parent) : QObject(parent) {}

void ComDataPacket::bind(SerialPort* port) {
    connect(port, &SerialPort::received, this, &ComDataPacket::feed);
}

void ComDataPacket::feed(const QByteArray& bytes) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size()));
    // One stamp serves every packet completed by this chunk.
    const ReplyOrigin origin = stamp_ ? stamp_() : ReplyOrigin{};
    for (Packet& p : framer_.Feed(data)) {
        queue_.push_back({std::move(p), origin});
    }
    post();
}

void ComDataPacket::post() {
    if (!queue_.empty() && !posted_) {
        posted_ = true;
        QMetaObject::invokeMethod(this, &ComDataPacket::dispatch, Qt::QueuedConnection);
    }
}

void ComDataPacket::dispatch() {
    // Cleared before the held check, so that a later post can schedule another dispatch; otherwise
    // packets left waiting would stay there.
    posted_ = false;
    if (held_ && held_()) {
        return;
    }
    while (!queue_.empty()) {
        const Stamped p = std::move(queue_.front());
        queue_.pop_front();
        origin_ = p.origin;
        Q_EMIT packet(p.packet);
    }
}

}  // namespace deln
