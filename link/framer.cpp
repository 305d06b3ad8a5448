#include "link/framer.h"

#include <algorithm>

#include "link/frame.h"

namespace deln {

namespace {

// Position of `marker` in [from, end) of `bytes`, or end.
std::size_t Find(const std::vector<std::uint8_t>& bytes, std::size_t from,
                 std::string_view marker) {
    const auto it = std::search(
        bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), marker.begin(),
        marker.end(), [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    return static_cast<std::size_t>(it - bytes.begin());
}

}  // namespace

std::vector<Packet> PacketFramer::Feed(std::span<const std::uint8_t> bytes) {
    std::vector<Packet> packets;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());

    const std::size_t startLen = kStartMarker.size();
    const std::size_t stopLen = kStopMarker.size();
    for (;;) {
        const std::size_t size = buffer_.size();
        if (!inside_) {
            // A marker may straddle the part already searched, so step back by its length - 1.
            const std::size_t back = scanFrom_ >= startLen - 1 ? scanFrom_ - (startLen - 1) : 0;
            const std::size_t from = head_ + back;
            const std::size_t at = Find(buffer_, std::min(from, size), kStartMarker);
            if (at == size) {
                scanFrom_ = size - head_;
                break;
            }
            head_ = at;  // noise before the start string is dropped
            inside_ = true;
            scanFrom_ = startLen;
        } else {
            // The stop string is searched only after the start string.
            const std::size_t floor = head_ + startLen;
            const std::size_t back = scanFrom_ >= stopLen - 1 ? scanFrom_ - (stopLen - 1) : 0;
            const std::size_t from = std::max(floor, head_ + back);
            const std::size_t at = Find(buffer_, std::min(from, size), kStopMarker);
            if (at == size) {
                scanFrom_ = size - head_;
                break;
            }
            packets.emplace_back(buffer_.begin() + static_cast<std::ptrdiff_t>(floor),
                                 buffer_.begin() + static_cast<std::ptrdiff_t>(at));
            head_ = at + stopLen;
            inside_ = false;
            scanFrom_ = 0;
        }
    }

    if (Buffered() >= kBufferLimit) {
        Reset();
        return packets;
    }
    // Drop what is consumed, so the buffer never grows beyond the limit plus one arrival.
    if (head_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    return packets;
}

void PacketFramer::Reset() {
    buffer_.clear();
    head_ = 0;
    scanFrom_ = 0;
    inside_ = false;
}

}  // namespace deln
