#pragma once

// The conditions of the calibration's points: how long and how closely the reference's speed
// must have held before a point is taken, how many readings of each meter make a point, and the
// reference's stated error that the uncertainty starts from. A field that is refused says so in
// the dialog, which stays open; the caller applies the conditions only on OK.

#include <QDialog>

#include "calib/capture.h"

class QLabel;
class QLineEdit;

namespace deln {

class ConditionsDialog : public QDialog {
    Q_OBJECT

  public:
    ConditionsDialog(const CaptureConditions& conditions, QWidget* parent = nullptr);

    // The fields as typed over the conditions the dialog began with. Throws ConversionError
    // naming the first field refused.
    CaptureConditions Conditions() const;

    void accept() override;

    QLineEdit* settlingTime;
    QLineEdit* settlingTolerance;
    QLineEdit* readings;
    QLineEdit* referenceError;
    QLabel* message;  // why OK was refused

  private:
    CaptureConditions initial_;
};

}  // namespace deln
