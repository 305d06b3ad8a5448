#include "trend/recording.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace deln {

namespace {

constexpr char kSeparator = ';';
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

void AppendField(std::string& line, std::string_view text) {
    if (text.find_first_of(";\"\r\n") == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

void AppendValue(std::string& line, float value) {
    if (std::isnan(value)) {
        return;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.append(text, result.ptr);
}

std::string Translated(const TrendTranslator& translate, const char* text) {
    return translate ? translate(text) : std::string(text);
}

}  // namespace

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

RecordingWriter::RecordingWriter(std::filesystem::path path,
                                 std::span<const char* const> seriesTitles,
                                 const TrendTranslator& translate)
    : path_(std::move(path)), seriesCount_(seriesTitles.size()) {
    const auto refuse = [this](const char* reason) {
        throw TextError(
            MarkedText{trend_text::kNotStarted, {PathText(path_), TextArg::Marked(reason)}});
    };
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path_, error))) {
        refuse(trend_text::kExists);
    }
    // Unbuffered: each line reaches the OS in the one write that makes it, and a line the OS
    // refused is not left behind in a buffer to be written later.
    out_.rdbuf()->pubsetbuf(nullptr, 0);
    out_.open(path_, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out_) {
        refuse(trend_text::kNotCreated);
    }
    std::string header = kByteOrderMark;
    AppendField(header, Translated(translate, trend_text::kTime));
    for (const char* title : {trend_text::kMeterNumber, trend_text::kSerialNumber}) {
        header += kSeparator;
        AppendField(header, Translated(translate, title));
    }
    for (const char* title : seriesTitles) {
        header += kSeparator;
        AppendField(header, Translated(translate, title));
    }
    header += kSeparator;
    AppendField(header, Translated(translate, trend_text::kMark));
    header += kLineEnd;
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
    out_.flush();
    if (!out_) {
        refuse(trend_text::kWriteRefused);
    }
}

void RecordingWriter::Append(const RecordTime& time, std::string_view meterNumber,
                             std::string_view serialNumber, std::span<const float> values) {
    if (values.size() != seriesCount_) {
        throw std::invalid_argument("RecordingWriter::Append: wrong number of values");
    }
    line_ = IsoTime(time);
    line_ += kSeparator;
    AppendField(line_, meterNumber);
    line_ += kSeparator;
    AppendField(line_, serialNumber);
    for (const float value : values) {
        line_ += kSeparator;
        AppendValue(line_, value);
    }
    line_ += kSeparator;  // no mark
    line_ += kLineEnd;
    WriteLine(line_);
}

void RecordingWriter::Mark(const RecordTime& time, std::string_view text) {
    if (text.empty()) {
        throw std::invalid_argument("RecordingWriter::Mark: empty text");
    }
    line_ = IsoTime(time);
    line_.append(2 + seriesCount_, kSeparator);
    line_ += kSeparator;
    AppendField(line_, text);
    line_ += kLineEnd;
    WriteLine(line_);
}

void RecordingWriter::WriteLine(const std::string& line) {
    if (failure_) {
        throw *failure_;
    }
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) {
        Break(trend_text::kVanished);
    }
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    if (!out_) {
        Break(trend_text::kWriteRefused);
    }
    ++lines_;
}

void RecordingWriter::Break(const char* reason) {
    failure_.emplace(MarkedText{trend_text::kBroken, {PathText(path_), TextArg::Marked(reason)}});
    throw *failure_;
}

}  // namespace deln
