#pragma once

// Texts the window writes from more than one place: the status lines and the start texts of a
// meter's controls. Tests compare against the same constants.

#include <array>
#include <string>
#include <string_view>

#include "link/text.h"

namespace deln::text {

inline constexpr const char* kWaiting = DELN_TR_NOOP("deln", "Ожидание");
inline constexpr const char* kWaitingAtStart =
    DELN_TR_NOOP("deln", " Ожидание");  // the device's status before any read
inline constexpr const char* kLinkOk = DELN_TR_NOOP("deln", "Связь в норме");
inline constexpr const char* kLinkFailed = DELN_TR_NOOP("deln", "Сбой связи");
// A number not yet read, as the Russian window shows it; NoValue gives it with the window's
// decimal separator.
inline constexpr const char* kNoValue = "0,0";
inline std::string NoValue(std::string_view separator) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "0" + string + "0".
    std::string text("0");
    text.append(separator);
    text.push_back('0');
    return text;
}
inline constexpr const char* kNoClock = "00";
inline constexpr const char* kUnknownError = DELN_TR_NOOP("deln", "Неизвестная ошибка");
inline constexpr const char* kDeviceNotConnected = DELN_TR_NOOP("deln", "Прибор не подключен");
inline constexpr const char* kDeviceOpenFailed =
    DELN_TR_NOOP("deln", "Ошибка открытия соединения с колибруемым прибором");
inline constexpr const char* kReferenceOpenFailed =
    DELN_TR_NOOP("deln", "Ошибка открытия соединения с  Эталонным прибором");
// A command refused while another one has the line.
inline constexpr const char* kLineBusy =
    DELN_TR_NOOP("deln", "Линия занята: дождитесь конца обмена или нажмите Esc");
// A configuration command refused before anything was read: %1 what was not done.
inline constexpr const char* kNotReadRefusalText =
    DELN_TR_NOOP("deln", "%1: данные из прибора ещё не считаны");

// Asked before the first write to a meter while the journal cannot be used.
inline constexpr const char* kWriteWithoutJournal =
    DELN_TR_NOOP("deln", "Журнал недоступен: запись в прибор не будет зафиксирована. Продолжить?");

// The patterns above that take arguments, for the check that each has its translation.
inline constexpr std::array<const char*, 1> kWindowTextPatterns = {kNotReadRefusalText};

}  // namespace deln::text
