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
inline constexpr std::array<const char*, 7> kCalibrationColumns = {"Точка",
                                                                   "Эталон, м/с",
                                                                   "Перегрев эталона, °C",
                                                                   "Прибор, м/с",
                                                                   "Температура датчика, °C",
                                                                   "Отклонение, %",
                                                                   "Модель, м/с"};

// Shown for a model speed that is missing or not a number.
inline constexpr const char* kNoModelSpeed = "—";

}  // namespace deln
