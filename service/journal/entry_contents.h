#pragma once

// What each entry the window writes says, built from the session: the values of a read as
// found, a write request with the value it replaces and where its value came from, the clock
// before and as set. The keys and fixed values are stored in Russian, as docs/journal.md lists
// them; the journal window translates them when it shows them.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal.h"
#include "link/bus_scan.h"
#include "link/clock.h"
#include "params/param_write.h"
#include "service/session/calibration_session.h"
#include "service/session/meter_line.h"
#include "service/session/write_step.h"

namespace deln {

// A value the meter has not reported.
inline constexpr const char* kNotReadValue = DELN_TR_NOOP("deln", "не считано");
inline constexpr const char* kClockKey = DELN_TR_NOOP("deln", "Часы прибора");

// "дд.мм.гг чч:мм:сс".
QString ClockText(const ClockBytes& clock);

// Every value of the meter's two grids as it reported them (kNotReadValue where it has not),
// then its clock.
Content ReadContent(const MeterLine& line);

// The grid texts a write request carries, as the meter would show them back (one per row the
// register fills); the clock's time as ClockText.
std::vector<std::string> SentTexts(const WriteRequest& request, std::string_view separator);

// The intent of writing `request`: register, value before, value sent, the rows' names and
// where the value came from. `read` is false when the values on `line` are another meter's
// (another number is addressed now): the value before is then not known.
Content IntentContent(const MeterLine& line, bool read, const WriteRequest& request,
                      std::string_view separator);
// A step the check refused: the texts it would have sent, as the grid held them.
Content RefusedContent(const MeterLine& line, bool read, std::uint8_t reg);
// The clock set: the meter's time as last read and the time sent.
Content ClockContent(const MeterLine& line, bool read, const WriteRequest& request);

// The outcome of a write step: the meter's echo with the value it carried (and, where it is not
// the value sent, both), no echo, or a failed line.
Content StepOutcomeContent(qint64 intent, const WriteStep& step);

// A configuration file saved, loaded or compared (`action`, marked): its full path and the
// SHA-256 of its bytes.
Content ConfigFileContent(const char* action, const QString& path, const QByteArray& bytes);
inline constexpr const char* kConfigSaved = DELN_TR_NOOP("deln", "сохранение");
inline constexpr const char* kConfigLoaded = DELN_TR_NOOP("deln", "загрузка");
inline constexpr const char* kConfigCompared = DELN_TR_NOOP("deln", "сравнение");

// A bus scan that has ended: the numbers asked, the meters that answered, and where it stopped
// when it did not reach its end.
Content ScanContent(const BusScan& scan);

// A calibration as the view shows it: the permitted error, each point with its verdict, the
// device's verdict and the suggested coefficient, and whether that was applied to the cell.
Content CalibrationContent(const CalibrationSession& calibration, std::string_view separator,
                           bool applied);

// The serial number and version the meter on `line` has reported since its last read-all pass.
struct MeterIdentity {
    std::optional<QString> serialNumber;
    std::optional<QString> version;
};
MeterIdentity IdentityOf(const MeterLine& line);

}  // namespace deln
