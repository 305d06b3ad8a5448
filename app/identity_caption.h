#pragma once

// The caption a meter's group box gets after a read-all pass: a prefix, the serial number and
// the version, from whatever the record holds at that moment. Plain text from numbers, no Qt.

#include <string>
#include <string_view>

#include "link/device_data.h"

namespace deln {

inline constexpr std::string_view kDeviceIdentityPrefix = "Поверяемый прибор :ДЕЛН4.020-Ex №";
inline constexpr std::string_view kReferenceIdentityPrefix = "Эталонный прибор :ДЕЛН4.020-Ex №";

// prefix + serial + " версия " + major + "." + minor, each number in plain decimal.
std::string IdentityCaption(std::string_view prefix, const DeviceData& record);

}  // namespace deln
