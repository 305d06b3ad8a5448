#pragma once

// The calibration report's content from the session: both meters, the device's parameters and
// gas composition as the meter last reported them, the edits not yet written listed apart, and
// the points, verdicts and suggestion. Never a widget's text.

#include <string_view>

#include "calib/report.h"

class QDateTime;

namespace deln {

class Session;

// The reference is named as the standard once its identity has been read.
CalibrationReport SessionReport(const Session& session, const QDateTime& when,
                                std::string_view separator);

}  // namespace deln
