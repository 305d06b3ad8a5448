#pragma once

// The calibration stand: one flow line that the meter under calibration and the reference meter
// both sit on. Its speed steps through stations, each held for a dwell time, over and over; a
// command from the operator sets a speed at once. Time is injected (Advance), so tests are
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
inline constexpr float kLineGasTemperature = 20.0f;  // deg C, what both meters report
inline constexpr std::size_t kMaxStations = 50;
inline constexpr std::size_t kCommandLimit = 256;  // characters: a longer line is no command

struct StandOptions {
    std::vector<double> stations{0.5, 2, 5, 12, 24};  // m/s, visited in this order
    double dwell = 20;                                // seconds at each station
    std::vector<double> deviceErrors;  // percent per station; empty: DefaultDeviceErrors
    std::uint64_t seed = 1;            // of the readings' noise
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
    // round only, when the span covers more). A span that is negative or not finite is ignored.
    std::vector<std::string> Advance(double seconds);

    // Seconds until the next station; infinity while a flow set by hand holds.
    double UntilNextStation() const;

    struct Reply {
        std::string announcement;  // the change, as Announcement() gives it
        std::string error;         // a command the stand does not take; nothing changed
    };
    // One line from the operator: "flow M/S" sets that speed and holds it; "next" goes to the
    // next station (after a flow set by hand: the one after the station it left). A blank line
    // gives an empty reply.
    Reply Command(std::string_view line);

    // The operator's input as it comes, in any pieces: a reply for each line it completes (a
    // line longer than kCommandLimit is refused whole).
    std::vector<Reply> Input(std::string_view text);

    double Speed() const { return speed_; }  // of the line, m/s
    // The station the line is at, counted from 0; nullopt while a flow set by hand holds.
    std::optional<std::size_t> Station() const;
    std::size_t StationCount() const { return options_.stations.size(); }

    // The share by which the meter under calibration misreads the line now: its error at the
    // station, or between stations taken linearly in the speed (the end stations' beyond them).
    double DeviceError() const;
    // The error curve, percent per station in the stations' order.
    const std::vector<double>& DeviceErrors() const { return options_.deviceErrors; }

    // The noise of one meter's reading, a share within +-kReadingNoise; `salt` tells the meters
    // apart. Repeatable for a seed, and new each second of the stand's time.
    double Noise(std::uint64_t salt) const;

    float GasTemperature() const { return kLineGasTemperature; }

  private:
    void GoTo(std::size_t station);

    StandOptions options_;
    std::vector<std::pair<double, double>> errorCurve_;  // (speed, share), by speed
    std::string input_;                                  // the start of a line not yet complete
    bool inputTooLong_ = false;  // of that line, more than kCommandLimit came
    std::size_t station_ = 0;
    bool held_ = false;
    double speed_ = 0;
    double elapsed_ = 0;    // the stand's time
    double atStation_ = 0;  // of it at the current station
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
