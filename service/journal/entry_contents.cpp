/*
 * Turns session state into the key and value lists the journal stores: readings, write intents and
 * outcomes, configuration files, bus scans and calibrations. A register is mapped to its grid
 * rows, which supply the value before, the names and the origin in row order, while the value sent
 * is decoded from the request itself. Nothing is kept between calls and the line is not changed.
 * An intent has to be built while its edits are still on the line, since the origin is read from
 * them.
 */
#include "service/journal/entry_contents.h"

#include <QCryptographicHash>
#include <QStringList>

#include "calib/assessment.h"
#include "calib/table.h"
#include "link/decode.h"
#include "link/frame.h"
#include "link/numtext.h"
#include "link/register_table.h"
#include "link/registers.h"
#include "link/rows.h"

namespace deln {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// The rows of the grid `reg` fills; none for a register off the grids.
std::vector<GridRow> RowsOf(std::uint8_t reg) {
    std::vector<GridRow> rows;
    // A register fills consecutive rows of one grid: a first row of 5 and two rows give rows 5 and
    // 6. The row is used as an index later without a range check, so it has to come from this
    // table.
    if (const RegisterInfo* info = FindRegister(reg)) {
        for (int i = 0; i < info->Rows(); ++i) {
            rows.push_back({info->grid, info->row + i});
        }
    }
    return rows;
}

const char* RowName(GridRow at) {
    return GridRows(at.grid)[static_cast<std::size_t>(at.row)].name;
}

QString Joined(const std::vector<QString>& parts) {
    return QStringList(parts.begin(), parts.end()).join(QStringLiteral("; "));
}

const char* OriginText(const PendingEdit* edit) {
    if (edit == nullptr) {
        return DELN_TR_NOOP("deln", "без изменений");
    }
    switch (edit->origin) {
        case EditOrigin::Typed:
            return DELN_TR_NOOP("deln", "введено");
        case EditOrigin::Loaded:
            return DELN_TR_NOOP("deln", "из файла");
        case EditOrigin::Applied:
            return DELN_TR_NOOP("deln", "из калибровки");
    }
    return "";
}

// What the rows of `reg` held, as the meter reported them; nothing when none was reported.
std::optional<QString> HeldBefore(const MeterLine& line, bool read, std::uint8_t reg) {
    // Tested before `read`: an empty string says there is nothing to hold, whichever meter's
    // values are on the line, while nullopt says the value is not known.
    if (RowsOf(reg).empty()) {
        return QString();  // a register that holds no value (the closing write)
    }
    if (!read) {
        return std::nullopt;
    }
    std::vector<QString> parts;
    bool any = false;
    for (const GridRow& at : RowsOf(reg)) {
        const std::optional<std::string> held = line.HeldValue(at);
        // One reported row is enough to keep the text, with the placeholder standing in for the
        // rest: "1,5" and an unreported row give "1,5; не считано". With no row reported the
        // result is nullopt, not a list of placeholders.
        any = any || held.has_value();
        parts.push_back(held ? Q(*held) : Q(kNotReadValue));
    }
    return any ? std::optional<QString>(Joined(parts)) : std::nullopt;
}

QString RowNames(std::uint8_t reg) {
    // The closing write fills no row, so the loop below would leave its name empty.
    if (reg == reg::kCloseWrite) {
        return Q(DELN_TR_NOOP("deln", "завершение записи"));
    }
    std::vector<QString> names;
    for (const GridRow& at : RowsOf(reg)) {
        names.push_back(Q(RowName(at)));
    }
    return Joined(names);
}

// Where the edits of `reg`'s rows came from; the first row with an edit speaks for the register.
QString Origin(const MeterLine& line, std::uint8_t reg) {
    for (const GridRow& at : RowsOf(reg)) {
        if (const PendingEdit* edit = line.EditAt(at)) {
            return Q(OriginText(edit));
        }
    }
    return Q(OriginText(nullptr));
}

QString MeterClock(const MeterLine& line, bool read = true) {
    // `read` is needed because the record may hold another meter's clock; the answered test keeps
    // unreported bytes from being shown as a time.
    return read && line.Answered(reg::kClock) ? ClockText(line.Record().clock) : Q(kNotReadValue);
}

}  // namespace

// Bytes 0 to 5 are seconds, minutes, hours, day, month counted from 0, and year, shown by its last
// two digits: 5, 30, 14, 9, 0, 124 gives "09.01.24 14:30:05".
QString ClockText(const ClockBytes& clock) {
    const auto two = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(two(clock[3]), two(clock[4] + 1), two(clock[5] % 100), two(clock[2]), two(clock[1]),
             two(clock[0]));
}

Content ReadContent(const MeterLine& line) {
    Content content;
    for (const Grid grid : {Grid::Parameters, Grid::Composition}) {
        const auto rows = GridRows(grid);
        for (std::size_t row = 1; row < rows.size(); ++row) {
            const std::optional<std::string> held = line.HeldValue({grid, static_cast<int>(row)});
            content.emplace_back(Q(rows[row].name), held ? Q(*held) : Q(kNotReadValue));
        }
    }
    content.emplace_back(Q(kClockKey), MeterClock(line));
    return content;
}

std::vector<std::string> SentTexts(const WriteRequest& request, std::string_view separator) {
    // The size is checked before the copy, which has no bound of its own. A clock request of
    // another length goes to the decoder below.
    if (request.reg == reg::kClock && request.payload.size() == 7) {
        ClockBytes clock{};
        std::copy(request.payload.begin(), request.payload.end(), clock.begin());
        return {ClockText(clock).toStdString()};
    }
    // The request read back as the meter's echo of it: the decoder's texts are the grid's.
    const std::vector<std::uint8_t> frame =
        BuildFrame(1, Command::Write, request.reg, request.payload);
    // The decoder gets the frame without its ends: two bytes and the start marker's length are cut
    // at the front, the stop marker's length at the back.
    const std::size_t from = 2 + kStartMarker.size();
    const std::size_t to = frame.size() - kStopMarker.size();
    // A throwaway record goes to the decoder, so values that were merely sent do not pass for ones
    // the meter reported.
    DeviceData scratch{};
    const DecodeResult decoded = DecodeReply(std::span(frame).subspan(from, to - from),
                                             PortRole::Device, scratch, separator);
    std::vector<std::string> texts;
    for (const ShowText& shown : decoded.show) {
        texts.push_back(shown.text);
    }
    return texts;
}

Content IntentContent(const MeterLine& line, bool read, const WriteRequest& request,
                      std::string_view separator) {
    std::vector<QString> sent;
    // The text is decoded from the request's bytes and not copied from the cell, so it shows the
    // value after conversion.
    for (const std::string& text : SentTexts(request, separator)) {
        sent.push_back(Q(text));
    }
    Content content = WriteIntentContent(QString::number(request.reg),
                                         HeldBefore(line, read, request.reg), Joined(sent));
    content.emplace_back(QStringLiteral("parameter"), RowNames(request.reg));
    content.emplace_back(QStringLiteral("origin"), Origin(line, request.reg));
    return content;
}

// A refused step has no request to decode, so the texts come from the line's cells as they stand.
// Keys and their order match IntentContent.
Content RefusedContent(const MeterLine& line, bool read, std::uint8_t reg) {
    std::vector<QString> typed;
    for (const GridRow& at : RowsOf(reg)) {
        typed.push_back(Q(line.ValueText(at)));
    }
    Content content =
        WriteIntentContent(QString::number(reg), HeldBefore(line, read, reg), Joined(typed));
    content.emplace_back(QStringLiteral("parameter"), RowNames(reg));
    content.emplace_back(QStringLiteral("origin"), Origin(line, reg));
    return content;
}

Content ClockContent(const MeterLine& line, bool read, const WriteRequest& request) {
    // A seven-byte clock request is formatted before the separator is used, so the comma has no
    // effect on it. The list may be empty for another request, hence the test before front().
    const std::vector<std::string> sent = SentTexts(request, ",");
    return {{QStringLiteral("meter-time"), MeterClock(line, read)},
            {QStringLiteral("pc-time"), sent.empty() ? QString() : Q(sent.front())}};
}

Content StepOutcomeContent(qint64 intent, const WriteStep& step) {
    const auto joined = [](const std::vector<std::string>& texts) {
        std::vector<QString> parts;
        for (const std::string& text : texts) {
            parts.push_back(Q(text));
        }
        return Joined(parts);
    };
    switch (step.how) {
        case WriteStep::How::Answered: {
            const QString after = joined(step.answered);
            // The lists are compared as text, in order and length: "1,5" sent and "1,4" echoed
            // gives the differing outcome, which carries both.
            const QString outcome = step.answered == step.sent
                                        ? OutcomeAnswered()
                                        : OutcomeDiffers(after, joined(step.sent));
            return AnsweredOutcomeContent(intent, outcome, after);
        }
        case WriteStep::How::LinkFailed:
            return WriteOutcomeContent(intent, OutcomeLinkFailed());
        case WriteStep::How::NoAnswer:
        // A step still awaiting its echo is recorded like one that got none.
        case WriteStep::How::Awaiting:
            break;
    }
    return WriteOutcomeContent(intent, OutcomeNoAnswer());
}

// The digest is taken from the bytes handed in and not read again from `path`, so it describes
// those bytes even if the file changes afterwards. It is 64 hexadecimal digits, for empty input
// too.
Content ConfigFileContent(const char* action, const QString& path, const QByteArray& bytes) {
    return {
        {QStringLiteral("action"), Q(action)},
        {QStringLiteral("file"), path},
        {QStringLiteral("sha256"),
         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}};
}

Content ScanContent(const BusScan& scan) {
    std::vector<QString> found;
    for (const FoundMeter& meter : scan.Found()) {
        // Number 3 with serial 1201 and version text 1.4 becomes "3 (1201, 1.4)". With no meter
        // found the joined text is empty.
        found.push_back(QStringLiteral("%1 (%2, %3)")
                            .arg(meter.number)
                            .arg(meter.serial)
                            .arg(Q(meter.VersionText())));
    }
    Content content{{QStringLiteral("from"), QString::number(scan.First())},
                    {QStringLiteral("to"), QString::number(scan.Last())},
                    {QStringLiteral("found"), Joined(found)}};
    // Tests that a number is present, not that it is nonzero, so a stop at 0 would still be
    // written.
    if (const std::optional<int> at = scan.EndedAt()) {
        content.emplace_back(QStringLiteral("stopped-at"), QString::number(*at));
    }
    return content;
}

Content CalibrationContent(const CalibrationSession& calibration, std::string_view separator,
                           bool applied) {
    // Taken once, so the limit, the verdict and the coefficient below belong to the same
    // assessment.
    const CalibrationAssessment assessment = calibration.Assessment();
    const auto yes = [](bool value) {
        return Q(value ? DELN_TR_NOOP("deln", "да") : DELN_TR_NOOP("deln", "нет"));
    };
    Content content;
    content.emplace_back(Q(DELN_TR_NOOP("deln", "Прогон")),
                         Q(calibration.AsLeft() ? DELN_TR_NOOP("deln", "после регулировки")
                                                : DELN_TR_NOOP("deln", "до регулировки")));
    content.emplace_back(Q(std::string(report_text::kRule)),
                         Q(std::string(RuleText(calibration.Conditions().rule))));
    content.emplace_back(Q(DELN_TR_NOOP("deln", "Допускаемая погрешность, %")),
                         assessment.limit ? Q(FloatToShortestText(*assessment.limit, separator))
                                          : Q(DELN_TR_NOOP("deln", "не задана")));
    for (const PointRow& row : calibration.Rows(separator)) {
        const CalibrationRow& shown = row.shown;
        // The values are the row's display texts, not computed again. All five go in with one arg
        // call, so a percent sign inside a value is not taken for a placeholder; the bare ones in
        // the pattern have no digit after them and stay.
        content.emplace_back(
            Q(DELN_TR_NOOP("deln", "Точка %1")).arg(Q(shown[cal_column::kPoint])),
            Q(DELN_TR_NOOP("deln", "эталон %1; прибор %2; отклонение %3 %; U %4 %; %5"))
                .arg(Q(shown[cal_column::kRefSpeed]), Q(shown[cal_column::kDevSpeed]),
                     Q(shown[cal_column::kDeviation]), Q(shown[cal_column::kUncertainty]),
                     Q(shown[cal_column::kVerdict])));
    }
    content.emplace_back(Q(DELN_TR_NOOP("deln", "Вывод")),
                         Q(std::string(DeviceVerdictText(assessment.verdict))));
    content.emplace_back(Q(DELN_TR_NOOP("deln", "Предлагаемый коэффициент")),
                         assessment.suggestedCoefficient
                             ? Q(FloatToShortestText(*assessment.suggestedCoefficient, separator))
                             : Q(DELN_TR_NOOP("deln", "нет")));
    content.emplace_back(Q(DELN_TR_NOOP("deln", "Применён")), yes(applied));
    return content;
}

// A field stays unset until its register has answered, since the record alone cannot tell a
// reported zero from a missing one. Major 2 and minor 7 give "2.7".
MeterIdentity IdentityOf(const MeterLine& line) {
    MeterIdentity identity;
    const DeviceData& record = line.Record();
    if (line.Answered(reg::kSerialNumber)) {
        identity.serialNumber = QString::number(record.serialNumber);
    }
    if (line.Answered(reg::kVersion)) {
        identity.version =
            QStringLiteral("%1.%2").arg(record.versionMajor).arg(record.versionMinor);
    }
    return identity;
}

}  // namespace deln
