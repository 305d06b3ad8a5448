/*
 * Simulates one flow line that moves through its stations on injected time, and the readings
 * meters take from it. Advance and the operator's commands both change the line through Head,
 * directly or by way of GoTo, so each change ramps from the speed of that moment. Speed,
 * DeviceError and Noise are worked out on request from the stored times and target, so readings
 * with no Advance or command between them agree. A StandSensor keeps a reference to the stand and
 * derives its meter's values from it, caching the sensor curve.
 */
#include "sim/stand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace deln::sim {

namespace {

constexpr double kSlowError = 3.0;   // percent at the slowest station
constexpr double kFastError = -1.5;  // percent at the fastest
constexpr double kMaxAdvance = 1e9;  // seconds taken from one span: about 30 years

// Each step can be undone, so different inputs give different outputs; Noise relies on the
// scrambling to make neighbouring seconds and salts look unrelated.
std::uint64_t Mix(std::uint64_t x) {  // splitmix64
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n";
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// NaN fails both comparisons, so the range checks here turn it down without a separate test.
bool IsLineSpeed(double v) {
    return v >= 0 && v <= kMaxLineSpeed;
}

bool IsRamp(double seconds) {
    return seconds >= 0 && seconds <= kMaxRamp;
}

bool IsReadingNoise(double share) {
    return share >= 0 && share <= kMaxReadingNoise;
}

}  // namespace

// Returns at the first fault found. The constructor also calls this with sound values filled in
// for some parts, to learn which part is at fault.
std::optional<std::string> CheckStandOptions(const StandOptions& o) {
    if (o.stations.empty() || o.stations.size() > kMaxStations) {
        return "the stand needs 1 to " + std::to_string(kMaxStations) + " stations";
    }
    for (double v : o.stations) {
        // Zero is refused for a station, though not for a flow set by hand, because the default
        // errors take the logarithm of a station's speed.
        if (!(v > 0 && v <= kMaxLineSpeed)) {
            return "a station's speed must be above 0 and at most " + SpeedText(kMaxLineSpeed) +
                   " m/s";
        }
    }
    if (!(o.dwell > 0 && std::isfinite(o.dwell))) {
        return "the dwell must be a positive number of seconds";
    }
    if (!IsRamp(o.ramp)) {
        return "the ramp must be from 0 to " + SpeedText(kMaxRamp) + " seconds";
    }
    if (!IsReadingNoise(o.readingNoise)) {
        return "the reading noise must be from 0 to " + SpeedText(kMaxReadingNoise * 100) + " %";
    }
    if (!o.deviceErrors.empty()) {
        if (o.deviceErrors.size() != o.stations.size()) {
            return "the device error needs one percentage per station (" +
                   std::to_string(o.stations.size()) + ")";
        }
        for (double e : o.deviceErrors) {
            if (!(std::abs(e) <= kMaxDeviceError)) {
                return "a device error must lie within +-" + SpeedText(kMaxDeviceError) + " %";
            }
        }
    }
    return std::nullopt;
}

std::vector<double> DefaultDeviceErrors(std::span<const double> stations) {
    std::vector<double> errors;
    if (stations.empty()) {
        return errors;
    }
    // The stations may come in any order, so the ends of the scale are searched for.
    const auto [slowest, fastest] = std::minmax_element(stations.begin(), stations.end());
    const double span = std::log(*fastest / *slowest);
    for (double v : stations) {
        // With the stations 0.5 to 24 m/s, 2 m/s lies at ln 4 / ln 48, about 0.36 of the way, and
        // gets 3 - 4.5 * 0.36, about 1.4 %. With a single speed the span is 0 and each station
        // gets 3 %.
        const double share = span > 0 ? std::log(v / *slowest) / span : 0;
        errors.push_back(kSlowError + (kFastError - kSlowError) * share);
    }
    return errors;
}

std::string SpeedText(double speed) {
    char text[32];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // which fits the buffer.
    const auto result = std::to_chars(text, text + sizeof text, speed);
    return std::string(text, result.ptr);
}

// ---- the line -------------------------------------------------------------------------------

Stand::Stand(StandOptions options) : options_(std::move(options)) {
    const StandOptions defaults;
    // The stations are tested first, beside a sound dwell, because the later checks need valid
    // stations to judge their own part. Replacing them drops the device errors too, which were
    // given for the old list.
    if (CheckStandOptions(StandOptions{options_.stations, defaults.dwell, {}, 0})) {
        options_.stations = defaults.stations;
        options_.deviceErrors.clear();
    }
    if (CheckStandOptions(StandOptions{options_.stations, options_.dwell, {}, 0})) {
        options_.dwell = defaults.dwell;
    }
    if (!IsRamp(options_.ramp)) {
        options_.ramp = defaults.ramp;
    }
    if (!IsReadingNoise(options_.readingNoise)) {
        options_.readingNoise = defaults.readingNoise;
    }
    // By now the other parts are valid, so a complaint here can concern just the device errors.
    if (options_.deviceErrors.empty() || CheckStandOptions(options_)) {
        options_.deviceErrors = DefaultDeviceErrors(options_.stations);
    }
    for (std::size_t i = 0; i < options_.stations.size(); ++i) {
        errorCurve_.emplace_back(options_.stations[i], options_.deviceErrors[i] / 100);
    }
    // The interpolation in DeviceError searches by speed, while the stations keep their visiting
    // order. A stable sort leaves stations of equal speed in that order.
    std::stable_sort(errorCurve_.begin(), errorCurve_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The line starts at the first station, settled.
    target_ = from_ = options_.stations.front();
    sinceChange_ = options_.ramp;
}

void Stand::GoTo(std::size_t station) {
    // The modulo wraps past the last station to the first, so callers may pass station_ + 1.
    station_ = station % options_.stations.size();
    Head(options_.stations[station_]);
    held_ = false;
    atStation_ = 0;
}

void Stand::Head(double target) {
    // Speed() still needs the old target and ramp time, so it is read before either is
    // overwritten.
    from_ = Speed();
    target_ = target;
    sinceChange_ = 0;
}

double Stand::Speed() const {
    if (Settled()) {
        return target_;
    }
    // A ramp of 0 counts as settled at once, so this division is not reached with it. From 2 to 5
    // m/s over 3 s, the speed after 1 s is 3 m/s.
    return from_ + (target_ - from_) * (sinceChange_ / options_.ramp);
}

std::string Stand::Announcement() const {
    if (held_) {
        return "stand: flow " + SpeedText(target_) + " m/s, held until next";
    }
    return "stand: station " + std::to_string(station_ + 1) + " of " +
           std::to_string(options_.stations.size()) + ", " + SpeedText(target_) + " m/s";
}

std::vector<std::string> Stand::Advance(double seconds) {
    std::vector<std::string> changes;
    if (!std::isfinite(seconds) || seconds <= 0) {
        return changes;
    }
    seconds = std::min(seconds, kMaxAdvance);
    elapsed_ += seconds;
    const auto ramped = [&](double more) {
        // Capped at the ramp time, which is where Settled() turns true.
        sinceChange_ = std::min(sinceChange_ + more, options_.ramp);
    };
    // The dwell clock stands still while a flow is held, but elapsed_ has already moved on, so the
    // noise keeps changing.
    if (held_) {
        ramped(seconds);
        return changes;
    }
    // Taken before atStation_ grows: the line's time at the old station still belongs to the old
    // ramp. With a dwell of 20 s, 15 s spent and a span of 30 s, this is 5, steps becomes 2 and
    // left is 5.
    const double untilChange = std::max(0.0, options_.dwell - atStation_);
    atStation_ += seconds;
    const double steps = std::floor(atStation_ / options_.dwell);
    if (steps < 1) {
        ramped(seconds);
        return changes;
    }
    const std::size_t count = options_.stations.size();
    // Compared as doubles before the cast, since a long span over a short dwell can give more
    // steps than an integer holds.
    const std::size_t announced =
        steps >= static_cast<double>(count) ? count : static_cast<std::size_t>(steps);
    // Whole rounds beyond the last one pass unannounced.
    const double silent = steps - static_cast<double>(announced);
    // Rounding in the division and product can put the remainder slightly outside the dwell, hence
    // the clamp.
    const double left = std::clamp(atStation_ - steps * options_.dwell, 0.0, options_.dwell);
    if (silent > 0) {
        // With 5 stations and 12 steps from the first, 7 are silent and move the line on by 2; the
        // 5 announced ones then go round once and end at the third station, as 12 single steps
        // would.
        station_ =
            (station_ + static_cast<std::size_t>(std::fmod(silent, static_cast<double>(count)))) %
            count;
        // Exact when the ramp ends within the dwell; with a longer ramp the line never settles
        // and its speed here is a stand-in.
        target_ = from_ = options_.stations[station_];
        sinceChange_ = options_.ramp;
    } else {
        ramped(untilChange);
    }
    // Each change starts its ramp from the speed the line has at that moment.
    for (std::size_t i = 0; i < announced; ++i) {
        if (i > 0) {
            // Between two changes the line spends a full dwell at the station just reached; the
            // time before the first change was added above.
            ramped(options_.dwell);
        }
        GoTo(station_ + 1);
        changes.push_back(Announcement());
    }
    ramped(left);
    // GoTo set this to 0, so the part of the dwell already used is put back.
    atStation_ = left;
    return changes;
}

double Stand::UntilNextStation() const {
    return held_ ? std::numeric_limits<double>::infinity()
                 : std::max(0.0, options_.dwell - atStation_);
}

Stand::Reply Stand::Command(std::string_view line) {
    const std::string_view text = Trimmed(line);
    if (text.empty()) {
        return {};
    }
    if (text == "next") {
        // A held flow leaves station_ alone, so this goes on from the station the line had left.
        GoTo(station_ + 1);
        return {Announcement(), {}};
    }
    if (text.starts_with("flow ") || text.starts_with("flow\t")) {
        const std::string_view number = Trimmed(text.substr(5));
        double v = 0;
        const char* end = number.data() + number.size();
        const auto [ptr, ec] = std::from_chars(number.data(), end, v);
        // The whole remainder must be a number, so "7.5x" is refused. from_chars also accepts
        // "nan" and "inf", which the range check turns down. Nothing has changed up to here.
        if (number.empty() || ec != std::errc{} || ptr != end || !IsLineSpeed(v)) {
            return {{}, "flow needs a speed from 0 to " + SpeedText(kMaxLineSpeed) + " m/s"};
        }
        Head(v);
        held_ = true;
        return {Announcement(), {}};
    }
    return {{}, "the stand takes 'flow M/S' and 'next', not: " + std::string(text)};
}

std::vector<Stand::Reply> Stand::Input(std::string_view text) {
    std::vector<Reply> replies;
    for (char c : text) {
        if (c != '\n') {
            // Pieces may split a line anywhere: "ne" waits in input_ until "xt" and a newline
            // arrive. Past the limit characters are dropped and the line is marked, so its first
            // part is not run as a command.
            if (input_.size() < kCommandLimit) {
                input_ += c;
            } else {
                inputTooLong_ = true;
            }
            continue;
        }
        if (inputTooLong_) {
            replies.push_back(
                {{},
                 "a stand command is at most " + std::to_string(kCommandLimit) + " characters"});
        } else if (Reply reply = Command(input_);
                   !reply.announcement.empty() || !reply.error.empty()) {
            replies.push_back(std::move(reply));
        }
        input_.clear();
        inputTooLong_ = false;
    }
    return replies;
}

std::optional<std::size_t> Stand::Station() const {
    return held_ ? std::nullopt : std::optional<std::size_t>(station_);
}

double Stand::DeviceError() const {
    // Read by station rather than by speed, since two stations may share a speed and have
    // different errors.
    if (!held_ && Settled()) {
        return options_.deviceErrors[station_] / 100;
    }
    const double speed = Speed();
    const auto above =
        std::lower_bound(errorCurve_.begin(), errorCurve_.end(), speed,
                         [](const auto& point, double v) { return point.first < v; });
    if (above == errorCurve_.begin()) {
        return above->second;
    }
    if (above == errorCurve_.end()) {
        return errorCurve_.back().second;
    }
    // The speed lies above v1 and at most at v2. With the default stations, 3.5 m/s is midway
    // between 2 and 5 m/s, so about 1.4 % and 0.3 % give about 0.86 %.
    const auto& [v1, e1] = *(above - 1);
    const auto& [v2, e2] = *above;
    return v2 > v1 ? e1 + (e2 - e1) * (speed - v1) / (v2 - v1) : e2;
}

double Stand::Noise(std::uint64_t salt) const {
    // Dropping the fraction holds the noise steady within a second; the fmod keeps the value
    // within the integer's range.
    const auto second = static_cast<std::uint64_t>(std::fmod(elapsed_, 0x1.0p63));
    const std::uint64_t h = Mix(Mix(Mix(options_.seed) ^ salt) ^ second);
    // The top 53 bits fill a double's precision exactly, so the result stays below 1.
    const double unit = static_cast<double>(h >> 11) * 0x1.0p-53;  // [0, 1)
    return (2 * unit - 1) * options_.readingNoise;
}

// ---- a meter on the line --------------------------------------------------------------------

StandSensor::StandSensor(const Stand& stand, StandRole role, std::uint64_t salt)
    : stand_(stand), role_(role), salt_(salt) {}

float StandSensor::Speed(const RegisterBank& bank) const {
    double v = stand_.Speed();
    if (role_ == StandRole::Device) {
        v *= 1 + stand_.DeviceError();
    }
    // The reading is in proportion to the speed coefficient: the errors are those the meter has
    // with the coefficient it comes with, and a coefficient written since scales them.
    const float own =
        (role_ == StandRole::Device ? DeviceBank() : ReferenceBank()).speedCoefficient;
    // A coefficient twice the meter's own doubles the reading, error included.
    v *= static_cast<double>(bank.speedCoefficient) / static_cast<double>(own);
    return static_cast<float>(v * (1 + stand_.Noise(salt_)));
}

const SensorCurve& StandSensor::Curve(const RegisterBank& bank) const {
    const ModelInputs inputs = ModelInputsOf(bank, stand_.GasTemperature());
    // Building a curve runs the gas model up to a few hundred times, so it is kept until the
    // inputs differ. A rebuild replaces the object that earlier returned references point to.
    if (!curve_ || !(curve_->Inputs() == inputs)) {
        curve_.emplace(inputs);
    }
    return *curve_;
}

std::array<float, 4> StandSensor::Point(const RegisterBank& bank) const {
    const float gas = stand_.GasTemperature();
    // The sensor follows the line's own speed: the meter's error is in how it reads it.
    const float sensor = Curve(bank).At(stand_.Speed()).sensorTemp;
    const auto overheat = static_cast<float>(static_cast<double>(sensor) - gas);
    // The speed carries the meter's error and noise, while the two temperatures and the overheat
    // carry neither.
    return {Speed(bank), overheat, gas, sensor};
}

}  // namespace deln::sim
