// The gas mixture model fed any inputs, NaNs, infinities and subnormals included. A non-finite
// speed is a fair answer to inputs outside the model; undefined behaviour, a crash or a loop
// that does not end is not. The traced run and the plain one agree, and each math error is
// reported once.
//
// Input, little-endian, zero past its end: 20 floats of the composition (rows 1..20), then
// gas temperature, sensor temperature, thermal resistance, temperature drop and correction
// (floats), the pipe diameter (u16), pressure and speed coefficient (floats).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "calib/model.h"
#include "fuzz_input.h"

namespace {

using fuzz::Check;

bool SameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in({data, size});
    deln::ModelInputs inputs;
    for (int row = 1; row < deln::kCompositionRows; ++row) {
        inputs.composition[static_cast<std::size_t>(row)] = in.Float();
    }
    inputs.gasTemp = in.Float();
    inputs.sensorTemp = in.Float();
    inputs.thermalResistance = in.Float();
    inputs.tempDrop = in.Float();
    inputs.tempCorrection = in.Float();
    inputs.diameterMm = in.U16();
    inputs.pressure = in.Float();
    inputs.speedCoefficient = in.Float();

    deln::MathErrors errors;
    const double speed = deln::ModelSpeed(inputs, &errors);
    deln::MathErrors traceErrors;
    const deln::ModelTrace trace = deln::TraceModel(inputs, &traceErrors);
    Check(SameDouble(speed, trace.result), "the traced run gives another speed");
    Check(SameDouble(speed, deln::ModelSpeed(inputs)), "the same inputs give another speed");
    Check(errors.seen == traceErrors.seen, "the traced run reports other math errors");

    // Three ranges, each tried at most once after the first: the selection always ends.
    Check(trace.passes.size() <= 3, "range selection ran " + std::to_string(trace.passes.size()));

    for (std::size_t i = 0; i < errors.seen.size(); ++i) {
        for (std::size_t j = i + 1; j < errors.seen.size(); ++j) {
            Check(!(errors.seen[i] == errors.seen[j]), "a math error reported twice");
        }
    }
    const std::string message = errors.Message();
    const auto lines = errors.empty() ? 0 : std::count(message.begin(), message.end(), '\n') + 1;
    Check(static_cast<std::size_t>(lines) == errors.seen.size(), "one line per math error");
    return 0;
}
