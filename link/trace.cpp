/*
 * Turns a transfer on the line into one text line of five tab-separated fields, and can read such
 * a line back. TraceFile::Write stamps the current time, TraceLine joins the fields and HexText
 * spells the bytes; ParseTraceLine undoes this and refuses what does not fit. ReplyNote words a
 * decoded reply for the last field.
 */
#include "link/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "link/local_time.h"
#include "link/numtext.h"

namespace deln {

namespace {

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
    // A time that cannot be converted is written as 1900-01-00 00:00:00, so the line keeps its
    // shape.
    const std::tm local = LocalTime(seconds).value_or(std::tm{});
    char text[80];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis.count()));
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Lower-case digits end here too, as HexText writes upper case.
    return -1;
}

}  // namespace

std::string HexText(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::string TraceLine(std::chrono::system_clock::time_point when, std::string_view port,
                      std::string_view direction, std::span<const std::uint8_t> bytes,
                      std::string_view note) {
    std::string line = LocalTimeText(when);
    line += '\t';
    line += port;
    line += '\t';
    line += direction;
    line += '\t';
    line += HexText(bytes);
    line += '\t';
    line += note;
    line += '\n';
    return line;
}

std::optional<TraceRecord> ParseTraceLine(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            break;
        }
        line.remove_prefix(tab + 1);
    }
    // Four tabs make five fields, the last possibly empty; a tab inside the note would make six,
    // and the line is refused. The time has 23 characters: 10 for the date, a space, 8 for the
    // clock and 4 for the milliseconds.
    if (fields.size() != 5 || fields[0].size() != 23) {
        return std::nullopt;
    }
    TraceRecord r{std::string(fields[0]),
                  std::string(fields[1]),
                  std::string(fields[2]),
                  {},
                  std::string(fields[4])};
    const std::string_view hex = fields[3];
    // A pair and its space take three characters: "FF 56" is read at 0 and 3, and the last pair
    // has no space to check. An empty field gives no bytes.
    for (std::size_t i = 0; i < hex.size(); i += 3) {
        const int high = HexDigit(hex[i]);
        const int low = i + 1 < hex.size() ? HexDigit(hex[i + 1]) : -1;
        if (high < 0 || low < 0 || (i + 2 < hex.size() && hex[i + 2] != ' ')) {
            return std::nullopt;
        }
        r.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return r;
}

std::string ReplyNote(const DecodeResult& result, std::string_view separator) {
    if (!result.accepted) {
        return std::string("dropped: ") + DropReasonText(result.dropped);
    }
    std::string note = "reg " + std::to_string(result.reg);
    // Both loops share the joint: ": " before the first item, a space before later ones. With
    // nothing to show the note stays "reg 9", without a colon.
    const char* joint = ": ";
    for (const ShowText& s : result.show) {
        note += joint + s.text;
        joint = " ";
    }
    if (result.lastPoint) {
        for (const float v : *result.lastPoint) {
            note += joint + RealToText(static_cast<double>(v), separator);
            joint = " ";
        }
    }
    return note;
}

TraceFile::TraceFile(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
    if (file_ == nullptr) {
        throw TextError(
            MarkedText{kTraceUnwritableText, {path, std::string(std::strerror(errno))}});
    }
}

TraceFile::~TraceFile() {
    // Not null here: the constructor throws when the open fails, and then no destructor runs.
    std::fclose(file_);
}

void TraceFile::Write(std::string_view port, std::string_view direction,
                      std::span<const std::uint8_t> bytes, std::string_view note) {
    const std::string line =
        TraceLine(std::chrono::system_clock::now(), port, direction, bytes, note);
    std::fputs(line.c_str(), file_);
    // Flushing hands the line to the system at once, so a program that dies later does not lose it
    // in the buffer.
    std::fflush(file_);
}

}  // namespace deln
