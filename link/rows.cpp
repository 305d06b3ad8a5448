/*
 * Builds two constant tables indexed by grid row and answers questions about them. The constexpr
 * helpers fill one entry at a time; what they do not set keeps the default that means absent, such
 * as a null key or an empty range. GridRows hands out a whole table, and WrittenRangeOfRow looks
 * up the range of one parameter row. RangeWording puts a range into words, taking its ends from
 * WholeBounds when whole numbers lie between two finite ends.
 */
#include "link/rows.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "link/numtext.h"
#include "link/text.h"

namespace deln {

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// A diameter is a whole number of millimetres in 16 bits; cutting a larger one (or a negative
// one) to 16 bits would write another diameter ("-100" as 65436 mm).
constexpr WrittenRange kDiameterRange{0.0, 0xFFFF};
// A coefficient or a gas density is positive, with no upper bound.
constexpr WrittenRange kPositive{0.0, kUnbounded};
// Bounds nothing, yet differs from no range at all: a row given it counts as written, while
// WrittenRangeOfRow throws for a row without one.
constexpr WrittenRange kAnyValue{};

constexpr const char* kHeading = DELN_TR_NOOP("deln", "Название");

// One row of the parameter grid, then where else it appears: the file, the write.
struct Param {
    RowInfo info;

    // Until InFile and Written are called the key stays null and the range empty, which describes
    // a row in neither the file nor the write.
    constexpr Param(const char* name, const char* meaning, const char* unit = "") {
        info.name = name;
        info.meaning = meaning;
        info.unit = unit;
    }
    // Returns a changed copy, so calls can be chained on a temporary inside the table's
    // initializer.
    constexpr Param InFile(const char* key, const char* fileUnit = "") const {
        Param copy = *this;
        copy.info.jsonKey = key;
        copy.info.fileUnit = fileUnit;
        return copy;
    }
    constexpr Param Written(WrittenRange range) const {
        Param copy = *this;
        copy.info.written = range;
        return copy;
    }
    // The table's entry.
    constexpr operator RowInfo() const { return info; }
};

// A composition row: every share is in percent by volume in the file. The meaning names the
// component in full where the row name abbreviates it.
constexpr RowInfo Share(const char* name, const char* key, const char* meaning = "") {
    RowInfo info;
    info.name = name;
    info.meaning = meaning;
    info.jsonKey = key;
    info.fileUnit = "%";
    return info;
}

constexpr RowInfo Heading() {
    RowInfo info;
    // Row 0 gets no key and no range, so WrittenRangeOfRow(0) throws.
    info.name = kHeading;
    return info;
}

}  // namespace

// An entry's position is its row number: the diameter is 5, the density 12. Moving one shifts the
// rows behind it, and their ranges then apply to other cells. A, B and N must stay adjacent and in
// this order, because CoefficientsStep reads three rows in succession. An entry too many does not
// compile; one too few leaves an empty row at the end.
const std::array<RowInfo, kParamRows> kParamRowInfo = {
    Heading(),
    Param(DELN_TR_NOOP("deln", "Rтепловое"), DELN_TR_NOOP("deln", "тепловое сопротивление датчика"),
          DELN_TR_NOOP("deln", "К/Вт"))
        .InFile("thermalResistance", "K/W"),
    Param(DELN_TR_NOOP("deln", "Tперепад"),
          DELN_TR_NOOP("deln", "перепад температуры от датчика к его стенке"),
          DELN_TR_NOOP("deln", "К"))
        .InFile("tempDrop", "K"),
    Param(DELN_TR_NOOP("deln", "Tпоправка"),
          DELN_TR_NOOP("deln", "поправочный коэффициент температуры газа"))
        .InFile("tempCorrection"),
    Param(DELN_TR_NOOP("deln", "Давление"), DELN_TR_NOOP("deln", "давление газа"),
          DELN_TR_NOOP("deln", "бар"))
        .InFile("pressure", "bar"),
    Param(DELN_TR_NOOP("deln", "Диаметр"), DELN_TR_NOOP("deln", "внутренний диаметр трубопровода"),
          DELN_TR_NOOP("deln", "мм"))
        .InFile("pipeDiameter", "mm")
        .Written(kDiameterRange),
    Param(DELN_TR_NOOP("deln", "Коеф скорости"),
          DELN_TR_NOOP("deln", "коэффициент скорости, множитель к рассчитанной скорости"))
        .InFile("speedCoefficient")
        .Written({0.0, 5.0}),
    Param("A", DELN_TR_NOOP("deln", "коэффициент A градуировочной характеристики"))
        .InFile("coefficientA")
        .Written(kPositive),
    Param("B", DELN_TR_NOOP("deln", "коэффициент B градуировочной характеристики"))
        .InFile("coefficientB")
        .Written(kPositive),
    Param("N", DELN_TR_NOOP("deln", "показатель степени N градуировочной характеристики"))
        .InFile("coefficientN")
        .Written(kPositive),
    // The meter's own limits are not known: whatever the cell converts to is sent.
    Param(DELN_TR_NOOP("deln", "Начало сут"), DELN_TR_NOOP("deln", "смещение начала учётных суток"))
        .InFile("dayStart", "s")
        .Written(kAnyValue),
    // No register fills it, so the file does not hold it.
    Param(DELN_TR_NOOP("deln", "Уров сброса"),
          DELN_TR_NOOP("deln", "уровень сброса; прибор его не передаёт")),
    Param(DELN_TR_NOOP("deln", "Плотность"), DELN_TR_NOOP("deln", "плотность газа"),
          DELN_TR_NOOP("deln", "кг/м³"))
        .InFile("density", "kg/m³")
        .Written(kPositive),
    Param(DELN_TR_NOOP("deln", "Min скорость"), DELN_TR_NOOP("deln", "нижний предел скорости"),
          DELN_TR_NOOP("deln", "м/с"))
        .InFile("lowerSpeedLimit", "m/s")
        .Written({0.0, 10.0}),
};

// Position counts here as well, with methane at 2 and the remainder at 20. No entry carries a
// range.
const std::array<RowInfo, kCompositionRows> kCompositionRowInfo = {
    Heading(),
    Share(DELN_TR_NOOP("deln", "Воздух"), "air"),
    Share(DELN_TR_NOOP("deln", "Метан"), "methane"),
    Share(DELN_TR_NOOP("deln", "Пропан"), "propane"),
    Share(DELN_TR_NOOP("deln", "Этан"), "ethane"),
    Share(DELN_TR_NOOP("deln", "Водород"), "hydrogen"),
    Share(DELN_TR_NOOP("deln", "Угл.газ"), "carbonDioxide", DELN_TR_NOOP("deln", "углекислый газ")),
    Share(DELN_TR_NOOP("deln", "Окись угл."), "carbonMonoxide",
          DELN_TR_NOOP("deln", "оксид углерода")),
    Share(DELN_TR_NOOP("deln", "Азот"), "nitrogen"),
    Share(DELN_TR_NOOP("deln", "Пар воды"), "waterVapour", DELN_TR_NOOP("deln", "водяной пар")),
    Share(DELN_TR_NOOP("deln", "н-Бутана"), "nButane", DELN_TR_NOOP("deln", "н-бутан")),
    Share(DELN_TR_NOOP("deln", "н-Пентана"), "nPentane", DELN_TR_NOOP("deln", "н-пентан")),
    Share(DELN_TR_NOOP("deln", "н-Гексана"), "nHexane", DELN_TR_NOOP("deln", "н-гексан")),
    Share(DELN_TR_NOOP("deln", "н-Гептана"), "nHeptane", DELN_TR_NOOP("deln", "н-гептан")),
    Share(DELN_TR_NOOP("deln", "н-Октана"), "nOctane", DELN_TR_NOOP("deln", "н-октан")),
    Share(DELN_TR_NOOP("deln", "н-Нонана"), "nNonane", DELN_TR_NOOP("deln", "н-нонан")),
    Share(DELN_TR_NOOP("deln", "н-Декана"), "nDecane", DELN_TR_NOOP("deln", "н-декан")),
    Share(DELN_TR_NOOP("deln", "Этилена"), "ethylene", DELN_TR_NOOP("deln", "этилен")),
    Share(DELN_TR_NOOP("deln", "Пропилена"), "propylene", DELN_TR_NOOP("deln", "пропилен")),
    Share(DELN_TR_NOOP("deln", "Бутены"), "butenes"),
    // Computed by the program from the others.
    Share(DELN_TR_NOOP("deln", "Остаток"), "remainder", DELN_TR_NOOP("deln", "прочие компоненты")),
};

std::span<const RowInfo> GridRows(Grid grid) {
    switch (grid) {
        case Grid::Parameters:
            return kParamRowInfo;
        case Grid::Composition:
            return kCompositionRowInfo;
        // There is no default label, so a compiler can warn about a Grid value added without a
        // case.
        case Grid::None:
            break;
    }
    return {};
}

WrittenRange WrittenRangeOfRow(int row) {
    // The bounds are tested before the cast, because a negative row would turn into a huge index.
    // Row 4, the pressure, passes this test but has no range, and reaches the same throw as a row
    // off the table.
    if (row >= 0 && row < kParamRows) {
        if (const auto& written = kParamRowInfo[static_cast<std::size_t>(row)].written) {
            return *written;
        }
    }
    throw std::out_of_range("parameter row " + std::to_string(row) + " is not written");
}

std::pair<std::int64_t, std::int64_t> WholeBounds(const WrittenRange& range) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // The lower end is exclusive, so the first whole number is one past its floor: 0 and 0.5 give
    // 1, -0.5 gives 0. An open end is infinite and must be clamped before the cast below, since
    // converting an infinity to an integer is undefined.
    const double low = std::max(std::floor(range.above) + 1.0, static_cast<double>(kMin));
    const double high = std::min(std::floor(range.atMost), static_cast<double>(kMax));
    return {static_cast<std::int64_t>(low), static_cast<std::int64_t>(high)};
}

std::vector<RangePart> RangeWording(const WrittenRange& range, bool whole,
                                    std::string_view separator) {
    const bool fromBelow = std::isfinite(range.above);
    const bool fromAbove = std::isfinite(range.atMost);
    // The dash form includes both its ends, so the exclusive lower one goes through WholeBounds
    // first: above 0 becomes 1. With one end open it would show the 32-bit limit as if it were the
    // row's own.
    if (whole && fromBelow && fromAbove) {
        const auto [lowest, highest] = WholeBounds(range);
        return {{kWholeRangeText, {WholeToText(lowest), WholeToText(highest)}}};
    }
    // From here the ends stay as the range gives them, unrounded. The lower speed limit, above 0
    // and at most 10, becomes "больше 0" and "не более 10"; kAnyValue with `whole` becomes "целое
    // число" alone.
    std::vector<RangePart> parts;
    if (whole) {
        parts.push_back({DELN_TR_NOOP("deln", "целое число"), {}});
    }
    if (fromBelow) {
        parts.push_back({kAboveText, {RealToText(range.above, separator)}});
    }
    if (fromAbove) {
        parts.push_back({kAtMostText, {RealToText(range.atMost, separator)}});
    }
    return parts;
}

}  // namespace deln
