#pragma once

// Texts the window writes from more than one place: the status lines and the start texts of a
// meter's controls. Tests compare against the same constants.

namespace deln::text {

inline constexpr const char* kWaiting = "Ожидание";
inline constexpr const char* kWaitingAtStart = " Ожидание";  // the device's status before any read
inline constexpr const char* kLinkOk = "Связь в норме";
inline constexpr const char* kLinkFailed = "Сбой связи";
inline constexpr const char* kNoValue = "0,0";
inline constexpr const char* kNoClock = "00";
inline constexpr const char* kUnknownError = "Неизвестная ошибка";
inline constexpr const char* kDeviceNotConnected = "Прибор не подключен";
inline constexpr const char* kDeviceOpenFailed =
    "Ошибка открытия соединения с колибруемым прибором";
inline constexpr const char* kReferenceOpenFailed =
    "Ошибка открытия соединения с  Эталонным прибором";

}  // namespace deln::text
