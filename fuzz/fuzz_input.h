#pragma once

// Cutting a fuzzer's input into the pieces a target needs. Text inputs are lines, so the seed
// corpora stay readable; binary values past the text are read little-endian and default to 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/bytes.h"

namespace fuzz {

// The first `count` lines of the input (without their '\n') and the bytes after them. A line
// the input does not reach is empty and not `present`.
struct Lines {
    std::vector<std::string> text;
    std::vector<bool> present;
    std::span<const std::uint8_t> rest;
};

inline Lines SplitLines(const std::uint8_t* data, std::size_t size, std::size_t count) {
    Lines out;
    std::size_t pos = 0;
    while (out.text.size() < count && pos < size) {
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        const std::size_t end =
            nl != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - data)
                          : size;
        out.text.emplace_back(reinterpret_cast<const char*>(data + pos), end - pos);
        out.present.push_back(true);
        pos = nl != nullptr ? end + 1 : size;
    }
    while (out.text.size() < count) {
        out.text.emplace_back();
        out.present.push_back(false);
    }
    out.rest = std::span(data + pos, size - pos);
    return out;
}

// Little-endian values from a byte span, zero once it runs out.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t U8() { return Take<1>()[0]; }
    std::uint16_t U16() { return deln::LoadU16(Take<2>().data()); }
    std::int32_t I32() { return deln::LoadI32(Take<4>().data()); }
    float Float() { return deln::LoadFloat(Take<4>().data()); }

  private:
    template <std::size_t N>
    std::array<std::uint8_t, N> Take() {
        std::array<std::uint8_t, N> out{};
        for (std::size_t i = 0; i < N && pos_ < bytes_.size(); ++i) {
            out[i] = bytes_[pos_++];
        }
        return out;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// A broken invariant: say which and stop, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool ok, const std::string& what) {
    if (!ok) {
        Fail(what);
    }
}

}  // namespace fuzz
