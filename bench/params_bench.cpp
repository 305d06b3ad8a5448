// The parameter write: checking the grid's texts and planning the seven groups, and the whole
// sequence with its request frames built, as Ctrl+F1 runs it (the port write left out).

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "bench/replies.h"
#include "link/decode.h"
#include "link/frame.h"
#include "params/param_write.h"

namespace {

// The parameter grid as a read-all pass of the simulated meter fills it, so the texts are the
// ones the engineer would write back unchanged.
deln::ParamCells ReadGrid() {
    deln::ParamCells cells;
    cells.fill(deln::kNotRead);
    deln::DeviceData record;
    for (const deln::Packet& p : deln::bench::MakeReplyMix(0).packets) {
        const auto result = deln::DecodeReply(p, deln::PortRole::Device, record, ",");
        for (const deln::ShowText& s : result.show) {
            if (s.target == deln::Target::ParameterCell) {
                cells[static_cast<std::size_t>(s.row)] = s.text;
            }
        }
    }
    return cells;
}

std::tm Noon() {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 5;
    t.tm_mday = 14;
    t.tm_hour = 12;
    t.tm_wday = 5;
    return t;
}

void BM_PlanParameterWrite(benchmark::State& state) {
    const deln::ParamCells cells = ReadGrid();
    const std::tm now = Noon();
    for (auto _ : state) {
        benchmark::DoNotOptimize(deln::PlanParameterWrite(cells, ",", now));
    }
}
BENCHMARK(BM_PlanParameterWrite);

void BM_RunParameterWriteWithFrames(benchmark::State& state) {
    const deln::ParamCells cells = ReadGrid();
    const std::tm now = Noon();
    std::size_t bytes = 0;
    deln::ParameterWriteIo io;
    io.cell = [&cells](int row) { return cells[static_cast<std::size_t>(row)]; };
    io.localTime = [&now] { return now; };
    io.send = [&bytes](const deln::WriteRequest& r) {
        bytes += deln::BuildFrame(1, deln::Command::Write, r.reg, r.payload).size();
    };
    io.show = [](const std::string& text) { benchmark::DoNotOptimize(text.data()); };
    for (auto _ : state) {
        deln::RunParameterWrite(io, ",");
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_RunParameterWriteWithFrames);

}  // namespace
