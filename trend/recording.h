#pragma once

// The trend's recording: a CSV file written a line per sample as the samples come, so that what
// was written survives the program being killed or the power going, and read back for a look.
//
// The file: UTF-8 with a byte-order mark (so Excel in a Russian Windows reads the Cyrillic
// titles), ';' between fields (what that Excel splits on), CRLF line ends, the decimal point
// '.', fields quoted where they hold ';', a quote or a line break. Line 1 names the columns:
//   Время;Номер прибора;Заводской номер;<a title per series, unit included>;Отметка
// then a line per sample: the local time with milliseconds and UTC offset
// (2026-12-17T18:02:03.123+03:00), the meter's number and serial number, each value in its
// shortest form that reads back as the same float (empty: no value), an empty mark. A mark is
// a line of its own: the time, empty fields, and the engineer's text in the last column.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/text.h"
#include "trend/record_time.h"
#include "trend/sync_file.h"
#include "trend/trend_texts.h"

namespace deln {

// Gives a title in the reader's language; a text it does not know comes back as it is.
using TrendTranslator = std::function<std::string(std::string_view)>;

// Writes one recording. A recording is always a new file: the writer refuses a path where a
// file already lies, so nothing recorded before is ever overwritten or mixed with another set
// of columns.
//
// The file is created exclusively: a file made at that path in the meantime is never truncated.
// Each line goes to the OS in one write as soon as it is made, unbuffered, so a process killed
// afterwards has lost nothing. The file is synced to the disk when a line comes kSyncInterval or
// more after the last sync, on SyncIfDue past it, at each mark and when the writer goes, so a
// power cut takes at most the lines of the last kSyncInterval. Before each line the writer
// checks that the file is still there
// (a removed file or folder would otherwise swallow the lines unseen); that, a write the OS
// does not take in full (a full disk) or a sync that fails breaks the recording: the call throws
// TextError naming the file (trend_text::kBroken), and so does every call after it. Lines
// already written stay as they were; a line the OS took only in part is the torn last line
// ReadRecording skips.
class RecordingWriter {
  public:
    // Creates the file and writes the header: the fixed columns and `seriesTitles` (marked
    // texts), through `translate` when given. Throws TextError (trend_text::kNotStarted) when
    // the file exists or cannot be created or written.
    RecordingWriter(std::filesystem::path path, std::span<const char* const> seriesTitles,
                    const TrendTranslator& translate = {});

    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // A sample: one value per series (std::invalid_argument otherwise), NaN for none.
    void Append(const RecordTime& time, std::string_view meterNumber, std::string_view serialNumber,
                std::span<const float> values);
    // The engineer's mark; `text` must not be empty (std::invalid_argument), as a line with an
    // empty mark is a sample.
    void Mark(const RecordTime& time, std::string_view text);

    static constexpr std::chrono::seconds kSyncInterval{5};
    using SyncClock = std::function<std::chrono::steady_clock::time_point()>;
    // The clock the syncs are timed by; tests set their own.
    void SetSyncClock(SyncClock clock);
    // Syncs what was written since the last sync when that is kSyncInterval or more ago.
    void SyncIfDue();
    // How many syncs have been made.
    std::size_t syncs() const { return syncs_; }

    const std::filesystem::path& path() const { return path_; }
    std::size_t seriesCount() const { return seriesCount_; }
    // Lines written after the header.
    std::size_t lines() const { return lines_; }
    // Whether the recording broke; every call then throws this error.
    const std::optional<TextError>& failure() const { return failure_; }

  private:
    void WriteLine(const std::string& line);
    void Sync();
    [[noreturn]] void Break(const char* reason);

    std::filesystem::path path_;
    std::size_t seriesCount_;
    SyncFile file_;
    SyncClock syncClock_;
    std::chrono::steady_clock::time_point lastSync_;
    bool unsynced_ = false;
    std::size_t syncs_ = 0;
    std::size_t lines_ = 0;
    std::optional<TextError> failure_;
    std::string line_;  // the line being made, kept for its memory
};

struct RecordedSample {
    double time = 0;  // seconds since 1970-01-01T00:00:00Z
    std::string meterNumber;
    std::string serialNumber;
    std::vector<float> values;  // one per series, NaN where the field was empty
};

struct RecordedMark {
    double time = 0;
    std::string text;
};

struct Recording {
    std::vector<std::string> seriesTitles;  // as the header has them
    std::vector<RecordedSample> samples;    // in the file's order; times may go back
    std::vector<RecordedMark> marks;
    std::vector<MarkedText> notes;  // what the reader passed over (trend_text::kTornLastLine)
};

// Reads a recording's text; `name` is the file it came from, for the messages. The header's
// fixed columns are taken in Russian or as `translate` gives them. A text that is not a
// recording, or a line that does not hold (a wrong number of fields, a time or value that does
// not read), is refused whole with TextError naming the line (trend_text::kBadLine, kBadField).
// The last line alone may be unfinished, as a power cut leaves it: without its line end, or
// with fewer fields than the header; it is skipped and said in `notes`.
Recording ParseRecording(std::string_view text, std::string_view name,
                         const TrendTranslator& translate = {});

// ParseRecording of the file at `path`; TextError (trend_text::kUnreadable) when it cannot be
// read.
Recording ReadRecording(const std::filesystem::path& path, const TrendTranslator& translate = {});

// A path as UTF-8, for messages.
std::string PathText(const std::filesystem::path& path);

}  // namespace deln
