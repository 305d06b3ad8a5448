#include "trend/recording.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <csignal>
#endif

namespace deln {
namespace {

namespace fs = std::filesystem;

const float kNone = std::numeric_limits<float>::quiet_NaN();

// A folder of its own for each test, removed afterwards.
class TrendFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::path(::testing::TempDir()) / (std::string("deln-trend-") + info->name() +
                                                    "-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path folder_;
};

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The error `call` throws, or an empty text when it throws none.
MarkedText ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const TextError& e) {
        return e.text();
    }
    return {};
}

const std::array<const char*, 3> kThree = {kTrendSeriesTitles[0], kTrendSeriesTitles[1],
                                           kTrendSeriesTitles[4]};

RecordTime At(int second, int millis = 0) {
    return {1797519720000 + second * 1000LL + millis, 180};  // 2026-12-17T18:02:00+03:00
}

double Seconds(const RecordTime& time) {
    return static_cast<double>(time.unixMillis) / 1000;
}

bool SameValue(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// A recording of four samples around a mark: samples on lines 2, 3, 5 and 6, the mark on 4.
std::string FourSamples(const fs::path& path) {
    RecordingWriter writer(path, kThree);
    writer.Append(At(0), "7", "1207", std::array<float, 3>{12.5F, 36.6F, 100});
    writer.Append(At(1), "7", "1207", std::array<float, 3>{12.25F, kNone, 101});
    writer.Mark(At(1, 500), "клапан открыт");
    writer.Append(At(2), "7", "1207", std::array<float, 3>{12, 36.5F, 102});
    writer.Append(At(3), "7", "1207", std::array<float, 3>{11.75F, 36.25F, 103});
    return FileText(path);
}

// What is written reads back: the times, identity, every value bit for bit (none, infinite,
// the smallest and the largest), and the marks, whatever their text holds.
TEST_F(TrendFiles, WrittenAndReadBack) {
    const fs::path path = folder_ / "запись.csv";
    const std::vector<std::array<float, 3>> values = {
        {12.5F, 36.6F, 0.1F},
        {kNone, kNone, kNone},
        {-0.0F, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
        {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), 1e-5F},
        {3.4028e38F, -1.17549435e-38F, 123456789.0F},
    };
    const std::vector<std::string> marks = {"старт",
                                            "Кран \"Б\" открыт; давление 5 бар",
                                            "две строки:\r\nвторая\nи третья",
                                            "\"",
                                            ";",
                                            " пробелы по краям "};
    {
        RecordingWriter writer(path, kThree);
        for (std::size_t i = 0; i < values.size(); ++i) {
            writer.Append(At(static_cast<int>(i), 123), "12", "4711", values[i]);
            writer.Mark(At(static_cast<int>(i), 500), marks[i]);
        }
        writer.Mark(At(9), marks.back());
        EXPECT_EQ(writer.lines(), values.size() + marks.size());
    }
    const std::string text = FileText(path);
    ASSERT_TRUE(text.starts_with(
        "\xEF\xBB\xBFВремя;Номер прибора;Заводской номер;Скорость, м/с;Перегрев, °C;"
        "Объёмный расход, м³/ч;Отметка\r\n"
        "2026-12-17T18:02:00.123+03:00;12;4711;12.5;36.6;0.1;\r\n"
        "2026-12-17T18:02:00.500+03:00;;;;;;старт\r\n"
        "2026-12-17T18:02:01.123+03:00;12;4711;;;;\r\n"))
        << text;

    // The same text with bare line feeds, as an editor may leave it, reads the same.
    std::string feeds = text;
    for (std::size_t at = feeds.find("\r\n"); at != std::string::npos;
         at = feeds.find("\r\n", at)) {
        feeds.erase(at, 1);
    }
    for (const Recording& read : {ReadRecording(path), ParseRecording(feeds, "feeds.csv")}) {
        EXPECT_EQ(read.seriesTitles, (std::vector<std::string>{"Скорость, м/с", "Перегрев, °C",
                                                               "Объёмный расход, м³/ч"}));
        EXPECT_TRUE(read.notes.empty());
        ASSERT_EQ(read.samples.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const RecordedSample& s = read.samples[i];
            EXPECT_EQ(s.time, Seconds(At(static_cast<int>(i), 123)));
            EXPECT_EQ(s.meterNumber, "12");
            EXPECT_EQ(s.serialNumber, "4711");
            ASSERT_EQ(s.values.size(), 3U);
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_TRUE(SameValue(s.values[k], values[i][k]))
                    << "sample " << i << " value " << k << ": " << s.values[k];
            }
        }
        ASSERT_EQ(read.marks.size(), marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(read.marks[i].time,
                      Seconds(i + 1 < marks.size() ? At(static_cast<int>(i), 500) : At(9)));
        }
    }
    // Each mark's text as it was given, its line breaks (CRLF or not) too.
    const Recording read = ReadRecording(path);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(read.marks[i].text, marks[i]);
    }
}

// The header in the window's language reads back with the same translation, and is not a
// recording to a reader that knows only the Russian titles.
TEST_F(TrendFiles, TheHeaderInAnotherLanguage) {
    const std::map<std::string, std::string, std::less<>> english = {
        {"Время", "Time"},
        {"Номер прибора", "Meter number"},
        {"Заводской номер", "Serial number"},
        {"Отметка", "Mark"},
        {"Скорость, м/с", "Speed, m/s"}};
    const TrendTranslator translate = [&english](std::string_view text) {
        const auto it = english.find(text);
        return it == english.end() ? std::string(text) : it->second;
    };
    const fs::path path = folder_ / "english.csv";
    {
        RecordingWriter writer(path, std::array{kTrendSeriesTitles[0]}, translate);
        writer.Append(At(0), "1", "2", std::array{1.5F});
    }
    EXPECT_TRUE(FileText(path).starts_with(
        "\xEF\xBB\xBFTime;Meter number;Serial number;Speed, m/s;Mark\r\n"));
    const Recording read = ReadRecording(path, translate);
    EXPECT_EQ(read.seriesTitles, std::vector<std::string>{"Speed, m/s"});
    ASSERT_EQ(read.samples.size(), 1U);
    EXPECT_EQ(read.samples[0].values, std::vector<float>{1.5F});
    EXPECT_EQ(ErrorOf([&] { ReadRecording(path); }).pattern, trend_text::kBadLine);
}

// A recording is a new file: an existing one is left alone, a missing folder is said.
TEST_F(TrendFiles, StartsOnlyANewFile) {
    const fs::path existing = folder_ / "earlier.csv";
    WriteFile(existing, "earlier lines\r\n");
    const fs::path missing = folder_ / "no-such-folder" / "trend.csv";
    struct Case {
        fs::path path;
        const char* reason;
    };
    for (const Case& c :
         {Case{existing, trend_text::kExists}, Case{missing, trend_text::kNotCreated},
          Case{folder_, trend_text::kExists}}) {
        const MarkedText error = ErrorOf([&] { RecordingWriter writer(c.path, kThree); });
        EXPECT_EQ(error.pattern, trend_text::kNotStarted) << c.path;
        EXPECT_EQ(error.args, (std::vector<TextArg>{PathText(c.path), TextArg::Marked(c.reason)}))
            << c.path;
    }
    EXPECT_EQ(FileText(existing), "earlier lines\r\n");
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

// A link where the recording would go, even one to nowhere, is not followed: the file it
// points at is not made.
TEST_F(TrendFiles, FollowsNoLink) {
    const fs::path target = folder_ / "elsewhere.csv";
    const fs::path link = folder_ / "trend.csv";
    std::error_code linked;
    fs::create_symlink(target, link, linked);
    if (linked) {
        GTEST_SKIP() << "no symbolic links here: " << linked.message();
    }
    EXPECT_EQ(ErrorOf([&] { RecordingWriter writer(link, kThree); }),
              (MarkedText{trend_text::kNotStarted,
                          {PathText(link), TextArg::Marked(trend_text::kExists)}}));
    EXPECT_FALSE(fs::exists(target));
}

// The lines reach the disk when one comes five seconds or more after the last sync, when
// SyncIfDue finds them that old, and at each mark.
TEST_F(TrendFiles, SyncsEveryFiveSecondsAndAtEachMark) {
    const fs::path path = folder_ / "synced.csv";
    auto now = std::chrono::steady_clock::time_point{};
    {
        RecordingWriter writer(path, kThree);
        writer.SetSyncClock([&now] { return now; });
        struct Step {
            int second;         // when the line comes
            bool mark;          // a mark rather than a sample
            std::size_t syncs;  // how many syncs after it
        };
        const Step steps[] = {{1, false, 0}, {4, false, 0},  {5, false, 1},  {6, false, 1},
                              {7, true, 2},  {11, false, 2}, {12, false, 3}, {13, false, 3}};
        for (const Step& step : steps) {
            now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(step.second);
            if (step.mark) {
                writer.Mark(At(step.second), "отметка");
            } else {
                writer.Append(At(step.second), "7", "1207", std::array<float, 3>{1, 2, 3});
            }
            EXPECT_EQ(writer.syncs(), step.syncs) << "line at " << step.second << " s";
        }
        now += std::chrono::seconds(3);  // 16 s: 4 s since the sync at 12 s
        writer.SyncIfDue();
        EXPECT_EQ(writer.syncs(), 3U);
        now += std::chrono::seconds(1);
        writer.SyncIfDue();
        EXPECT_EQ(writer.syncs(), 4U);
        writer.SyncIfDue();  // nothing new to sync
        EXPECT_EQ(writer.syncs(), 4U);
    }
    EXPECT_EQ(ReadRecording(path).samples.size(), 7U);
}

// The folder moved away under a recording: the next line fails naming the file, and so does
// every one after it; what was written stays whole where it went.
TEST_F(TrendFiles, TheFolderMovedUnderTheRecording) {
    const fs::path sub = folder_ / "run";
    fs::create_directories(sub);
    const fs::path path = sub / "trend.csv";
    RecordingWriter writer(path, kThree);
    writer.Append(At(0), "7", "1207", std::array<float, 3>{1, 2, 3});
    writer.Mark(At(1), "до переноса");
    std::error_code moved;
    fs::rename(sub, folder_ / "moved", moved);
    if (moved) {
        GTEST_SKIP() << "this system keeps a folder with an open file in place: "
                     << moved.message();
    }
    const MarkedText expected{trend_text::kBroken,
                              {PathText(path), TextArg::Marked(trend_text::kVanished)}};
    EXPECT_EQ(ErrorOf([&] {
                  writer.Append(At(2), "7", "1207", std::array<float, 3>{4, 5, 6});
              }),
              expected);
    EXPECT_EQ(ErrorOf([&] { writer.Mark(At(3), "после"); }), expected);
    ASSERT_TRUE(writer.failure());
    EXPECT_EQ(writer.failure()->text(), expected);
    EXPECT_EQ(writer.lines(), 2U);

    const Recording read = ReadRecording(folder_ / "moved" / "trend.csv");
    ASSERT_EQ(read.samples.size(), 1U);
    EXPECT_EQ(read.samples[0].values, (std::vector<float>{1, 2, 3}));
    ASSERT_EQ(read.marks.size(), 1U);
    EXPECT_EQ(read.marks[0].text, "до переноса");
    EXPECT_TRUE(read.notes.empty());

    // Put back, the file is there again, but the recording stays broken.
    fs::rename(folder_ / "moved", sub);
    EXPECT_EQ(ErrorOf([&] {
                  writer.Append(At(4), "7", "1207", std::array<float, 3>{4, 5, 6});
              }),
              expected);
    EXPECT_EQ(ReadRecording(path).samples.size(), 1U);
}

// The file removed under a recording: the next line fails naming the file.
TEST_F(TrendFiles, TheFileRemovedUnderTheRecording) {
    const fs::path path = folder_ / "removed.csv";
    RecordingWriter writer(path, kThree);
    writer.Append(At(0), "7", "1207", std::array<float, 3>{1, 2, 3});
    std::error_code removed;
    fs::remove(path, removed);
    if (removed) {
        GTEST_SKIP() << "this system keeps a file that is open: " << removed.message();
    }
    EXPECT_EQ(ErrorOf([&] { writer.Mark(At(1), "x"); }),
              (MarkedText{trend_text::kBroken,
                          {PathText(path), TextArg::Marked(trend_text::kVanished)}}));
    EXPECT_EQ(writer.lines(), 1U);
}

#ifdef __linux__
// A write the system takes only in part (here a file size limit, as a full disk does it): the
// recording breaks naming the file, and the lines before stay whole; the part written is the
// torn last line the reader skips.
TEST_F(TrendFiles, AWriteTheSystemRefuses) {
    const fs::path path = folder_ / "full.csv";
    RecordingWriter writer(path, kThree);
    writer.Append(At(0), "7", "1207", std::array<float, 3>{1, 2, 3});
    writer.Append(At(1), "7", "1207", std::array<float, 3>{4, 5, 6});
    const auto size = static_cast<rlim_t>(fs::file_size(path));

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limit = before;
    limit.rlim_cur = size + 20;  // room for part of the next line only
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const MarkedText error = ErrorOf([&] {
        writer.Append(At(2), "7", "1207", std::array<float, 3>{7, 8, 9});
    });
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, (MarkedText{trend_text::kBroken,
                                 {PathText(path), TextArg::Marked(trend_text::kWriteRefused)}}));
    EXPECT_EQ(fs::file_size(path), size + 20);
    EXPECT_EQ(ErrorOf([&] { writer.Mark(At(3), "после"); }), error);
    const Recording read = ReadRecording(path);
    ASSERT_EQ(read.samples.size(), 2U);
    EXPECT_EQ(read.samples[1].values, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(read.notes, (std::vector<MarkedText>{{trend_text::kTornLastLine, {"4"}}}));
}
#endif

// What a power cut leaves of the last line is skipped and said, line number and all; the lines
// before it are read.
TEST_F(TrendFiles, ATornLastLine) {
    const std::string whole = FourSamples(folder_ / "four.csv");
    const std::size_t lastLine = whole.rfind("\r\n", whole.size() - 3) + 2;  // line 6
    const std::string last = whole.substr(lastLine);
    ASSERT_EQ(last, "2026-12-17T18:02:03.000+03:00;7;1207;11.75;36.25;103;\r\n");
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string before = whole.substr(0, lastLine);
    const Case cases[] = {
        {"no line end", before + last.substr(0, last.size() - 2)},
        {"the carriage return only", before + last.substr(0, last.size() - 1)},
        {"cut in a number", before + last.substr(0, last.find("36.25") + 2)},
        {"the time only", before + "2026-12-17T18:0"},
        {"too few fields with a line end", before + "2026-12-17T18:02:03.000+03:00;7;1207\r\n"},
        {"zeros the file system left", before + std::string(40, '\0')},
        {"a mark cut inside its quotes",
         before + "2026-12-17T18:02:03.000+03:00;;;;;;\"клапан\r\nзакрыт"},
    };
    for (const Case& c : cases) {
        const Recording read = ParseRecording(c.text, "four.csv");
        EXPECT_EQ(read.samples.size(), 3U) << c.what;
        EXPECT_EQ(read.marks.size(), 1U) << c.what;
        EXPECT_EQ(read.notes, (std::vector<MarkedText>{{trend_text::kTornLastLine, {"6"}}}))
            << c.what;
    }
    // Whole, it is read whole.
    const Recording read = ParseRecording(whole, "four.csv");
    EXPECT_EQ(read.samples.size(), 4U);
    EXPECT_TRUE(read.notes.empty());
}

// A damaged line before the last is refused with its number (a mark's line breaks counted),
// the column where one is at fault, and why; nothing is returned.
TEST_F(TrendFiles, ADamagedLineInTheMiddle) {
    const fs::path path = folder_ / "four.csv";
    RecordingWriter writer(path, kThree);
    writer.Append(At(0), "7", "1207", std::array<float, 3>{1, 2, 3});
    writer.Mark(At(1), "две\r\nстроки");                               // lines 3 and 4
    writer.Append(At(2), "7", "1207", std::array<float, 3>{4, 5, 6});  // line 5
    writer.Append(At(3), "7", "1207", std::array<float, 3>{7, 8, 9});
    const std::string whole = FileText(path);
    const std::string line5 = "2026-12-17T18:02:02.000+03:00;7;1207;4;5;6;\r\n";
    const std::size_t at = whole.find(line5);
    ASSERT_NE(at, std::string::npos);
    struct Case {
        const char* what;
        std::string line;
        const char* reason;
        const char* column;  // null: the line as a whole
    };
    const Case cases[] = {
        {"a comma for the point", "2026-12-17T18:02:02.000+03:00;7;1207;4,5;5;6;\r\n",
         trend_text::kBadNumber, "Скорость, м/с"},
        {"letters", "2026-12-17T18:02:02.000+03:00;7;1207;4;5;abc;\r\n", trend_text::kBadNumber,
         "Объёмный расход, м³/ч"},
        {"a number with more", "2026-12-17T18:02:02.000+03:00;7;1207;4;5 ;6;\r\n",
         trend_text::kBadNumber, "Перегрев, °C"},
        {"another time format", "17.12.2026 18:02:02;7;1207;4;5;6;\r\n", trend_text::kBadTime,
         "Время"},
        {"a field too few", "2026-12-17T18:02:02.000+03:00;7;1207;4;5;\r\n",
         trend_text::kFewerFields, nullptr},
        {"a field too many", "2026-12-17T18:02:02.000+03:00;7;1207;4;5;6;;\r\n",
         trend_text::kMoreFields, nullptr},
        {"a blank line", "\r\n", trend_text::kFewerFields, nullptr},
        {"a quote inside a field", "2026-12-17T18:02:02.000+03:00;7;12\"07;4;5;6;\r\n",
         trend_text::kBadQuotes, nullptr},
        {"text after the closing quote", "2026-12-17T18:02:02.000+03:00;\"7\"x;1207;4;5;6;\r\n",
         trend_text::kBadQuotes, nullptr},
        {"a quote left open before the mark", "2026-12-17T18:02:02.000+03:00;\"7;1207;4;5;6;\r\n",
         trend_text::kBadQuotes, nullptr},
        {"a mark with values", "2026-12-17T18:02:02.000+03:00;7;1207;4;5;6;отметка\r\n",
         trend_text::kMarkWithValues, nullptr},
    };
    for (const Case& c : cases) {
        std::string text = whole;
        text.replace(at, line5.size(), c.line);
        const MarkedText error = ErrorOf([&] { ParseRecording(text, "four.csv"); });
        if (c.column) {
            EXPECT_EQ(error, (MarkedText{trend_text::kBadField,
                                         {"four.csv", "5", c.column, TextArg::Marked(c.reason)}}))
                << c.what << ": " << error.Compose();
        } else {
            EXPECT_EQ(error, (MarkedText{trend_text::kBadLine,
                                         {"four.csv", "5", TextArg::Marked(c.reason)}}))
                << c.what << ": " << error.Compose();
        }
    }
    // The same through the file: named by its path.
    std::string text = whole;
    text.replace(at, line5.size(), cases[0].line);
    WriteFile(folder_ / "damaged.csv", text);
    const MarkedText error = ErrorOf([&] { ReadRecording(folder_ / "damaged.csv"); });
    ASSERT_FALSE(error.args.empty());
    EXPECT_EQ(error.args[0].value, PathText(folder_ / "damaged.csv"));
}

// What is not a recording is refused at line 1 with the reason; a file that cannot be read is
// named.
TEST_F(TrendFiles, NotARecording) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const std::string header = "Время;Номер прибора;Заводской номер;Скорость, м/с;Отметка";
    const Case cases[] = {
        {"empty", "", trend_text::kEmpty},
        {"a byte-order mark only", "\xEF\xBB\xBF", trend_text::kEmpty},
        {"a configuration file", "{\n  \"version\": 1\n}\n", trend_text::kNotRecording},
        {"a calibration report", "\xEF\xBB\xBFОтчёт о калибровке\r\n", trend_text::kNotRecording},
        {"no mark column", "Время;Номер прибора;Заводской номер;Скорость, м/с\r\n",
         trend_text::kNotRecording},
        {"columns in another order", "Номер прибора;Время;Заводской номер;Отметка\r\n",
         trend_text::kNotRecording},
        {"the header cut short", header, trend_text::kNotRecording},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { ParseRecording(c.text, "x.csv"); }),
                  (MarkedText{trend_text::kBadLine, {"x.csv", "1", TextArg::Marked(c.reason)}}))
            << c.what;
    }
    // The header alone is a recording without samples.
    const Recording empty = ParseRecording(header + "\r\n", "x.csv");
    EXPECT_EQ(empty.seriesTitles, std::vector<std::string>{"Скорость, м/с"});
    EXPECT_TRUE(empty.samples.empty());
    EXPECT_TRUE(empty.notes.empty());

    for (const fs::path& path : {folder_ / "missing.csv", folder_}) {
        EXPECT_EQ(ErrorOf([&] { ReadRecording(path); }),
                  (MarkedText{trend_text::kUnreadable, {PathText(path)}}));
    }
}

}  // namespace
}  // namespace deln
