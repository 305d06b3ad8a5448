/*
 * Joins two meter lines and their calibration under one link state, which moves only through
 * Happened and is announced only when an event really changes it.
 */
#include "app/session/session.h"

namespace deln {

Session::Session(const char* deviceStatus, const char* referenceStatus, QObject* parent)
    : QObject(parent),
      device_(PortRole::Device, deviceStatus),
      reference_(PortRole::Reference, referenceStatus),
      calibration_(device_, reference_) {
    connect(&calibration_, &CalibrationSession::progressChanged, this,
            [this](const Progress& progress) {
                // Any progress that does not enable the analysis is passed on as PointsReset, not
                // just that of a reset.
                Happened(progress.analysisEnabled ? LinkEvent::FifthPointTaken
                                                  : LinkEvent::PointsReset);
            });
}

void Session::Happened(LinkEvent event) {
    const LinkState next = After(link_, event);
    if (next == link_) {
        return;
    }
    // Stored before the signal, so a slot that raises another event starts from the new state.
    link_ = next;
    Q_EMIT linkChanged(link_);
}

}  // namespace deln
