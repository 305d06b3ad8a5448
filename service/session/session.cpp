/*
 * Joins the two lines, the calibration and the menu's link state. Happened is the one place where
 * the link state changes, and the calibration's progress reaches it through a signal connected in
 * the constructor. The number is kept as typed and converted on each request, so a text that does
 * not convert can be held.
 */
#include "service/session/session.h"

#include "link/frame.h"

namespace deln {

Session::Session(const char* deviceStatus, const char* referenceStatus, QObject* parent)
    : QObject(parent),
      device_(PortRole::Device, deviceStatus),
      reference_(PortRole::Reference, referenceStatus),
      calibration_(device_, reference_) {
    connect(&calibration_, &CalibrationSession::progressChanged, this,
            [this](const Progress& progress) {
                // Progress with the analysis not enabled counts as PointsReset, whatever brought
                // it about, and turns analysisReady off.
                Happened(progress.analysisEnabled ? LinkEvent::FifthPointTaken
                                                  : LinkEvent::PointsReset);
            });
}

void Session::Happened(LinkEvent event) {
    link_ = After(link_, event);
    // Announced even when unchanged: the items the event decides follow the state.
    Q_EMIT linkChanged(link_, DecidedBy(event));
}

void Session::SetNumberText(const std::string& text) {
    if (text != numberText_) {
        numberText_ = text;
        Q_EMIT numberChanged(numberText_);
    }
}

std::uint8_t Session::Number() const {
    return DeviceNumberFromText(numberText_);
}

std::optional<std::uint8_t> Session::NumberIfValid() const {
    try {
        return Number();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Session::SetPolling(bool on) {
    if (on != polling_) {
        polling_ = on;
        Q_EMIT pollingChanged(on);
    }
}

}  // namespace deln
