#include "service/session/session.h"

namespace deln {

Session::Session(const char* deviceStatus, const char* referenceStatus, QObject* parent)
    : QObject(parent),
      device_(PortRole::Device, deviceStatus),
      reference_(PortRole::Reference, referenceStatus),
      calibration_(device_, reference_) {
    connect(&calibration_, &CalibrationSession::progressChanged, this,
            [this](const Progress& progress) {
                Happened(progress.analysisEnabled ? LinkEvent::FifthPointTaken
                                                  : LinkEvent::PointsReset);
            });
}

void Session::Happened(LinkEvent event) {
    link_ = After(link_, event);
    // Announced even when unchanged: the items the event decides follow the state.
    Q_EMIT linkChanged(link_, DecidedBy(event));
}

}  // namespace deln
