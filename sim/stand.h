#pragma once

// The calibration stand: one flow line that the meter under calibration and the reference meter
// both sit on. It goes through stations, each held for a dwell time, over and over; a command
// from the operator sets a speed. Each change of the target moves the line there over the ramp
// time, as a real line takes time to settle. Time is injected (Advance), so tests are
// deterministic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/meter.h"
#include "sim/sensor_curve.h"

namespace deln::sim {

inline constexpr double kMaxLineSpeed = 100;         // m/s
inline constexpr double kMaxDeviceError = 50;        // percent, either way
inline constexpr double kReadingNoise = 0.002;       // a reading is off by at most this share
inline constexpr double kMaxReadingNoise = 0.05;     // share
inline constexpr double kMaxRamp = 600;              // seconds
inline constexpr float kLineGasTemperature = 20.0f;  // deg C, what both meters report
inline constexpr std::size_t kMaxStations = 50;
inline constexpr std::size_t kCommandLimit = 256;  // characters: a longer line is no command

struct StandOptions {
    std::vector<double> stations{0.5, 2, 5, 12, 24};  // m/s, visited in this order
    double dwell = 20;                                // seconds at each station
    std::vector<double> deviceErrors;     // percent per station; empty: DefaultDeviceErrors
    std::uint64_t seed = 1;               // of the readings' noise
    double ramp = 3;                      // seconds from one target speed to the next; 0: a step
    double readingNoise = kReadingNoise;  // a reading is off by at most this share
};

// What is wrong with the options, or nullopt when the stand can run them.
std::optional<std::string> CheckStandOptions(const StandOptions& options);

// The error of the meter under calibration at each station, in percent: +3 % at the slowest
// station, falling in proportion to the logarithm of the speed to -1.5 % at the fastest.
std::vector<double> DefaultDeviceErrors(std::span<const double> stations);

// "2", "0.5", "7.25": a speed as the stand prints it.
std::string SpeedText(double speed);

class Stand {
  public:
    // Options that CheckStandOptions refuses are replaced by the defaults, part by part.
    explicit Stand(StandOptions options = {});

    // The line as it is now: "stand: station 2 of 5, 2 m/s", or "stand: flow 7.5 m/s, held
    // until next" after a flow set by hand.
    std::string Announcement() const;

    // Lets time pass and returns the announcement of each station change, in order (of the last
    // round only, when the span covers more; the line is then taken as settled at the station
    // before that round). A span that is negative or not finite is ignored.
    std::vector<std::string> Advance(double seconds);

    // Seconds until the next station; infinity while a flow set by hand holds. A station's dwell
    // counts from its change, the ramp to it included.
    double UntilNextStation() const;

    struct Reply {
        std::string announcement;  // the change, as Announcement() gives it
        std::string error;         // a command the stand does not take; nothing changed
    };
    // One line from the operator: "flow M/S" makes that speed the target and holds it; "next"
    // goes to the next station (after a flow set by hand: the one after the station it left).
    // Either starts a ramp from the speed the line has now. A blank line gives an empty reply.
    Reply Command(std::string_view line);

    // The operator's input as it comes, in any pieces: a reply for each line it completes (a
    // line longer than kCommandLimit is refused whole).
    std::vector<Reply> Input(std::string_view text);

    // Of the line now, m/s: on the ramp from the speed it had at the last change to the target,
    // then the target.
    double Speed() const;
    // The station the line is at, counted from 0; nullopt while a flow set by hand holds.
    std::optional<std::size_t> Station() const;
    std::size_t StationCount() const { return options_.stations.size(); }

    // The share by which the meter under calibration misreads the line now: its error at the
    // station once there, else at the line's speed taken linearly between the stations' (the
    // end stations' beyond them).
    double DeviceError() const;
    // The error curve, percent per station in the stations' order.
    const std::vector<double>& DeviceErrors() const { return options_.deviceErrors; }

    // The noise of one meter's reading, a share within +-ReadingNoise(); `salt` tells the meters
    // apart. Repeatable for a seed, and new each second of the stand's time.
    double Noise(std::uint64_t salt) const;
    double ReadingNoise() const { return options_.readingNoise; }
    double Ramp() const { return options_.ramp; }  // seconds

    float GasTemperature() const { return kLineGasTemperature; }

  private:
    void GoTo(std::size_t station);
    void Head(double target);  // a new target, ramped to from the speed now
    bool Settled() const { return sinceChange_ >= options_.ramp; }

    StandOptions options_;
    std::vector<std::pair<double, double>> errorCurve_;  // (speed, share), by speed
    std::string input_;                                  // the start of a line not yet complete
    bool inputTooLong_ = false;  // of that line, more than kCommandLimit came
    std::size_t station_ = 0;
    bool held_ = false;
    double target_ = 0;       // m/s, the station's or the operator's
    double from_ = 0;         // m/s, the line's speed when the target last changed
    double sinceChange_ = 0;  // seconds since then, at most the ramp time
    double elapsed_ = 0;      // the stand's time
    double atStation_ = 0;    // of it at the current station
};

// Which meter sits on the stand: the reference reads the line's speed, the meter under
// calibration with its error curve on top. Either reading scales with a speed coefficient
// written to the meter (register 50), against the one its bank comes with.
enum class StandRole { Reference, Device };

// One meter's view of the stand. Its overheat and sensor temperature are those at which the
// program's gas model, with the meter's own parameters and composition, gives the line's speed.
class StandSensor : public FlowLine {
  public:
    // The stand must outlive the sensor.
    StandSensor(const Stand& stand, StandRole role, std::uint64_t salt);

    float Speed(const RegisterBank& bank) const override;
    std::array<float, 4> Point(const RegisterBank& bank) const override;

  private:
    const SensorCurve& Curve(const RegisterBank& bank) const;

    const Stand& stand_;
    StandRole role_;
    std::uint64_t salt_;
    // The curve for the meter's parameters as last seen; rebuilt when a write changes them.
    mutable std::optional<SensorCurve> curve_;
};

}  // namespace deln::sim
