/*
 * Checks the typed capture conditions, keeps a rolling record of speeds and runs one capture as a
 * state machine. The caller adds a reference speed to SpeedHistory first and then passes the reply
 * with that history to PointCapture::Reference, since the settling test reads the history as
 * given. A capture moves from settling to collecting to done, or gives up from either of the first
 * two; done and given up are final. Times come in as arguments and no clock is read here, so Tick
 * must be called regularly for a silent meter to be noticed.
 */
#include "calib/capture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "calib/numbers.h"
#include "link/errors.h"
#include "link/numtext.h"

namespace deln {

namespace {

// Readings older than this are of no use: no window is longer than the longest wait.
constexpr double kHistorySpan = kMaxSettlingTime + 5;

// The text as a decimal within [low, high] (low itself only where `lowAllowed`), else the
// field's message.
double ParseInRange(std::string_view text, std::string_view separator, double low, bool lowAllowed,
                    double high, const char* message) {
    double value = 0;
    try {
        value = TextToDecimal(text, separator);
    } catch (const ConversionError&) {
        // The converter's own message is replaced, so unreadable text and an out-of-range number
        // are refused in the same words.
        throw ConversionError(MarkedText{message, {}});
    }
    const bool aboveLow = lowAllowed ? value >= low : value > low;
    // Written as a negated "in range" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(aboveLow && value <= high)) {
        throw ConversionError(MarkedText{message, {}});
    }
    return value;
}

// One decimal, or a whole number without one: "1,3", "10".
std::string ShortText(double value, std::string_view separator) {
    // Rounding comes before the whole-number test: 9.96 becomes 10.0 and shows as "10", while 1.26
    // becomes 1.3 and keeps its decimal.
    const double rounded = std::round(value * 10) / 10;
    return rounded == std::round(rounded) ? FixedText(rounded, 0, separator)
                                          : FixedText(rounded, 1, separator);
}

// Averages each of the values separately, summing in double and narrowing to float only at the
// end. `replies` must not be empty, or the division is 0/0.
LastPoint MeanOf(const std::vector<LastPoint>& replies) {
    LastPoint mean{};
    for (std::size_t i = 0; i < mean.size(); ++i) {
        double sum = 0;
        for (const LastPoint& r : replies) {
            sum += static_cast<double>(r[i]);
        }
        mean[i] = static_cast<float>(sum / static_cast<double>(replies.size()));
    }
    return mean;
}

ReadingStats SpeedStats(const std::vector<LastPoint>& replies) {
    std::vector<double> speeds;
    speeds.reserve(replies.size());
    for (const LastPoint& r : replies) {
        speeds.push_back(static_cast<double>(r[0]));
    }
    // A speed that is no number leaves no spread to speak of rather than none at all.
    return MeanAndDeviation(speeds).value_or(
        ReadingStats{static_cast<double>(MeanOf(replies)[0]), 0, static_cast<int>(speeds.size())});
}

}  // namespace

double ParseSettlingTime(std::string_view text, std::string_view separator) {
    return ParseInRange(text, separator, 0, true, kMaxSettlingTime,
                        capture_text::kSettlingTimeMessage);
}

double ParseSettlingTolerance(std::string_view text, std::string_view separator) {
    return ParseInRange(text, separator, 0, false, 100, capture_text::kSettlingToleranceMessage);
}

int ParseReadings(std::string_view text) {
    std::int32_t n = 0;
    try {
        n = TextToWhole(text);
    } catch (const ConversionError&) {
        throw ConversionError(MarkedText{capture_text::kReadingsMessage, {}});
    }
    // The lower bound matters to PointCapture: with 0 readings Finish would average empty lists.
    if (n < 1 || n > kMaxReadings) {
        throw ConversionError(MarkedText{capture_text::kReadingsMessage, {}});
    }
    return n;
}

std::optional<double> ParseReferenceError(std::string_view text, std::string_view separator) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        return std::nullopt;
    }
    return ParseInRange(text, separator, 0, false, 100, capture_text::kReferenceErrorMessage);
}

void SpeedHistory::Add(double seconds, double speed) {
    if (!std::isfinite(seconds) || !std::isfinite(speed)) {
        return;
    }
    // A clock that went back (a test's, a suspended machine's) starts the history over.
    if (!readings_.empty() && seconds < readings_.back().seconds) {
        readings_.clear();
    }
    readings_.push_back({seconds, speed});
    // Drops the oldest reading only while the next one is already at or before the cut-off, so one
    // reading from beyond the span stays and the whole span remains covered. With a cut-off of 35
    // s and readings at 30, 34 and 36, the one at 30 goes and 34 stays.
    while (readings_.size() > 1 && readings_[1].seconds <= seconds - kHistorySpan) {
        readings_.pop_front();
    }
}

Settling SpeedHistory::Over(double window, double tolerance) const {
    const std::vector<TimedReading> readings(readings_.begin(), readings_.end());
    return SettlingOf(readings, window, tolerance);
}

MarkedText SettlingText(const Settling& settling, double window, std::string_view separator) {
    if (window <= 0 || !settling.spread) {
        return {};
    }
    if (settling.settled) {
        return MarkedText{capture_text::kSettled, {}};
    }
    // Over the time the readings span: short of the window, that is why the flow is not settled.
    return MarkedText{capture_text::kNotSettled,
                      {ShortText(*settling.spread, separator),
                       ShortText(std::min(settling.covered, window), separator)}};
}

PointCapture::PointCapture(const CaptureConditions& conditions, double started)
    : conditions_(conditions), started_(started), lastReading_(started) {
    // Without a settling time the first reply of each meter already counts; the silence limit then
    // runs from `started`.
    if (conditions_.settlingTime <= 0) {
        phase_ = Phase::kCollecting;
        settling_.settled = true;
    }
}

void PointCapture::Watch(double seconds, const SpeedHistory& history) {
    if (phase_ != Phase::kSettling) {
        return;
    }
    settling_ = history.Over(conditions_.settlingTime, conditions_.settlingTolerance);
    // Settling is tested before the time limit, so a reading that arrives at the limit and finds
    // the flow settled still starts the collection.
    if (settling_.settled) {
        phase_ = Phase::kCollecting;
        // Restarts the silence limit. After a 30 s wait, the next Tick would otherwise see a gap
        // beyond kReadingsGap and give up at once.
        lastReading_ = seconds;
    } else if (seconds - started_ >= kMaxSettlingTime) {
        phase_ = Phase::kGaveUp;
    }
}

void PointCapture::Reference(double seconds, const LastPoint& reply, const SpeedHistory& history) {
    Watch(seconds, history);
    if (phase_ != Phase::kCollecting) {
        return;
    }
    // The reply that finds the flow settled is itself the first reading taken.
    Take(reference_, seconds, reply);
}

void PointCapture::Device(double seconds, const LastPoint& reply) {
    if (phase_ == Phase::kCollecting) {
        Take(device_, seconds, reply);
    }
}

void PointCapture::Take(std::vector<LastPoint>& readings, double seconds, const LastPoint& reply) {
    if (static_cast<int>(readings.size()) < conditions_.readings) {
        readings.push_back(reply);
        // Progress as long as the meter that lags still answers.
        if (readings.size() <= std::min(reference_.size(), device_.size())) {
            lastReading_ = seconds;
        }
    }
    Finish();
}

void PointCapture::Tick(double seconds) {
    // Watch has the same limit but runs only on a reference reply; this one ends the wait even if
    // none comes.
    if (phase_ == Phase::kSettling && seconds - started_ >= kMaxSettlingTime) {
        phase_ = Phase::kGaveUp;
    } else if (phase_ == Phase::kCollecting && seconds - lastReading_ >= kReadingsGap) {
        phase_ = Phase::kGaveUp;
        silent_ = true;
    }
}

void PointCapture::Finish() {
    const auto n = static_cast<std::size_t>(conditions_.readings);
    // Take calls this after every reply, and it does nothing until the slower meter has its full
    // count. Take stores no more than that count, so both means cover equally many readings.
    if (reference_.size() < n || device_.size() < n) {
        return;
    }
    taken_ = CapturedPoint{MeanOf(reference_), MeanOf(device_), SpeedStats(reference_),
                           SpeedStats(device_)};
    phase_ = Phase::kDone;
}

MarkedText PointCapture::Status(double seconds) const {
    switch (phase_) {
        case Phase::kSettling: {
            // Clamped so that a time before the start shows 0 and a late call shows no more than
            // the limit.
            const double waited = std::clamp(seconds - started_, 0.0, kMaxSettlingTime);
            return MarkedText{
                capture_text::kWaiting,
                {FixedText(std::floor(waited), 0, "."), FixedText(kMaxSettlingTime, 0, ".")}};
        }
        case Phase::kCollecting: {
            // Counts complete pairs and shows the one in progress: 3 reference and 1 device
            // replies of 10 give "2 of 10". The number can't pass the total, because Finish leaves
            // this phase once both lists are full.
            const auto taken = std::min(reference_.size(), device_.size());
            return MarkedText{capture_text::kCollecting,
                              {std::to_string(taken + 1), std::to_string(conditions_.readings)}};
        }
        case Phase::kGaveUp:
            if (silent_) {
                return MarkedText{capture_text::kNoReadings, {}};
            }
            return MarkedText{capture_text::kGaveUp, {FixedText(kMaxSettlingTime, 0, ".")}};
        case Phase::kDone:
            break;
    }
    return {};
}

std::optional<CapturedPoint> PointCapture::Taken() const {
    return taken_;
}

}  // namespace deln
