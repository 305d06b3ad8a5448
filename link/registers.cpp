#include "link/registers.h"

#include "link/register_table.h"

namespace deln {

const std::array<const char*, kCompositionRows> kCompositionRowNames = {
    "Название",   "Воздух",   "Метан",    "Пропан",   "Этан",      "Водород",   "Угл.газ",
    "Окись угл.", "Азот",     "Пар воды", "н-Бутана", "н-Пентана", "н-Гексана", "н-Гептана",
    "н-Октана",   "н-Нонана", "н-Декана", "Этилена",  "Пропилена", "Бутены",    "Остаток"};

const std::array<const char*, kParamRows> kParamRowNames = {
    "Название", "Rтепловое", "Tперепад", "Tпоправка",  "Давление",    "Диаметр",   "Коеф скорости",
    "A",        "B",         "N",        "Начало сут", "Уров сброса", "Плотность", "Min скорость"};

const std::array<RowMeaning, kParamRows> kParamRowMeanings = {{
    {"", ""},
    {"тепловое сопротивление датчика", "К/Вт"},
    {"перепад температуры от датчика к его стенке", "К"},
    {"поправочный коэффициент температуры газа", ""},
    {"давление газа", "бар"},
    {"внутренний диаметр трубопровода", "мм"},
    {"коэффициент скорости, множитель к рассчитанной скорости", ""},
    {"коэффициент A градуировочной характеристики", ""},
    {"коэффициент B градуировочной характеристики", ""},
    {"показатель степени N градуировочной характеристики", ""},
    {"смещение начала учётных суток", ""},
    {"уровень сброса; прибор его не передаёт", ""},
    {"плотность газа", "кг/м³"},
    {"нижний предел скорости", "м/с"},
}};

// In row order; blank where the row name says it in full.
const std::array<const char*, kCompositionRows> kCompositionRowMeanings = {
    "",
    "",
    "",
    "",
    "",
    "",
    "углекислый газ",
    "оксид углерода",
    "",
    "водяной пар",
    "н-бутан",
    "н-пентан",
    "н-гексан",
    "н-гептан",
    "н-октан",
    "н-нонан",
    "н-декан",
    "этилен",
    "пропилен",
    "",
    "прочие компоненты",
};

int ValueWidth(std::uint8_t reg) {
    const RegisterInfo* r = FindRegister(reg);
    return r != nullptr ? r->DecodedWidth() : 0;
}

std::optional<int> CompositionIndex(std::uint8_t reg) {
    const RegisterInfo* r = FindRegister(reg);
    if (r == nullptr) {
        return std::nullopt;
    }
    if (const auto* share = std::get_if<ShareField>(&r->field)) {
        return share->index;
    }
    return std::nullopt;
}

int CompositionRow(int index) {
    for (const RegisterInfo& r : kRegisterTable) {
        if (const auto* share = std::get_if<ShareField>(&r.field); share && share->index == index) {
            return r.row;
        }
    }
    return 0;
}

}  // namespace deln
