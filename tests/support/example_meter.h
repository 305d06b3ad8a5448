#pragma once

// Test helper: the meter of the example configuration file (docs/example-configuration.json):
// awkward floats in the coefficients, a natural gas composition.

#include "link/device_data.h"

namespace deln::test {

inline DeviceData ExampleMeter() {
    DeviceData d;
    d.serialNumber = 1234;
    d.versionMajor = 2;
    d.versionMinor = 5;
    d.pipeDiameter = 200;
    d.coefficients = {0.1f, 1.2f, 98.2f};
    d.density = 0.7168f;
    d.dayStart = 7200;
    d.speedCoefficient = 1.05f;
    d.lowerSpeedLimit = 0.3f;
    d.thermalResistance = 215.5f;
    d.tempDrop = 1.2f;
    d.tempCorrection = 1.234f;
    d.pressure = 1.01325f;
    d.composition[1] = 92.5f;   // methane
    d.composition[2] = 1.2f;    // propane
    d.composition[3] = 3.1f;    // ethane
    d.composition[5] = 0.7f;    // carbon dioxide
    d.composition[7] = 2.2f;    // nitrogen
    d.composition[10] = 0.25f;  // n-butane
    d.composition[kRemainderIndex] = CompositionRemainder(d);
    return d;
}

}  // namespace deln::test
