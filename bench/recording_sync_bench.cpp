// The cost of the trend recording's syncs: a line written and left to the OS against a line
// written and synced to the disk, on the file system of the temporary folder.
//   build/bench/bench/recording_sync_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "trend/recording.h"
#include "trend/trend_texts.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshPath(const char* name) {
    const fs::path path = fs::temp_directory_path() / (std::string("deln-sync-bench-") + name);
    fs::remove(path);
    return path;
}

// `every`: the steady clock advances this much a line, so a sync falls due every
// kSyncInterval / every lines (a second a line is the poll's pace: one sync in five lines).
void Lines(benchmark::State& state, std::chrono::seconds every, const char* name) {
    const fs::path path = FreshPath(name);
    auto now = std::chrono::steady_clock::time_point{};
    const std::array<float, deln::kTrendSeriesTitles.size()> values = {
        12.5F, 36.6F, 21.25F, 58.5F, 0.1F, 1002, 31006, 12.4F, 36.1F, 21.5F, 58.25F};
    const deln::RecordTime time{};
    {
        deln::RecordingWriter writer(path, deln::kTrendSeriesTitles);
        writer.SetSyncClock([&now] { return now; });
        for (auto _ : state) {
            now += every;
            writer.Append(time, "12", "4711", values);
        }
        state.counters["syncs"] = static_cast<double>(writer.syncs());
    }
    fs::remove(path);
}

void NeverSynced(benchmark::State& state) {
    Lines(state, std::chrono::seconds(0), "never");
}
void SyncedAtPollPace(benchmark::State& state) {
    Lines(state, std::chrono::seconds(1), "pace");
}
void EveryLineSynced(benchmark::State& state) {
    Lines(state, deln::RecordingWriter::kSyncInterval, "every");
}

}  // namespace

BENCHMARK(NeverSynced);
BENCHMARK(SyncedAtPollPace);
BENCHMARK(EveryLineSynced);
