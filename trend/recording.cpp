/*
 * Writes a recording as CSV, one line at a time, straight to a file created for it. Append and
 * Mark build a line in `line_` and pass it to WriteLine, which checks the file, writes and syncs
 * when due. Break stores the first failure in `failure_` and throws it; WriteLine and SyncIfDue
 * throw it again from then on, so no line is written after a break.
 */
#include "trend/recording.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace deln {

namespace {

// AppendField names this character in its own search set; change both together.
constexpr char kSeparator = ';';
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Inner quotes are doubled, as CSV readers expect: a"b goes out as "a""b".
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

// NaN adds nothing, leaving the field empty between the caller's separators. to_chars uses '.'
// whatever the locale, and a float's shortest form fits well within 32 characters.
void AppendValue(std::string& line, float value) {
    if (std::isnan(value)) {
        return;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line.append(text, result.ptr);
}

// An empty std::function throws when called, hence the test.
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
    : path_(std::move(path)),
      seriesCount_(seriesTitles.size()),
      file_(path_),
      syncClock_([] { return std::chrono::steady_clock::now(); }),
      lastSync_(syncClock_()) {
    const auto refuse = [this](const char* reason) {
        throw TextError(
            MarkedText{trend_text::kNotStarted, {PathText(path_), TextArg::Marked(reason)}});
    };
    // Unbuffered: each line reaches the OS in the one write that makes it, and a line the OS
    // refused is not left behind in a buffer to be written later.
    if (file_.opened() == SyncFile::Opened::kExists) {
        refuse(trend_text::kExists);
    }
    if (file_.opened() != SyncFile::Opened::kCreated) {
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
    // Synced directly, so the header counts in neither `lines_` nor `syncs_`.
    if (!file_.Write(header) || !file_.Sync()) {
        refuse(trend_text::kWriteRefused);
    }
}

RecordingWriter::~RecordingWriter() {
    if (unsynced_ && !failure_) {
        file_.Sync();  // when it stops; a failure here has no one left to tell
    }
}

void RecordingWriter::SetSyncClock(SyncClock clock) {
    syncClock_ = std::move(clock);
    // Read anew, as times from two clocks may not be comparable.
    lastSync_ = syncClock_();
}

void RecordingWriter::SyncIfDue() {
    if (failure_) {
        throw *failure_;
    }
    if (unsynced_ && syncClock_() - lastSync_ >= kSyncInterval) {
        Sync();
    }
}

// Callers check `failure_` first. Break throws, so a failed sync leaves `lastSync_` and
// `unsynced_` as they were.
void RecordingWriter::Sync() {
    if (!file_.Sync()) {
        Break(trend_text::kWriteRefused);
    }
    lastSync_ = syncClock_();
    unsynced_ = false;
    ++syncs_;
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
    // With 2 series: 4 separators here and one below, so the text is the sixth field, under the
    // mark title.
    line_.append(2 + seriesCount_, kSeparator);
    line_ += kSeparator;
    AppendField(line_, text);
    line_ += kLineEnd;
    WriteLine(line_);
    Sync();  // a mark is a moment the engineer wants kept
}

void RecordingWriter::WriteLine(const std::string& line) {
    if (failure_) {
        throw *failure_;
    }
    std::error_code error;
    // With an error code the check does not throw; one that fails counts as vanished.
    if (!std::filesystem::exists(path_, error)) {
        Break(trend_text::kVanished);
    }
    if (!file_.Write(line)) {
        Break(trend_text::kWriteRefused);
    }
    ++lines_;
    // Set before SyncIfDue, which would otherwise pass this line over. If that sync fails, the
    // call throws though the line is written and counted.
    unsynced_ = true;
    SyncIfDue();
}

void RecordingWriter::Break(const char* reason) {
    failure_.emplace(MarkedText{trend_text::kBroken, {PathText(path_), TextArg::Marked(reason)}});
    throw *failure_;
}

}  // namespace deln
