#pragma once

// The calibration tests' window: both ports in memory, the worked example's five captures.

#include <QByteArray>
#include <QCoreApplication>

#include "support.h"

namespace calibration_support {

struct Reading {
    float speed, overheat, third, fourth;
};

inline QByteArray LastPoint(const Reading& r) {
    using testing_support::Float;

    return testing_support::Framed(testing_support::ReplyContent(
        52, Float(r.speed) + Float(r.overheat) + Float(r.third) + Float(r.fourth)));
}

// The worked example's five points: reference speed and overheat, gas temperature 20, and the
// device's speed and sensor temperature.
inline constexpr Reading kReference[5] = {{0.33F, 6.08F, 20, 0},
                                          {5.53F, 4.45F, 20, 0},
                                          {13.39F, 3.74F, 20, 0},
                                          {17.53F, 3.51F, 20, 0},
                                          {24.39F, 3.25F, 20, 0}};
inline constexpr Reading kDevice[5] = {{1.5F, 6, 0, 25.74F},
                                       {4.2F, 5, 0, 24.84F},
                                       {11.2F, 4, 0, 23.7F},
                                       {18.4F, 3, 0, 23.31F},
                                       {24, 3, 0, 23.13F}};

// Σ(ref·dev) / Σ(dev²) over the worked example's points, worked out here: the suggested
// coefficient is the one the points were taken with times this.
inline double Factor() {
    double refDev = 0;
    double devDev = 0;
    for (int k = 0; k < 5; ++k) {
        const double ref = kReference[k].speed;
        const double dev = kDevice[k].speed;
        refDev += ref * dev;
        devDev += dev * dev;
    }
    return refDev / devDev;
}

// Both ports open, the device's constants of the worked example read, a composition of air.
using testing_support::HoldCell;

struct CalibrationWindow : testing_support::Window {
    CalibrationWindow() {
        port1->open();
        port2->open();
        TForm1& f = *form;
        f.BuildCalibrationWidgets();
        f.DeviceRecord.pipeDiameter = 200;
        f.DeviceRecord.pressure = 1;
        f.DeviceRecord.speedCoefficient = 1;
        HoldCell(f, deln::Grid::Composition, 1, QStringLiteral("100"));
        for (int row = 2; row <= 20; ++row) {
            HoldCell(f, deln::Grid::Composition, row, QStringLiteral("0"));
        }
        HoldCell(f, deln::Grid::Parameters, 1, QStringLiteral("100"));  // Rтепловое
        HoldCell(f, deln::Grid::Parameters, 2, QStringLiteral("0"));    // Tперепад
        HoldCell(f, deln::Grid::Parameters, 3, QStringLiteral("0"));    // Tпоправка
    }

    // Ctrl+G, and each meter answers.
    void capture(const Reading& device, const Reading& reference) {
        form->N19->trigger();
        port1->inject(LastPoint(device));
        port2->inject(LastPoint(reference));
        QCoreApplication::processEvents();
    }

    void captureAll() {
        for (int k = 0; k < 5; ++k) {
            capture(kDevice[k], kReference[k]);
        }
    }
};

}  // namespace calibration_support
