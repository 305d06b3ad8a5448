#pragma once

// The session beneath the window: the two meter lines, the calibration, and the link state the
// menu follows. It holds what the meters reported and what the engineer has changed but not
// written; the views observe it and hold no state of their own. No widgets.

#include <QObject>

#include "service/session/calibration_session.h"
#include "service/session/menu_state.h"
#include "service/session/meter_line.h"

namespace deln {

class Session : public QObject {
    Q_OBJECT

  public:
    // `deviceStatus` and `referenceStatus`: the status lines' texts at start.
    Session(const char* deviceStatus, const char* referenceStatus, QObject* parent = nullptr);

    MeterLine& Device() { return device_; }
    const MeterLine& Device() const { return device_; }
    MeterLine& Reference() { return reference_; }
    const MeterLine& Reference() const { return reference_; }
    CalibrationSession& Calibration() { return calibration_; }
    const CalibrationSession& Calibration() const { return calibration_; }

    const LinkState& Link() const { return link_; }
    void Happened(LinkEvent event);

  Q_SIGNALS:
    // After every event, with the items it decides.
    void linkChanged(const deln::LinkState& state, const deln::MenuEnabling& decided);

  private:
    MeterLine device_;
    MeterLine reference_;
    CalibrationSession calibration_;
    LinkState link_;
};

}  // namespace deln
