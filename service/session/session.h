#pragma once

// The session beneath the window: the two meter lines, the calibration, and the link state the
// menu follows. It holds what the meters reported and what the engineer has changed but not
// written; the views observe it and hold no state of their own. No widgets.

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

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

    // The meter number the device line addresses, as the engineer typed it (the reference
    // answers on the same). Number() throws ConversionError when the text is no number.
    const std::string& NumberText() const { return numberText_; }
    void SetNumberText(const std::string& text);
    std::uint8_t Number() const;
    // The number when it converts, else nothing.
    std::optional<std::uint8_t> NumberIfValid() const;

    // "Цикл": whether the device is polled once a second.
    bool Polling() const { return polling_; }
    void SetPolling(bool on);

  Q_SIGNALS:
    // After every event, with the items it decides.
    void linkChanged(const deln::LinkState& state, const deln::MenuEnabling& decided);
    void numberChanged(const std::string& text);
    void pollingChanged(bool on);

  private:
    MeterLine device_;
    MeterLine reference_;
    CalibrationSession calibration_;
    LinkState link_;
    std::string numberText_ = "1";
    bool polling_ = false;
};

}  // namespace deln
