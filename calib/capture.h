#pragma once

// Taking a calibration point the way a laboratory does: the conditions the engineer sets (how
// long and how closely the flow must have held, how many readings make a point, the
// reference's stated error, the decision rule), the reference's recent speeds that tell whether
// the flow has settled, and one capture from the wait for a settled flow to the mean of its
// readings. With the conditions at their defaults (no settling time, one reading) a capture is
// the single reply of each meter, as it always was; the window then needs none of this.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calib/metrology.h"
#include "calib/points.h"
#include "link/text.h"

namespace deln {

// The fields of the conditions, as captions and as the refusals that name them.
namespace capture_text {
inline constexpr const char* kSettlingTime = DELN_TR_NOOP("deln", "Время установления, с");
inline constexpr const char* kSettlingTolerance = DELN_TR_NOOP("deln", "Допуск установления, %");
inline constexpr const char* kReadings = DELN_TR_NOOP("deln", "Отсчётов в точке");
inline constexpr const char* kReferenceError = DELN_TR_NOOP("deln", "Погрешность эталона, %");
inline constexpr const char* kSettlingTimeMessage =
    DELN_TR_NOOP("deln", "Время установления, с: введите число от 0 до 60");
inline constexpr const char* kSettlingToleranceMessage =
    DELN_TR_NOOP("deln", "Допуск установления, %: введите число больше 0 и не больше 100");
inline constexpr const char* kReadingsMessage =
    DELN_TR_NOOP("deln", "Отсчётов в точке: введите целое число от 1 до 100");
inline constexpr const char* kReferenceErrorMessage =
    DELN_TR_NOOP("deln", "Погрешность эталона, %: введите число больше 0 и не больше 100");

// What the view says of the flow and of a capture under way.
inline constexpr const char* kSettled = DELN_TR_NOOP("deln", "Поток установился");
inline constexpr const char* kNotSettled =
    DELN_TR_NOOP("deln", "Поток не установился: разброс %1 % за %2 с");
inline constexpr const char* kWaiting =
    DELN_TR_NOOP("deln", "Ожидание установления потока: %1 с из %2 (Esc — отказаться)");
inline constexpr const char* kCollecting = DELN_TR_NOOP("deln", "Отсчёт %1 из %2");
inline constexpr const char* kGaveUp =
    DELN_TR_NOOP("deln", "Точка не снята: поток не установился за %1 с");
inline constexpr const char* kCancelled = DELN_TR_NOOP("deln", "Снятие точки прервано");
inline constexpr const char* kNoReadings =
    DELN_TR_NOOP("deln", "Точка не снята: приборы перестали отвечать");
}  // namespace capture_text

inline constexpr double kMaxSettlingTime = 60;  // s; also the longest wait for a settled flow
inline constexpr int kMaxReadings = 100;
inline constexpr double kReadingsGap = 10;  // s without a reading of a meter that a capture needs
inline constexpr double kSpeedResolution = 0.001;  // m/s: speeds are shown with 3 decimals

struct CaptureConditions {
    double settlingTime = 0;               // s; 0: the flow is not watched
    double settlingTolerance = 1;          // %, of the reference's speed over the settling time
    int readings = 1;                      // of each meter, averaged into the point
    std::optional<double> referenceError;  // %, the reference's stated error; none: not stated
    DecisionRule rule = DecisionRule::kSimpleAcceptance;

    // The capture is the single next reply of each meter.
    bool Immediate() const { return settlingTime == 0 && readings == 1; }

    bool operator==(const CaptureConditions&) const = default;
};

// Each field as typed. A text out of its field's range throws ConversionError with the
// field's message; nothing is changed then. An empty reference error states none.
double ParseSettlingTime(std::string_view text, std::string_view separator);
double ParseSettlingTolerance(std::string_view text, std::string_view separator);
int ParseReadings(std::string_view text);
std::optional<double> ParseReferenceError(std::string_view text, std::string_view separator);

// The reference's speeds of the last minute, each with its time on a steady clock in seconds.
class SpeedHistory {
  public:
    void Add(double seconds, double speed);
    void Clear() { readings_.clear(); }
    // Whether the speeds over the last `window` seconds have settled within `tolerance`.
    Settling Over(double window, double tolerance) const;

  private:
    std::deque<TimedReading> readings_;
};

// What the view shows of the flow: "Поток установился", "Поток не установился: разброс 1,3 % за
// 10 с" (over the window, or the shorter time the readings span so far); nothing while no
// settling time is set or no spread is known.
MarkedText SettlingText(const Settling& settling, double window, std::string_view separator);

// The mean point of a capture: each meter's four values averaged, and the spread of its speeds.
struct CapturedPoint {
    LastPoint reference{};
    LastPoint device{};
    ReadingStats referenceSpeed;
    ReadingStats deviceSpeed;
};

// One capture under the conditions: it waits for the flow to settle (at most
// kMaxSettlingTime from its start), then takes the next `readings` replies of each meter.
class PointCapture {
  public:
    enum class Phase { kSettling, kCollecting, kDone, kGaveUp };

    PointCapture(const CaptureConditions& conditions, double started);

    // A register-52 reply of either meter at `seconds`, with the reference's history as it
    // stands after it. Only a reference reading that came after the capture began can find the
    // flow settled: one from before may not yet show a change the engineer has just made.
    void Reference(double seconds, const LastPoint& reply, const SpeedHistory& history);
    void Device(double seconds, const LastPoint& reply);
    // Time passes: gives up once the wait for a settled flow is over, or when readings stop
    // coming for kReadingsGap (a meter gone silent).
    void Tick(double seconds);

    Phase CurrentPhase() const { return phase_; }
    const Settling& CurrentSettling() const { return settling_; }
    // "Ожидание установления потока: 12 с из 60 (Esc — отказаться)", "Отсчёт 3 из 10", the
    // reason a capture gave up, or nothing once done.
    MarkedText Status(double seconds) const;
    // The point, once done.
    std::optional<CapturedPoint> Taken() const;

  private:
    void Watch(double seconds, const SpeedHistory& history);
    void Take(std::vector<LastPoint>& readings, double seconds, const LastPoint& reply);
    void Finish();

    CaptureConditions conditions_;
    double started_ = 0;
    Phase phase_ = Phase::kSettling;
    double lastReading_ = 0;  // when the capture last moved on
    bool silent_ = false;     // gave up for want of readings
    Settling settling_;
    std::vector<LastPoint> reference_;
    std::vector<LastPoint> device_;
    std::optional<CapturedPoint> taken_;
};

}  // namespace deln
