#pragma once

// Cuts the packets between "VARNHEADER" and "VARNFOOTER" out of a received byte stream.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace deln {

using Packet = std::vector<std::uint8_t>;

class PacketFramer {
  public:
    // A buffer that holds this many bytes after an arrival is discarded.
    static constexpr std::size_t kBufferLimit = 1024;

    // Appends one arrival of bytes and returns the packets it completed, markers removed,
    // in arrival order (empty packets included).
    std::vector<Packet> Feed(std::span<const std::uint8_t> bytes);

    // Back to the start state: empty buffer, outside a packet.
    void Reset();

    bool InsidePacket() const { return inside_; }
    std::size_t Buffered() const { return buffer_.size() - head_; }

  private:
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;      // bytes before head_ are consumed
    std::size_t scanFrom_ = 0;  // where the next marker search may start, relative to head_
    bool inside_ = false;
};

}  // namespace deln
