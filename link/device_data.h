#pragma once

// Every value read from one meter. Two instances live as long as the window: the device record
// and the reference record. All fields start at 0 and are only ever overwritten.

#include <array>
#include <cstdint>

#include "registers.h"

namespace deln {

struct DeviceData {
    std::uint8_t versionMajor = 0;   // register 2, byte 0
    std::uint8_t versionMinor = 0;   // register 2, byte 1
    std::uint16_t serialNumber = 0;  // register 1
    std::uint16_t pipeDiameter = 0;  // register 9
    std::array<std::uint8_t, 7>
        clock{};                  // register 25: s, min, h, day, month-1, year-1900, weekday
    float thermalResistance = 0;  // register 49, "Rтепловое"
    float tempDrop = 0;           // register 48, "Tперепад"
    float tempCorrection = 0;     // register 41, "Tпоправка"
    std::int32_t dayStart = 0;    // register 21
    std::array<float, kCompositionCount> composition{};  // percent, index order of CompositionIndex
    std::array<float, 3> coefficients{};                 // register 17: A, B, N
    float density = 0;                                   // register 20
    float speedCoefficient = 0;                          // register 50
    float pressure = 0;                                  // register 51
    std::int32_t pointCount = 0;                         // captured calibration points
    float lowerSpeedLimit = 0;                           // register 53
    std::array<std::uint8_t, 21> flows{};                // register 10 as received
    bool capturePending = false;  // next register-52 reply is a calibration point

    bool operator==(const DeviceData&) const = default;

    float FlowRate() const;
    float FlowDaily() const;
    float FlowThird() const;
};

}  // namespace deln
