#pragma once

// Texts of the calibration commands, in one place.

#include <array>

#include "link/text.h"

namespace deln {

// Caption of the capture item while point n+1 of five is next (n = captured device points).
inline constexpr std::array<const char*, 5> kNextPointCaptions = {
    DELN_TR_NOOP("deln", "Считать точку 1 из 5"), DELN_TR_NOOP("deln", "Считать точку 2 из 5"),
    DELN_TR_NOOP("deln", "Считать точку 3 из 5"), DELN_TR_NOOP("deln", "Считать точку 4 из 5"),
    DELN_TR_NOOP("deln", "Считать точку 5 из 5")};

// Caption once five points are in; the capture command then sends nothing.
inline constexpr const char* kAllPointsTaken = DELN_TR_NOOP("deln", "Все точки сняты");

// What the last-point edits show while a capture is on its way.
inline constexpr const char* kCaptureWaiting = "          ";  // ten blanks

// Column titles of the calibration table, in column order.
inline constexpr std::array<const char*, 9> kCalibrationColumns = {
    DELN_TR_NOOP("deln", "Точка"),
    DELN_TR_NOOP("deln", "Эталон, м/с"),
    DELN_TR_NOOP("deln", "Перегрев эталона, °C"),
    DELN_TR_NOOP("deln", "Прибор, м/с"),
    DELN_TR_NOOP("deln", "Температура датчика, °C"),
    DELN_TR_NOOP("deln", "Отклонение, %"),
    DELN_TR_NOOP("deln", "U, %"),
    DELN_TR_NOOP("deln", "Модель, м/с"),
    DELN_TR_NOOP("deln", "Вывод")};

// The field for the permitted error, and its refusal of a text that is not a number above 0.
inline constexpr const char* kPermittedErrorCaption =
    DELN_TR_NOOP("deln", "Допускаемая погрешность, %");
inline constexpr const char* kPermittedErrorMessage =
    DELN_TR_NOOP("deln", "Допускаемая погрешность, %: введите число больше 0");

// A point's verdict against the permitted error.
inline constexpr const char* kPointFit = DELN_TR_NOOP("deln", "годен");
inline constexpr const char* kPointUnfit = DELN_TR_NOOP("deln", "не годен");
// Under the guard band: the deviation's uncertainty straddles the limit.
inline constexpr const char* kPointUndecided = DELN_TR_NOOP("deln", "не определено");

// The verdict on the device over all five points.
inline constexpr const char* kDeviceFit = DELN_TR_NOOP("deln", "Прибор годен");
inline constexpr const char* kDeviceUnfit = DELN_TR_NOOP("deln", "Прибор не годен");
inline constexpr const char* kDeviceIncomplete =
    DELN_TR_NOOP("deln", "Прибор проверен не во всех пяти точках");
inline constexpr const char* kDeviceUndecided =
    DELN_TR_NOOP("deln", "Соответствие прибора не определено");

// The same verdict for the deviations the suggested coefficient would give.
inline constexpr const char* kCorrectedFit = DELN_TR_NOOP("deln", "После коррекции: прибор годен");
inline constexpr const char* kCorrectedUnfit =
    DELN_TR_NOOP("deln", "После коррекции: прибор не годен");
inline constexpr const char* kCorrectedIncomplete =
    DELN_TR_NOOP("deln", "После коррекции: прибор проверен не во всех пяти точках");
inline constexpr const char* kCorrectedUndecided =
    DELN_TR_NOOP("deln", "После коррекции: соответствие прибора не определено");

// The suggested speed coefficient: the label before its value, the line with its value (%1), or
// the line saying why there is none (%1 one of the reasons below).
inline constexpr const char* kSuggestedCoefficient =
    DELN_TR_NOOP("deln", "Предлагаемый коэффициент скорости");
inline constexpr const char* kSuggestionText =
    DELN_TR_NOOP("deln", "Предлагаемый коэффициент скорости: %1");
inline constexpr const char* kNoSuggestionText =
    DELN_TR_NOOP("deln", "Коэффициент скорости не предлагается: %1");
inline constexpr const char* kNoSuggestionTooFewPoints =
    DELN_TR_NOOP("deln", "сняты не все пять точек");
inline constexpr const char* kNoSuggestionNoCoefficient =
    DELN_TR_NOOP("deln", "коэффициент не считан из прибора");
inline constexpr const char* kNoSuggestionZeroSpeeds =
    DELN_TR_NOOP("deln", "скорости прибора равны нулю");
inline constexpr const char* kNoSuggestionNoFit =
    DELN_TR_NOOP("deln", "скорости эталона и прибора не дают положительного множителя");

// Column titles of the deviations after the suggested change.
inline constexpr std::array<const char*, 3> kCorrectionColumns = {
    DELN_TR_NOOP("deln", "Точка"), DELN_TR_NOOP("deln", "Отклонение после коррекции, %"),
    DELN_TR_NOOP("deln", "Вывод")};

// Shown for a model speed that is missing or not a number.
inline constexpr const char* kNoModelSpeed = "—";

}  // namespace deln
