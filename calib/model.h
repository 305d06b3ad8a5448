#pragma once

// The heat balance of the heated sensor in a gas stream: from the sensor and gas temperatures,
// the sensor's parameters and the gas composition, the flow speed that explains the measured
// heat loss. Values the model stores are rounded to float, everything between them is double;
// the results depend on that to the last digit.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "link/registers.h"

namespace deln {

// Percentages indexed by row of the composition grid, 1..20; index 0 is not used.
using CompositionShares = std::array<float, kCompositionRows>;

// Everything the model reads. One instance lives in the window; the comparative analysis fills it.
struct ModelInputs {
    CompositionShares composition{};  // Composition
    float gasTemp = 0;                // ModelGasTemp, °C
    float sensorTemp = 0;             // ModelSensorTemp, °C
    float thermalResistance = 0;      // ThermalResistance, K/W
    float tempDrop = 0;               // TempDrop, K
    float tempCorrection = 0;         // TempCorrection
    std::uint16_t diameterMm = 0;     // pipe diameter from the device record
    float pressure = 0;               // bar, from the device record
    float speedCoefficient = 0;       // from the device record

    bool operator==(const ModelInputs&) const = default;
};

// A math function called outside its domain. The computation goes on with the non-finite value;
// the caller reports what happened.
enum class MathFunction { Exp, Log, Sqrt };
enum class MathErrorKind {
    Domain,       // log of a negative number, sqrt of a negative number
    Singularity,  // log of 0
    Overflow,     // exp beyond the double range
};

struct MathError {
    MathFunction function;
    MathErrorKind kind;

    bool operator==(const MathError&) const = default;
};

// "log: domain error", "log: singularity error", "exp: overflow error".
std::string MathErrorText(const MathError& error);

// The distinct math errors of one computation or analysis, in the order they first happened.
struct MathErrors {
    std::vector<MathError> seen;

    void Record(const MathError& error);
    bool empty() const { return seen.empty(); }
    // One line per error, for a single message box.
    std::string Message() const;
};

// The gas laws of the mixture: conductivity lambda1·θ + lambda0, viscosity mu1·θ + mu0,
// specific heat 1000·(c1·θ + c0 + c2·θ²).
struct GasLaws {
    float lambda1 = 0, lambda0 = 0, mu1 = 0, mu0 = 0, c1 = 0, c0 = 0, c2 = 0;

    bool operator==(const GasLaws&) const = default;
};

struct MixtureSums {
    float gasConstant = 0;  // R
    GasLaws at1;            // at 1 bar
    GasLaws at20;           // at 20 bar
};

// The fifteen weighted sums over the components, each share taken as percentage / 100.
MixtureSums MixGas(const CompositionShares& shares);

// Linear in pressure through the values at 1 and 20 bar, also beyond them.
GasLaws LawsAtPressure(const MixtureSums& sums, float pressure);

// One pass of the Reynolds range selection: the correlation constants it used and its result.
struct ReynoldsPass {
    float c = 0, m = 0, n = 0;
    float pn = 0;  // Prf^n
    float re = 0;

    bool operator==(const ReynoldsPass&) const = default;
};

// The intermediate values of one run, for tests and diagnosis. A value the run did not reach
// stays NaN.
struct ModelTrace {
    static constexpr float kNotReached = std::numeric_limits<float>::quiet_NaN();

    MixtureSums sums;
    GasLaws laws;
    bool guardApplied = false;  // the overheat was below 0.3 K: sensor temperature raised
    float wallTemp = kNotReached, filmTemp = kNotReached, heatFlow = kNotReached;
    float lambdaF = kNotReached, lambdaW = kNotReached, muF = kNotReached, muW = kNotReached;
    float cpF = kNotReached, cpW = kNotReached, density = kNotReached;
    float prandtlF = kNotReached, prandtlW = kNotReached;
    float alpha = kNotReached, k = kNotReached, rayleigh = kNotReached;
    float naturalC = kNotReached, naturalN = kNotReached, alphaNatural = kNotReached;
    float nusselt = kNotReached;
    std::vector<ReynoldsPass> passes;
    float finalC = kNotReached, finalM = kNotReached, finalN = kNotReached;  // left by the loop
    float massFlux = kNotReached;
    float mL = kNotReached, e1 = kNotReached, e2 = kNotReached;
    float alpha2 = kNotReached, nusselt2 = kNotReached, reynolds2 = kNotReached;
    float localSpeed = kNotReached;
    double profile = std::numeric_limits<double>::quiet_NaN();  // F
    float meanSpeed = kNotReached;
    double result = std::numeric_limits<double>::quiet_NaN();
};

// The model with its intermediates. Math errors go to `errors` when it is given.
ModelTrace TraceModel(const ModelInputs& in, MathErrors* errors = nullptr);

// The flow speed in m/s, not rounded to float. NaN when no positive Nusselt number is left
// after the natural convection; a non-finite value where an input is outside the model.
double ModelSpeed(const ModelInputs& in, MathErrors* errors = nullptr);

}  // namespace deln
