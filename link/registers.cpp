#include "link/registers.h"

namespace deln {

const std::array<const char*, kCompositionRows> kCompositionRowNames = {
    "Название",   "Воздух",   "Метан",    "Пропан",   "Этан",      "Водород",   "Угл.газ",
    "Окись угл.", "Азот",     "Пар воды", "н-Бутана", "н-Пентана", "н-Гексана", "н-Гептана",
    "н-Октана",   "н-Нонана", "н-Декана", "Этилена",  "Пропилена", "Бутены",    "Остаток"};

const std::array<const char*, kParamRows> kParamRowNames = {
    "Название", "Rтепловое", "Tперепад", "Tпоправка",  "Давление",    "Диаметр",   "Коеф скорости",
    "A",        "B",         "N",        "Начало сут", "Уров сброса", "Плотность", "Min скорость"};

int ValueWidth(std::uint8_t reg) {
    switch (reg) {
        case reg::kSerialNumber:
        case reg::kVersion:
        case reg::kDiameter:
            return 2;
        case reg::kClock:
            return 7;
        case reg::kCoefficients:
            return 12;
        case reg::kLastPoint:
            return 16;
        case reg::kFlows:
            return 21;
        case reg::kDensity:
        case reg::kDayStart:
        case reg::kTempCorrection:
        case reg::kTempDrop:
        case reg::kThermalResistance:
        case reg::kSpeedCoefficient:
        case reg::kPressure:
        case reg::kLowerSpeedLimit:
            return 4;
        default:
            // Composition shares are floats; the remainder's own value is never used.
            return CompositionIndex(reg) && reg != reg::kRemainder ? 4 : 0;
    }
}

std::optional<int> CompositionIndex(std::uint8_t reg) {
    if (reg >= 32 && reg <= 40) {
        return reg - 32;  // 40 is the remainder at index 8
    }
    if (reg >= 54 && reg <= 57) {
        return reg - 54 + 9;
    }
    if (reg >= 64 && reg <= 70) {
        return reg - 64 + 13;
    }
    return std::nullopt;
}

int CompositionRow(int index) {
    if (index < kRemainderIndex) {
        return index + 1;
    }
    if (index == kRemainderIndex) {
        return 20;
    }
    return index;  // indices 9..19 are rows 9..19
}

}  // namespace deln
