#include "calib/model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "calib/gas_tables.h"

namespace deln {

namespace {

// Sensor geometry and heating, single precision as the meter keeps them.
constexpr float kLength = 0.04F;            // L, m
constexpr float kLength2 = 0.034F;          // L2, m
constexpr float kSensorDiameter = 0.007F;   // d, m
constexpr float kWallConductivity = 14.6F;  // W/(m·K)
constexpr float kWallThickness = 0.0003F;   // m
constexpr float kHeatingPower = 0.3F;       // Q0, W
constexpr float kProfileLength = 0.054F;    // h, m
constexpr float kProfileInner = 1.5F;
constexpr float kProfileOuter = 0.15F;

// These three are doubles: a float 3.1428 already moves the fifth result.
constexpr double kPi = 3.1428;
constexpr double kGravity = 9.8;
constexpr double kProfileFactor = 0.842;
constexpr double kGuardLimit = 0.3;
constexpr double kGuardLift = 0.32;

constexpr double kKelvin = 273;

// The correlation constants are floats; 1/m is then formed in double (1/0.6f, not 1/0.6).
struct Correlation {
    float c, m, n;
    bool operator==(const Correlation&) const = default;
};
constexpr Correlation kLaminar{0.25F, 0.6F, 0.38F};
constexpr Correlation kTurbulent{0.023F, 0.8F, 0.37F};
constexpr Correlation kSlow{0.5F, 0.5F, 0.38F};

constexpr float kStrongConvectionC = 0.76F, kStrongConvectionN = 0.25F;
constexpr float kWeakConvectionC = 0.15F, kWeakConvectionN = 0.33F;

// Rounding to float where the model stores a value. A double beyond the float range is clamped
// first: the plain conversion is undefined there.
float Single(double v) {
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;  // FLT_MAX plus half an ulp
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v >= kRoundsToInfinity) {
        return std::numeric_limits<float>::infinity();
    }
    if (v <= -kRoundsToInfinity) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}

// exp, log and sqrt that note a domain error instead of raising anything, and return what
// the C library returns.
class Math {
  public:
    explicit Math(MathErrors* errors) : errors_(errors) {}

    double Log(double x) const {
        if (x < 0) {
            Note(MathFunction::Log, MathErrorKind::Domain);
        } else if (x == 0) {
            Note(MathFunction::Log, MathErrorKind::Singularity);
        }
        return std::log(x);
    }

    double Exp(double x) const {
        const double y = std::exp(x);
        if (std::isfinite(x) && std::isinf(y)) {
            Note(MathFunction::Exp, MathErrorKind::Overflow);
        }
        return y;
    }

    double Sqrt(double x) const {
        if (x < 0) {
            Note(MathFunction::Sqrt, MathErrorKind::Domain);
        }
        return std::sqrt(x);
    }

    // x^y as exp(y·ln x), the way the model's results were worked out.
    double Pow(double x, double y) const { return Exp(y * Log(x)); }

  private:
    void Note(MathFunction f, MathErrorKind k) const {
        if (errors_ != nullptr) {
            errors_->Record(MathError{f, k});
        }
    }

    MathErrors* errors_;
};

// One row added to a volume-weighted sum.
void AddVolume(float& sum, double weight, double coefficient) {
    if (coefficient != 0) {
        sum = Single(sum + weight * coefficient);
    }
}

// One row added to a mass-weighted sum; the last row visited also scales the sum by R.
void AddMass(float& sum, double weight, double coefficient, double divisor, bool last,
             float gasConstant) {
    const double toMass = 1.0 / divisor;
    if (last) {
        sum = coefficient != 0 ? Single((sum + weight * coefficient * toMass) * gasConstant)
                               : Single(static_cast<double>(sum) * gasConstant);
    } else if (coefficient != 0) {
        sum = Single(sum + weight * coefficient * toMass);
    }
}

float AtPressure(float at1, float at20, double pressure) {
    const double a = at1;
    const double b = at20;
    return Single(((b - a) * pressure + 20 * a - b) * (1.0 / 19.0));
}

// The temperatures the later steps work from, in double as they use them.
struct FilmTemperatures {
    double dT, thetaF, thetaW;  // wall minus film; film and wall in kelvin
};

// The overheat guard, then wall and film temperature and the heat flow. The guard's wall
// temperature is the one computed right after it.
FilmTemperatures TraceTemperatures(const ModelInputs& in, ModelTrace& t) {
    const double tg = in.gasTemp;
    const double dTd = in.tempDrop;
    const double kT = in.tempCorrection;
    double ts = in.sensorTemp;
    const double guardWall = Single(ts - dTd);
    const double overheat = (ts - tg) - (guardWall - tg) * kT - dTd;
    if (!(overheat >= kGuardLimit)) {
        ts = Single(ts + dTd + kGuardLift);
        t.guardApplied = true;
    }
    t.wallTemp = Single(ts - dTd);
    t.filmTemp = Single(tg - (t.wallTemp - tg) * kT);
    const double dT = static_cast<double>(t.wallTemp) - t.filmTemp;
    t.heatFlow = Single(kHeatingPower - dT / in.thermalResistance);
    return FilmTemperatures{dT, t.filmTemp + kKelvin, t.wallTemp + kKelvin};
}

// Gas properties at the gas and at the wall temperature.
void TraceGasProperties(const ModelInputs& in, const FilmTemperatures& temps, ModelTrace& t) {
    const GasLaws& g = t.laws;
    const double gasConstant = t.sums.gasConstant;
    const double thetaF = temps.thetaF;
    const double thetaW = temps.thetaW;
    t.lambdaF = Single(g.lambda1 * thetaF + g.lambda0);
    t.lambdaW = Single(g.lambda1 * thetaW + g.lambda0);
    t.muF = Single(g.mu1 * thetaF + g.mu0);
    t.muW = Single(g.mu1 * thetaW + g.mu0);
    t.cpF = Single(1000 * (g.c1 * thetaF + g.c0 + g.c2 * thetaF * thetaF));
    t.cpW = Single(1000 * (g.c1 * thetaW + g.c0 + g.c2 * thetaW * thetaW));
    t.density = Single(in.pressure / (thetaF * gasConstant));
    t.prandtlF = Single(static_cast<double>(t.muF) * t.cpF / t.lambdaF);
    t.prandtlW = Single(static_cast<double>(t.muW) * t.cpW / t.lambdaW);
}

// Heat transfer, and the part of it that natural convection explains.
void TraceHeatTransfer(const Math& math, const FilmTemperatures& temps, ModelTrace& t) {
    const double d = kSensorDiameter;
    const double len = kLength;
    const double dT = temps.dT;
    const double q = t.heatFlow;
    const double lambdaF = t.lambdaF;
    const double muF = t.muF;
    const double cpF = t.cpF;
    const double rho = t.density;
    const double prF = t.prandtlF;
    t.alpha = Single(q / (kPi * d * len * dT));
    t.k = Single(math.Sqrt(math.Sqrt(prF / t.prandtlW)));
    t.rayleigh =
        Single(kGravity * cpF * dT * len * len * len * rho * rho / (muF * lambdaF * temps.thetaF));
    const bool strong = t.rayleigh >= 1000;
    t.naturalC = strong ? kStrongConvectionC : kWeakConvectionC;
    t.naturalN = strong ? kStrongConvectionN : kWeakConvectionN;
    t.alphaNatural = Single(math.Pow(t.rayleigh, t.naturalN) * (lambdaF / len * t.naturalC) * t.k);
    t.nusselt = Single((t.alpha - static_cast<double>(t.alphaNatural)) * d / lambdaF);
}

// Where the Reynolds range selection left: its constants and its last pass's Prf^n and Re.
struct ReynoldsChoice {
    Correlation corr;
    float pn, re;
};

// The Reynolds range selection; false when natural convection explains the whole heat flow.
// The loop may leave with constants newer than its last pass: the speed uses them with that
// pass's Prf^n.
bool SelectReynolds(const Math& math, ModelTrace& t, ReynoldsChoice& choice) {
    const double prF = t.prandtlF;
    const double k = t.k;
    Correlation corr = kLaminar;
    int count = 1;
    float pn = 0;
    float re = 0;
    for (;;) {
        pn = Single(math.Pow(prF, corr.n));
        if (!(t.nusselt > 0)) {
            return false;
        }
        re = Single(math.Pow(t.nusselt / (corr.c * static_cast<double>(pn) * k), 1.0 / corr.m));
        t.passes.push_back(ReynoldsPass{corr.c, corr.m, corr.n, pn, re});
        if (re > 200000) {
            if (corr == kTurbulent) {
                break;
            }
            corr = kTurbulent;
            ++count;
            continue;
        }
        if (re >= 1000) {
            break;
        }
        corr = kSlow;
        ++count;
        if (count > 2) {
            break;
        }
    }
    choice = ReynoldsChoice{corr, pn, re};
    return true;
}

// Heat conducted away along the sensor wall, and the heat transfer that is left.
void TraceWallLoss(const Math& math, const FilmTemperatures& temps, ModelTrace& t) {
    const double d = kSensorDiameter;
    const double len = kLength;
    const double alpha = t.alpha;
    const double s = math.Sqrt(alpha / (static_cast<double>(kWallConductivity) * kWallThickness));
    t.mL = Single(s * len);
    const float mL2 = Single(s * kLength2);
    t.e1 = Single(1 / (2 * static_cast<double>(t.mL)));
    t.e2 = Single(d / (4 * len));
    if (t.mL < 10) {
        const double e = math.Exp(t.mL);
        const float ch = Single((1 / e + e) * 0.5);
        const float sh = Single((e - 1 / e) * 0.5);
        const float cth = Single(static_cast<double>(ch) / sh);
        const double e2 = math.Exp(mL2);
        const float th = Single((e2 - 1 / e2) / (1 / e2 + e2));
        t.e1 = Single(1 / ((static_cast<double>(cth) + th) * t.mL));
        t.e2 = Single((1 - 1 / (static_cast<double>(th) * sh + ch)) * d / (4 * len));
    }
    const double q = t.heatFlow;
    t.alpha2 = Single((1 - static_cast<double>(t.e1)) * q /
                      (kPi * d * len * temps.dT * (1 + static_cast<double>(t.e2))));
}

// The local speed from the heat transfer left after the wall loss, then the mean speed over
// the pipe profile.
void TraceSpeed(const Math& math, const ModelInputs& in, const ReynoldsChoice& choice,
                ModelTrace& t) {
    const double d = kSensorDiameter;
    const double lambdaF = t.lambdaF;
    const double muF = t.muF;
    const double rho = t.density;
    const double k = t.k;
    const double alphaN = t.alphaNatural;
    const Correlation& corr = choice.corr;
    t.nusselt2 = Single((t.alpha2 - alphaN) * d / lambdaF);
    t.reynolds2 =
        Single(math.Pow(t.nusselt2 / (corr.c * static_cast<double>(choice.pn) * k), 1.0 / corr.m));
    t.localSpeed = Single(static_cast<double>(t.reynolds2) * muF / (d * rho));

    const float diameter = Single(in.diameterMm * 0.001);
    const float q2 = Single(2 * static_cast<double>(kProfileLength) / diameter);
    t.profile = math.Pow(1 - math.Pow(1 - static_cast<double>(q2), kProfileInner), kProfileOuter);
    t.meanSpeed = Single(kProfileFactor * t.localSpeed / t.profile);
    t.result = static_cast<double>(in.speedCoefficient) * t.meanSpeed;
}

}  // namespace

std::string MathErrorText(const MathError& error) {
    std::string text;
    switch (error.function) {
        case MathFunction::Exp:
            text = "exp";
            break;
        case MathFunction::Log:
            text = "log";
            break;
        case MathFunction::Sqrt:
            text = "sqrt";
            break;
    }
    switch (error.kind) {
        case MathErrorKind::Domain:
            text += ": domain error";
            break;
        case MathErrorKind::Singularity:
            text += ": singularity error";
            break;
        case MathErrorKind::Overflow:
            text += ": overflow error";
            break;
    }
    return text;
}

void MathErrors::Record(const MathError& error) {
    if (std::find(seen.begin(), seen.end(), error) == seen.end()) {
        seen.push_back(error);
    }
}

std::string MathErrors::Message() const {
    std::string text;
    for (const MathError& e : seen) {
        if (!text.empty()) {
            text += '\n';
        }
        text += MathErrorText(e);
    }
    return text;
}

MixtureSums MixGas(const CompositionShares& shares) {
    MixtureSums s;
    for (const int row : kMixingOrder) {
        const auto i = static_cast<std::size_t>(row - 1);
        const VolumeRow& v = kVolumeTable[i];
        const MassRow& m = kMassTable[i];
        const double x = Single(shares[static_cast<std::size_t>(row)] * 0.01);

        AddVolume(s.gasConstant, x, v.gasConstant);
        AddVolume(s.at1.lambda1, x, v.lambda1At1);
        AddVolume(s.at1.lambda0, x, v.lambda0At1);
        AddVolume(s.at20.lambda1, x, v.lambda1At20);
        AddVolume(s.at20.lambda0, x, v.lambda0At20);
        AddVolume(s.at1.mu1, x, v.mu1At1);
        AddVolume(s.at1.mu0, x, v.mu0At1);
        AddVolume(s.at20.mu1, x, v.mu1At20);
        AddVolume(s.at20.mu0, x, v.mu0At20);

        const bool last = row == kMixingOrder.back();
        const float r = s.gasConstant;
        AddMass(s.at1.c1, x, m.c1At1, m.rAt1, last, r);
        AddMass(s.at1.c0, x, m.c0At1, m.rAt1, last, r);
        AddMass(s.at1.c2, x, m.c2At1, m.rAt1, last, r);
        AddMass(s.at20.c1, x, m.c1At20, m.rC1At20, last, r);
        AddMass(s.at20.c0, x, m.c0At20, m.rAt20, last, r);
        AddMass(s.at20.c2, x, m.c2At20, m.rAt20, last, r);
    }
    return s;
}

GasLaws LawsAtPressure(const MixtureSums& sums, float pressure) {
    const GasLaws& a = sums.at1;
    const GasLaws& b = sums.at20;
    return GasLaws{
        AtPressure(a.lambda1, b.lambda1, pressure), AtPressure(a.lambda0, b.lambda0, pressure),
        AtPressure(a.mu1, b.mu1, pressure),         AtPressure(a.mu0, b.mu0, pressure),
        AtPressure(a.c1, b.c1, pressure),           AtPressure(a.c0, b.c0, pressure),
        AtPressure(a.c2, b.c2, pressure),
    };
}

ModelTrace TraceModel(const ModelInputs& in, MathErrors* errors) {
    const Math math(errors);
    ModelTrace t;
    t.sums = MixGas(in.composition);
    t.laws = LawsAtPressure(t.sums, in.pressure);
    const FilmTemperatures temps = TraceTemperatures(in, t);
    TraceGasProperties(in, temps, t);
    TraceHeatTransfer(math, temps, t);

    ReynoldsChoice choice{};
    if (!SelectReynolds(math, t, choice)) {
        return t;  // natural convection explains the whole heat flow: no speed
    }
    t.finalC = choice.corr.c;
    t.finalM = choice.corr.m;
    t.finalN = choice.corr.n;
    t.massFlux = Single(static_cast<double>(choice.re) * t.muF / kSensorDiameter);
    if (!(t.alpha > 0)) {
        t.result = static_cast<double>(in.speedCoefficient) * t.massFlux;
        return t;
    }
    TraceWallLoss(math, temps, t);
    TraceSpeed(math, in, choice, t);
    return t;
}

double ModelSpeed(const ModelInputs& in, MathErrors* errors) {
    return TraceModel(in, errors).result;
}

}  // namespace deln
