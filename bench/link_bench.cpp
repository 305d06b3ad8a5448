// Framer and decoder throughput. The framer must stay linear in the bytes fed, whatever the
// arrival size: compare the per-byte cost of one-byte arrivals with whole-stream arrivals.

#include <benchmark/benchmark.h>

#include <vector>

#include "link/bytes.h"
#include "link/decode.h"
#include "link/frame.h"
#include "link/framer.h"

namespace {

std::vector<std::uint8_t> Stream(int replies) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> value;
    for (float f : {1.5f, 5.75f, 20.0f, 25.75f}) {
        deln::AppendFloat(value, f);
    }
    const auto frame = deln::BuildFrame(1, deln::Command::Read, 52, value);
    for (int i = 0; i < replies; ++i) {
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

void BM_FramerChunked(benchmark::State& state) {
    const auto stream = Stream(1000);
    const auto chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        deln::PacketFramer framer;
        std::size_t packets = 0;
        for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - pos);
            packets += framer.Feed(std::span(stream).subspan(pos, n)).size();
        }
        benchmark::DoNotOptimize(packets);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FramerChunked)->Arg(1)->Arg(16)->Arg(1024)->Arg(1 << 20);

// Noise with no marker at all, one byte at a time: the worst case for re-scanning.
void BM_FramerNoiseByteByByte(benchmark::State& state) {
    const std::vector<std::uint8_t> noise(1 << 16, 'V');
    for (auto _ : state) {
        deln::PacketFramer framer;
        for (std::uint8_t b : noise) {
            benchmark::DoNotOptimize(framer.Feed(std::span(&b, 1)));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * noise.size()));
}
BENCHMARK(BM_FramerNoiseByteByByte);

void BM_DecodeLastPoint(benchmark::State& state) {
    const auto frame = Stream(1);
    const std::vector<std::uint8_t> packet(frame.begin() + 12, frame.end() - 10);
    deln::DeviceData record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deln::DecodeReply(packet, deln::PortRole::Device, record, ","));
    }
}
BENCHMARK(BM_DecodeLastPoint);

}  // namespace
