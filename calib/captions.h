#pragma once

// Texts of the calibration commands, in one place.

#include <array>

namespace deln {

// Caption of the capture item while point n+1 of five is next (n = captured device points).
inline constexpr std::array<const char*, 5> kNextPointCaptions = {
    "Считать точку 1 из 5", "Считать точку 2 из 5", "Считать точку 3 из 5", "Считать точку 4 из 5",
    "Считать точку 5 из 5"};

// Caption once five points are in; the capture command then sends nothing.
inline constexpr const char* kAllPointsTaken = "Все точки сняты";

// What the last-point edits show while a capture is on its way.
inline constexpr const char* kCaptureWaiting = "          ";  // ten blanks

// Column titles of the calibration table, in column order.
inline constexpr std::array<const char*, 8> kCalibrationColumns = {"Точка",
                                                                   "Эталон, м/с",
                                                                   "Перегрев эталона, °C",
                                                                   "Прибор, м/с",
                                                                   "Температура датчика, °C",
                                                                   "Отклонение, %",
                                                                   "Модель, м/с",
                                                                   "Вывод"};

// The field for the permitted error, and its refusal of a text that is not a number above 0.
inline constexpr const char* kPermittedErrorCaption = "Допускаемая погрешность, %";
inline constexpr const char* kPermittedErrorMessage =
    "Допускаемая погрешность, %: введите число больше 0";

// A point's verdict against the permitted error.
inline constexpr const char* kPointFit = "годен";
inline constexpr const char* kPointUnfit = "не годен";

// The verdict on the device over all five points.
inline constexpr const char* kDeviceFit = "Прибор годен";
inline constexpr const char* kDeviceUnfit = "Прибор не годен";
inline constexpr const char* kDeviceIncomplete = "Прибор проверен не во всех пяти точках";

// The same verdict for the deviations the suggested coefficient would give.
inline constexpr const char* kCorrectedFit = "После коррекции: прибор годен";
inline constexpr const char* kCorrectedUnfit = "После коррекции: прибор не годен";
inline constexpr const char* kCorrectedIncomplete =
    "После коррекции: прибор проверен не во всех пяти точках";

// The suggested speed coefficient: the label before its value, or why there is none.
inline constexpr const char* kSuggestedCoefficient = "Предлагаемый коэффициент скорости";
inline constexpr const char* kNoSuggestionPrefix = "Коэффициент скорости не предлагается: ";
inline constexpr const char* kNoSuggestionTooFewPoints = "сняты не все пять точек";
inline constexpr const char* kNoSuggestionNoCoefficient = "коэффициент не считан из прибора";
inline constexpr const char* kNoSuggestionZeroSpeeds = "скорости прибора равны нулю";
inline constexpr const char* kNoSuggestionNoFit =
    "скорости эталона и прибора не дают положительного множителя";

// Column titles of the deviations after the suggested change.
inline constexpr std::array<const char*, 3> kCorrectionColumns = {
    "Точка", "Отклонение после коррекции, %", "Вывод"};

// Shown for a model speed that is missing or not a number.
inline constexpr const char* kNoModelSpeed = "—";

}  // namespace deln
