// Reading a recording back (trend/recording.h).

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

#include "trend/recording.h"

namespace deln {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kFixedColumns = 4;  // time, meter number, serial number, mark

// One CSV record: it may run over several lines where a quoted field holds a line break.
struct Record {
    std::vector<std::string> fields;
    std::size_t line = 0;       // the line it starts on, from 1
    bool ended = false;         // by a line end, not by the end of the text
    bool badQuotes = false;     // a quote inside an unquoted field, or text after a closing one
    bool unclosed = false;      // the text ended inside a quoted field
    std::size_t openField = 0;  // the field of that quote
};

// Reads the record at `pos`, moving `pos` past it and `line` past its lines.
void NextRecord(std::string_view text, std::size_t& pos, std::size_t& line, Record& r) {
    r.fields.assign(1, std::string());
    r.line = line;
    r.ended = r.badQuotes = r.unclosed = false;
    bool fieldStart = true;
    bool inQuotes = false;
    bool closed = false;  // the field's closing quote came
    while (pos < text.size()) {
        const char c = text[pos];
        std::string& field = r.fields.back();
        if (inQuotes) {
            if (c == '"') {
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    field += '"';
                    pos += 2;
                    continue;
                }
                inQuotes = false;
                closed = true;
            } else {
                if (c == '\n') {
                    ++line;
                }
                field += c;
            }
            ++pos;
            continue;
        }
        if (c == ';') {
            r.fields.emplace_back();
            fieldStart = true;
            closed = false;
            ++pos;
            continue;
        }
        if (c == '\n' || (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')) {
            pos += c == '\r' ? 2 : 1;
            ++line;
            r.ended = true;
            return;
        }
        if (closed) {
            r.badQuotes = true;
        }
        if (c == '"' && fieldStart) {
            inQuotes = true;
        } else {
            if (c == '"') {
                r.badQuotes = true;
            }
            field += c;
        }
        fieldStart = false;
        ++pos;
    }
    if (inQuotes) {
        r.unclosed = true;
        r.openField = r.fields.size() - 1;
    }
}

// A line that does not hold: where, and why.
struct Refusal {
    std::size_t line;
    const char* reason;
    std::string column;  // empty: the line as a whole
};

bool IsTitle(std::string_view field, const char* title, const TrendTranslator& translate) {
    return field == title || (translate && field == translate(title));
}

bool ReadValue(const std::string& field, float& value) {
    if (field.empty()) {
        value = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The title line: time, meter number, serial number, a title per series, mark.
std::vector<std::string> ReadTitles(std::string_view text, std::size_t& pos, std::size_t& line,
                                    Record& r, const TrendTranslator& translate) {
    NextRecord(text, pos, line, r);
    if (!r.ended || r.badQuotes || r.fields.size() < kFixedColumns ||
        !IsTitle(r.fields[0], trend_text::kTime, translate) ||
        !IsTitle(r.fields[1], trend_text::kMeterNumber, translate) ||
        !IsTitle(r.fields[2], trend_text::kSerialNumber, translate) ||
        !IsTitle(r.fields.back(), trend_text::kMark, translate)) {
        throw Refusal{1, trend_text::kNotRecording, {}};
    }
    return r.fields;
}

// Whether a record after the titles ends the recording: a blank line or a torn line at the end
// of the text; the torn one is noted. Refuses a record whose shape does not hold.
bool EndsRecording(const Record& r, bool last, std::size_t columns, Recording& recording) {
    if (r.ended && r.fields.size() == 1 && r.fields[0].empty()) {
        if (last) {
            return true;  // a blank line at the end
        }
        throw Refusal{r.line, trend_text::kFewerFields, {}};
    }
    // Only the mark's text is ever quoted over several lines: a quote left open elsewhere
    // is damage, not a line cut short.
    if (r.unclosed && r.openField != columns - 1) {
        throw Refusal{r.line, trend_text::kBadQuotes, {}};
    }
    if (last && (!r.ended || r.fields.size() < columns)) {
        recording.notes.push_back(MarkedText{trend_text::kTornLastLine, {std::to_string(r.line)}});
        return true;
    }
    if (r.badQuotes) {
        throw Refusal{r.line, trend_text::kBadQuotes, {}};
    }
    if (r.fields.size() != columns) {
        throw Refusal{
            r.line,
            r.fields.size() < columns ? trend_text::kFewerFields : trend_text::kMoreFields,
            {}};
    }
    return false;
}

// A whole record as the mark or the sample it holds.
void AddRecord(Record& r, const std::vector<std::string>& titles, Recording& recording) {
    const std::size_t columns = titles.size();
    const std::size_t seriesCount = recording.seriesTitles.size();
    const std::optional<double> time = ParseIsoTime(r.fields[0]);
    if (!time) {
        throw Refusal{r.line, trend_text::kBadTime, titles[0]};
    }
    if (!r.fields.back().empty()) {
        for (std::size_t i = 1; i + 1 < columns; ++i) {
            if (!r.fields[i].empty()) {
                throw Refusal{r.line, trend_text::kMarkWithValues, {}};
            }
        }
        recording.marks.push_back({*time, std::move(r.fields.back())});
        return;
    }
    RecordedSample sample{*time, std::move(r.fields[1]), std::move(r.fields[2]),
                          std::vector<float>(seriesCount)};
    for (std::size_t s = 0; s < seriesCount; ++s) {
        if (!ReadValue(r.fields[3 + s], sample.values[s])) {
            throw Refusal{r.line, trend_text::kBadNumber, titles[3 + s]};
        }
    }
    recording.samples.push_back(std::move(sample));
}

Recording Parse(std::string_view text, const TrendTranslator& translate) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    if (text.empty()) {
        throw Refusal{1, trend_text::kEmpty, {}};
    }
    std::size_t pos = 0;
    std::size_t line = 1;
    Record r;
    const std::vector<std::string> titles = ReadTitles(text, pos, line, r, translate);
    Recording recording;
    recording.seriesTitles.assign(titles.begin() + 3, titles.end() - 1);
    while (pos < text.size()) {
        NextRecord(text, pos, line, r);
        if (EndsRecording(r, pos >= text.size(), titles.size(), recording)) {
            break;
        }
        AddRecord(r, titles, recording);
    }
    return recording;
}

}  // namespace

Recording ParseRecording(std::string_view text, std::string_view name,
                         const TrendTranslator& translate) {
    try {
        return Parse(text, translate);
    } catch (const Refusal& refusal) {
        if (refusal.column.empty()) {
            throw TextError(MarkedText{trend_text::kBadLine,
                                       {std::string(name), std::to_string(refusal.line),
                                        TextArg::Marked(refusal.reason)}});
        }
        throw TextError(MarkedText{trend_text::kBadField,
                                   {std::string(name), std::to_string(refusal.line), refusal.column,
                                    TextArg::Marked(refusal.reason)}});
    }
}

Recording ReadRecording(const std::filesystem::path& path, const TrendTranslator& translate) {
    const auto unreadable = [&path] {
        return TextError(MarkedText{trend_text::kUnreadable, {PathText(path)}});
    };
    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, error)) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        throw unreadable();
    }
    std::string text;
    std::array<char, 1 << 16> chunk;
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw unreadable();
    }
    return ParseRecording(text, PathText(path), translate);
}

}  // namespace deln
