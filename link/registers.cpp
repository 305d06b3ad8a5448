#include "link/registers.h"

#include "link/register_table.h"
#include "link/text.h"

namespace deln {

const std::array<const char*, kCompositionRows> kCompositionRowNames = {
    DELN_TR_NOOP("deln", "Название"),  DELN_TR_NOOP("deln", "Воздух"),
    DELN_TR_NOOP("deln", "Метан"),     DELN_TR_NOOP("deln", "Пропан"),
    DELN_TR_NOOP("deln", "Этан"),      DELN_TR_NOOP("deln", "Водород"),
    DELN_TR_NOOP("deln", "Угл.газ"),   DELN_TR_NOOP("deln", "Окись угл."),
    DELN_TR_NOOP("deln", "Азот"),      DELN_TR_NOOP("deln", "Пар воды"),
    DELN_TR_NOOP("deln", "н-Бутана"),  DELN_TR_NOOP("deln", "н-Пентана"),
    DELN_TR_NOOP("deln", "н-Гексана"), DELN_TR_NOOP("deln", "н-Гептана"),
    DELN_TR_NOOP("deln", "н-Октана"),  DELN_TR_NOOP("deln", "н-Нонана"),
    DELN_TR_NOOP("deln", "н-Декана"),  DELN_TR_NOOP("deln", "Этилена"),
    DELN_TR_NOOP("deln", "Пропилена"), DELN_TR_NOOP("deln", "Бутены"),
    DELN_TR_NOOP("deln", "Остаток")};

const std::array<const char*, kParamRows> kParamRowNames = {DELN_TR_NOOP("deln", "Название"),
                                                            DELN_TR_NOOP("deln", "Rтепловое"),
                                                            DELN_TR_NOOP("deln", "Tперепад"),
                                                            DELN_TR_NOOP("deln", "Tпоправка"),
                                                            DELN_TR_NOOP("deln", "Давление"),
                                                            DELN_TR_NOOP("deln", "Диаметр"),
                                                            DELN_TR_NOOP("deln", "Коеф скорости"),
                                                            "A",
                                                            "B",
                                                            "N",
                                                            DELN_TR_NOOP("deln", "Начало сут"),
                                                            DELN_TR_NOOP("deln", "Уров сброса"),
                                                            DELN_TR_NOOP("deln", "Плотность"),
                                                            DELN_TR_NOOP("deln", "Min скорость")};

const std::array<RowMeaning, kParamRows> kParamRowMeanings = {{
    {"", ""},
    {DELN_TR_NOOP("deln", "тепловое сопротивление датчика"), DELN_TR_NOOP("deln", "К/Вт")},
    {DELN_TR_NOOP("deln", "перепад температуры от датчика к его стенке"),
     DELN_TR_NOOP("deln", "К")},
    {DELN_TR_NOOP("deln", "поправочный коэффициент температуры газа"), ""},
    {DELN_TR_NOOP("deln", "давление газа"), DELN_TR_NOOP("deln", "бар")},
    {DELN_TR_NOOP("deln", "внутренний диаметр трубопровода"), DELN_TR_NOOP("deln", "мм")},
    {DELN_TR_NOOP("deln", "коэффициент скорости, множитель к рассчитанной скорости"), ""},
    {DELN_TR_NOOP("deln", "коэффициент A градуировочной характеристики"), ""},
    {DELN_TR_NOOP("deln", "коэффициент B градуировочной характеристики"), ""},
    {DELN_TR_NOOP("deln", "показатель степени N градуировочной характеристики"), ""},
    {DELN_TR_NOOP("deln", "смещение начала учётных суток"), ""},
    {DELN_TR_NOOP("deln", "уровень сброса; прибор его не передаёт"), ""},
    {DELN_TR_NOOP("deln", "плотность газа"), DELN_TR_NOOP("deln", "кг/м³")},
    {DELN_TR_NOOP("deln", "нижний предел скорости"), DELN_TR_NOOP("deln", "м/с")},
}};

// In row order; blank where the row name says it in full.
const std::array<const char*, kCompositionRows> kCompositionRowMeanings = {
    "",
    "",
    "",
    "",
    "",
    "",
    DELN_TR_NOOP("deln", "углекислый газ"),
    DELN_TR_NOOP("deln", "оксид углерода"),
    "",
    DELN_TR_NOOP("deln", "водяной пар"),
    DELN_TR_NOOP("deln", "н-бутан"),
    DELN_TR_NOOP("deln", "н-пентан"),
    DELN_TR_NOOP("deln", "н-гексан"),
    DELN_TR_NOOP("deln", "н-гептан"),
    DELN_TR_NOOP("deln", "н-октан"),
    DELN_TR_NOOP("deln", "н-нонан"),
    DELN_TR_NOOP("deln", "н-декан"),
    DELN_TR_NOOP("deln", "этилен"),
    DELN_TR_NOOP("deln", "пропилен"),
    "",
    DELN_TR_NOOP("deln", "прочие компоненты"),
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
