/*
 * Composes a grid row's tooltip from its entry in a row table, with the texts run through Tr. A
 * parameter's help joins meaning, unit and written range, skipping an empty unit or an absent
 * range; a gas component's help names the share and the common limit on the sum. The row indexes
 * its table unchecked, so it must be a valid one.
 */
#include "app/widgets/row_help.h"

#include <QStringList>

#include "app/widgets/form_builders.h"
#include "calib/analysis.h"
#include "link/numtext.h"
#include "link/register_table.h"
#include "link/rows.h"
#include "service/text/texts.h"

namespace deln {

using form::Q;

namespace {

// The range's parts in the window's language: "1–65535"; "больше 0", "не более 10".
QStringList RangeText(const WrittenRange& range, bool whole) {
    QStringList parts;
    for (const RangePart& part : RangeWording(range, whole, form::DecimalSeparator())) {
        parts << Tr(part);
    }
    return parts;
}

}  // namespace

QString ParameterHelp(int row) {
    const RowInfo& info = kParamRowInfo[static_cast<std::size_t>(row)];
    QStringList parts{Tr(info.meaning)};
    if (*info.unit != '\0') {
        parts << Tr(info.unit);
    }
    if (info.written) {
        parts << RangeText(*info.written, IsWholeKind(FindByRow(Grid::Parameters, row)->kind));
    }
    return QStringLiteral("%1 — %2").arg(Tr(info.name), parts.join(QStringLiteral(", ")));
}

QString CompositionHelp(int row) {
    const RowInfo& info = kCompositionRowInfo[static_cast<std::size_t>(row)];
    QString name = Tr(info.name);
    if (*info.meaning != '\0') {
        name += QStringLiteral(" (%1)").arg(Tr(info.meaning));
    }
    // The two-argument arg() fills both places in one pass, so a percent sign inside the name
    // cannot be taken for a placeholder.
    return Tr(DELN_TR_NOOP("deln",
                           "%1 — доля в составе газа, % по объёму, сумма всех долей не более %2"))
        .arg(name, Q(RealToText(kCompositionSum, form::DecimalSeparator())));
}

}  // namespace deln
