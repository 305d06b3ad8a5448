#pragma once

// One line of a line trace, shared by the program and the simulated meter so that the traces of
// one session can be laid side by side:
//
//   2026-12-16 10:30:00.123<TAB>/dev/pts/3<TAB>RX<TAB>FF FF 56 41 ...<TAB>reg 9: 1000
//
// local time with milliseconds, the port, the direction (TX written, RX received), the bytes in
// hex, and a note: for a received reply what the decoder made of it, for a short write how many
// bytes went out. The note may be empty.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/decode.h"
#include "link/text.h"

namespace deln {

// The bytes as upper-case hex pairs, a space between: "FF FF 56 41".
std::string HexText(std::span<const std::uint8_t> bytes);

std::string TraceLine(std::chrono::system_clock::time_point when, std::string_view port,
                      std::string_view direction, std::span<const std::uint8_t> bytes,
                      std::string_view note);

struct TraceRecord {
    std::string time;
    std::string port;
    std::string direction;
    std::vector<std::uint8_t> bytes;
    std::string note;
};

// The note of a received reply: "reg 9: 1000", "reg 52: 1,5 5,75 0 25,75" or
// "dropped: bad checksum".
std::string ReplyNote(const DecodeResult& result, std::string_view separator);

// Why a trace file would not open: its path and the system's reason.
inline constexpr const char* kTraceUnwritableText =
    DELN_TR_NOOP("deln", "Файл трассировки %1 не открывается для записи: %2");

// A trace file, opened for appending. Each line goes out in one write, so the trace costs the
// line one system call per frame or packet.
class TraceFile {
  public:
    // Throws TextError (kTraceUnwritableText) naming the path and the system's reason.
    explicit TraceFile(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void Write(std::string_view port, std::string_view direction,
               std::span<const std::uint8_t> bytes, std::string_view note);

  private:
    std::FILE* file_;
};

// A line as TraceLine writes it (without its line end), or nothing for any other text.
std::optional<TraceRecord> ParseTraceLine(std::string_view line);

}  // namespace deln
