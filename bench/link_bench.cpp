// Framer, decoder and request frames. The framer must stay linear in the bytes fed, whatever the
// arrival size: compare the per-byte cost of one-byte arrivals with whole-stream arrivals.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/replies.h"
#include "link/bytes.h"
#include "link/decode.h"
#include "link/frame.h"
#include "link/framer.h"

namespace {

constexpr int kPollTicks = 60;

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

std::size_t FeedInChunks(const std::vector<std::uint8_t>& stream, std::size_t chunk) {
    deln::PacketFramer framer;
    std::size_t packets = 0;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        const std::size_t n = std::min(chunk, stream.size() - pos);
        packets += framer.Feed(std::span(stream).subspan(pos, n)).size();
    }
    return packets;
}

void BM_FramerChunked(benchmark::State& state) {
    const auto stream = Stream(1000);
    const auto chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FeedInChunks(stream, chunk));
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

// A read-all pass and a minute of polling as the meter sends them, cut into arrivals of the
// given size (a serial port hands over a few bytes at a time; a pseudo-terminal whole replies).
void BM_FramerSessionMix(benchmark::State& state) {
    const auto mix = deln::bench::MakeReplyMix(kPollTicks);
    const auto chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FeedInChunks(mix.bytes, chunk));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mix.bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mix.packets.size()));
}
BENCHMARK(BM_FramerSessionMix)->Arg(1)->Arg(8)->Arg(64)->Arg(1 << 20);

// The same session on a bad line: noise before every reply, replies cut into 5-byte pieces.
void BM_FramerSessionNoisySplit(benchmark::State& state) {
    deln::sim::FaultOptions faults;
    faults.noise = true;
    faults.splitSize = 5;
    const auto mix = deln::bench::MakeReplyMix(kPollTicks, faults);
    const auto chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FeedInChunks(mix.bytes, chunk));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mix.bytes.size()));
}
BENCHMARK(BM_FramerSessionNoisySplit)->Arg(1)->Arg(5);

void BM_DecodeLastPoint(benchmark::State& state) {
    const auto frame = Stream(1);
    const std::vector<std::uint8_t> packet(frame.begin() + 12, frame.end() - 10);
    deln::DeviceData record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deln::DecodeReply(packet, deln::PortRole::Device, record, ","));
    }
}
BENCHMARK(BM_DecodeLastPoint);

// Every reply of the session decoded into the record, with the texts the window would show.
void BM_DecodeSessionMix(benchmark::State& state) {
    const auto mix = deln::bench::MakeReplyMix(kPollTicks);
    deln::DeviceData record;
    for (auto _ : state) {
        for (const deln::Packet& p : mix.packets) {
            benchmark::DoNotOptimize(deln::DecodeReply(p, deln::PortRole::Device, record, ","));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mix.packets.size()));
}
BENCHMARK(BM_DecodeSessionMix);

// Framer and decoder together, as the port's receive path runs them, 8-byte arrivals.
void BM_ReceivePathSessionMix(benchmark::State& state) {
    const auto mix = deln::bench::MakeReplyMix(kPollTicks);
    constexpr std::size_t kChunk = 8;
    deln::DeviceData record;
    for (auto _ : state) {
        deln::PacketFramer framer;
        for (std::size_t pos = 0; pos < mix.bytes.size(); pos += kChunk) {
            const std::size_t n = std::min(kChunk, mix.bytes.size() - pos);
            for (const deln::Packet& p : framer.Feed(std::span(mix.bytes).subspan(pos, n))) {
                benchmark::DoNotOptimize(deln::DecodeReply(p, deln::PortRole::Device, record, ","));
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mix.bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mix.packets.size()));
}
BENCHMARK(BM_ReceivePathSessionMix);

// The twelve read requests of a read-all pass.
void BM_BuildReadAllFrames(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::uint8_t reg : deln::kReadAllList) {
            benchmark::DoNotOptimize(deln::BuildFrame(1, deln::Command::Read, reg));
        }
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * deln::kReadAllList.size()));
}
BENCHMARK(BM_BuildReadAllFrames);

// The longest frame there is: a write with the largest payload.
void BM_BuildLongestWriteFrame(benchmark::State& state) {
    const std::vector<std::uint8_t> payload(deln::kMaxPayload, 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(deln::BuildFrame(1, deln::Command::Write, 17, payload));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BuildLongestWriteFrame);

}  // namespace
