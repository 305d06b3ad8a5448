#pragma once

// Captures on the simulated stand, as the engineer takes them: the stand told to move on to each
// station in turn, Ctrl+G once the reference reads the station's speed.

#include <QString>
#include <QStringList>
#include <QTest>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "calib/points.h"
#include "meter_session.h"
#include "sim/stand.h"

namespace e2e {

inline const std::vector<double>& StandStations() {
    static const std::vector<double> stations = deln::sim::StandOptions{}.stations;
    return stations;
}

// The calibration view on the two simulated meters of the stand. A dwell far longer than any
// test: the stand moves only when told, and at once unless `more` asks for a ramp. `more` goes
// to deln-sim after the stand's own options.
inline bool StartOnStand(Session& s, QString& error, const QStringList& more = {}) {
    s.calibrationView = true;
    QStringList args{QStringLiteral("--reference"), QStringLiteral("--stand"),
                     QStringLiteral("--dwell"), QStringLiteral("36000")};
    if (!more.contains(QStringLiteral("--ramp"))) {
        args << QStringLiteral("--ramp") << QStringLiteral("0");
    }
    return s.start(args + more, 1, error);
}

// The deviations of the five captured points, percent.
inline std::array<double, 5> Deviations(const TForm1& f) {
    std::array<double, 5> out{};
    for (int k = 0; k < 5; ++k) {
        const double ref = f.CalPoints[deln::cal_slot::RefSpeed(k)];
        const double dev = f.CalPoints[deln::cal_slot::DevSpeed(k)];
        out[static_cast<std::size_t>(k)] = (dev - ref) / ref * 100;
    }
    return out;
}

inline double Rms(const std::array<double, 5>& values) {
    double sum = 0;
    for (const double v : values) {
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(values.size()));
}

// The stand's line for station `k` (from 0).
inline QString StationLine(std::size_t k) {
    return QStringLiteral("stand: station %1 of %2, %3 m/s")
        .arg(k + 1)
        .arg(StandStations().size())
        .arg(QString::fromStdString(deln::sim::SpeedText(StandStations()[k])));
}

// The stand under a session started with --stand and a dwell longer than the test, so that it
// moves only when told.
class StandCaptures {
  public:
    explicit StandCaptures(Session& session) : s_(session) {}

    // A capture at each station, from the first. The stand moves on when told; the capture waits
    // for a reading of the reference, which is polled, taken at the new station: a reply asked
    // for before the stand moved would otherwise become the point.
    bool fivePoints() {
        TForm1& f = *s_.form;
        const std::vector<double>& stations = StandStations();
        for (std::size_t k = 0; k < stations.size(); ++k) {
            if (station_ != k) {
                if (!s_.sim.say("next") || !s_.sim.waitLine(StationLine(k))) {
                    qWarning("the stand did not reach %s", qPrintable(StationLine(k)));
                    return false;
                }
                station_ = k;
            }
            const int slot = deln::cal_slot::RefSpeed(static_cast<int>(k));
            f.CalPoints[slot] = 0;  // what an earlier round left there
            const double speed = stations[k];
            if (!QTest::qWaitFor(
                    [&] {
                        return std::abs(f.CalPoints[slot] - speed) <=
                               speed * deln::sim::kReadingNoise * 1.001;
                    },
                    kWaitMs)) {
                qWarning("no reading of %s", qPrintable(StationLine(k)));
                return false;
            }
            s_.press(Qt::Key_G, Qt::ControlModifier);
            const int points = static_cast<int>(k) + 1;
            if (!QTest::qWaitFor(
                    [&] {
                        return f.DeviceRecord.pointCount == points &&
                               f.ReferenceRecord.pointCount == points;
                    },
                    kWaitMs)) {
                qWarning("capture %d did not close", points);
                return false;
            }
        }
        return true;
    }

  private:
    Session& s_;
    std::size_t station_ = 0;  // where the stand is
};

}  // namespace e2e
