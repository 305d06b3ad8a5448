// ModelSpeed evaluations per second (items_per_second). The comparative analysis calls it five
// times; the aim is at least a million a second, so the model never shows in a frame.

#include <benchmark/benchmark.h>

#include <array>

#include "calib/model.h"

namespace {

// Sensor temperatures of the five comparison points; gas at 20 °C.
constexpr std::array<float, 5> kSensorTemps = {25.74f, 24.84f, 23.7f, 23.31f, 23.13f};

deln::ModelInputs Air() {
    deln::ModelInputs in;
    in.composition[1] = 100.0f;
    in.gasTemp = 20.0f;
    in.thermalResistance = 100.0f;
    in.diameterMm = 200;
    in.pressure = 1.0f;
    in.speedCoefficient = 1.0f;
    return in;
}

// A natural-gas-like mixture at 5 bar, with a drop and a correction: every term of the model
// takes part.
deln::ModelInputs Mixture() {
    deln::ModelInputs in;
    in.composition[2] = 92.5f;
    in.composition[3] = 1.1f;
    in.composition[4] = 3.2f;
    in.composition[6] = 1.3f;
    in.composition[8] = 1.9f;
    in.gasTemp = 20.0f;
    in.thermalResistance = 100.0f;
    in.tempDrop = 0.12f;
    in.tempCorrection = 0.015f;
    in.diameterMm = 150;
    in.pressure = 5.0f;
    in.speedCoefficient = 1.02f;
    return in;
}

void RunModel(benchmark::State& state, deln::ModelInputs in, bool collectErrors) {
    std::size_t i = 0;
    deln::MathErrors errors;
    for (auto _ : state) {
        in.sensorTemp = kSensorTemps[i];
        i = i + 1 == kSensorTemps.size() ? 0 : i + 1;
        benchmark::DoNotOptimize(deln::ModelSpeed(in, collectErrors ? &errors : nullptr));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["math_errors"] = static_cast<double>(errors.seen.size());
}

void BM_ModelSpeedAir(benchmark::State& state) {
    RunModel(state, Air(), false);
}
BENCHMARK(BM_ModelSpeedAir);

void BM_ModelSpeedMixture(benchmark::State& state) {
    RunModel(state, Mixture(), false);
}
BENCHMARK(BM_ModelSpeedMixture);

// As the analysis calls it: math errors collected for one message.
void BM_ModelSpeedMixtureWithErrors(benchmark::State& state) {
    RunModel(state, Mixture(), true);
}
BENCHMARK(BM_ModelSpeedMixtureWithErrors);

}  // namespace
