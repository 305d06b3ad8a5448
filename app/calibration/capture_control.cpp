/*
 * Keeps a session's capture conditions in the settings file and drives a running capture once a
 * second. Remember reads the stored conditions, takes ownership of the settings and hands the
 * conditions to the session; from then on each conditionsChanged signal writes them back. Start
 * begins the capture and the timer, and every tick first lets the session judge its state, then
 * asks for fresh points if it is still capturing. The timer stops when captureChanged finds the
 * session no longer capturing.
 */
#include "app/calibration/capture_control.h"

#include <QSettings>
#include <QStringList>
#include <QTimer>

#include "link/errors.h"
#include "service/session/calibration_session.h"

namespace deln {

namespace {

const QString kGroup = QStringLiteral("calibration");
const QString kGuardBand = QStringLiteral("guard-band");
const QString kSimple = QStringLiteral("simple");

// QString::number always writes '.', whatever the locale, which matches the "." given to the
// parsers on reading. Fifteen significant digits keep a typed decimal as it was: 0.1 is stored as
// 0.1, where 17 digits would give 0.10000000000000001.
QString NumberText(double value) {
    return QString::number(value, 'g', 15);
}

}  // namespace

CaptureConditions StoredConditions(QSettings& settings, QString& problem) {
    CaptureConditions c;
    QStringList refused;
    settings.beginGroup(kGroup);
    // Each key through the field's own check, with the file's '.' as separator.
    const auto take = [&settings, &refused](const QString& key, const auto& parse) {
        // An absent key is not an error, so it leaves the default without being named in the
        // problem text.
        if (!settings.contains(key)) {
            return;
        }
        try {
            // The assignment inside the callback happens only after its parser returns, so a
            // ConversionError leaves that field at its default and the remaining keys are still
            // read.
            parse(settings.value(key).toString().toStdString());
        } catch (const ConversionError&) {
            refused << QStringLiteral("%1/%2").arg(kGroup, key);
        }
    };
    take(QStringLiteral("settlingTime"),
         [&c](const std::string& t) { c.settlingTime = ParseSettlingTime(t, "."); });
    take(QStringLiteral("settlingTolerance"),
         [&c](const std::string& t) { c.settlingTolerance = ParseSettlingTolerance(t, "."); });
    take(QStringLiteral("readings"), [&c](const std::string& t) { c.readings = ParseReadings(t); });
    take(QStringLiteral("referenceError"),
         [&c](const std::string& t) { c.referenceError = ParseReferenceError(t, "."); });
    take(QStringLiteral("rule"), [&c](const std::string& t) {
        const QString rule = QString::fromStdString(t);
        // The match is exact, so a different case or a stray space is refused. Throwing the
        // parsers' own exception type lets the same catch report the rule.
        if (rule != kSimple && rule != kGuardBand) {
            throw ConversionError(std::string("no such rule"));
        }
        c.rule = rule == kGuardBand ? DecisionRule::kGuardBand : DecisionRule::kSimpleAcceptance;
    });
    settings.endGroup();
    problem = refused.isEmpty()
                  ? QString()
                  : QStringLiteral("%1: %2").arg(settings.fileName(), refused.join(u", "));
    return c;
}

void StoreConditions(QSettings& settings, const CaptureConditions& c) {
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("settlingTime"), NumberText(c.settlingTime));
    settings.setValue(QStringLiteral("settlingTolerance"), NumberText(c.settlingTolerance));
    settings.setValue(QStringLiteral("readings"), QString::number(c.readings));
    // The reference error is optional and must not be dereferenced when unset; its key is still
    // written, replacing a number stored earlier.
    settings.setValue(QStringLiteral("referenceError"),
                      c.referenceError ? NumberText(*c.referenceError) : QString());
    settings.setValue(QStringLiteral("rule"),
                      c.rule == DecisionRule::kGuardBand ? kGuardBand : kSimple);
    settings.endGroup();
    // Writes to the file now instead of leaving it to a later event loop pass or the destructor.
    settings.sync();
}

CaptureControl::CaptureControl(CalibrationSession& calibration, QObject* parent)
    : QObject(parent), tick(new QTimer(this)), calibration_(calibration) {
    tick->setObjectName(QStringLiteral("CaptureTick"));
    tick->setInterval(1000);  // the poll's rate
    connect(tick, &QTimer::timeout, this, [this] {
        calibration_.CaptureTick();
        // Asked after CaptureTick, which may have ended the capture; no request goes out then. An
        // empty std::function would throw when called, hence the second test.
        if (calibration_.Capturing() && request_) {
            request_();
        }
    });
    connect(&calibration_, &CalibrationSession::captureChanged, this, [this] {
        if (!calibration_.Capturing()) {
            tick->stop();
        }
    });
    connect(&calibration_, &CalibrationSession::conditionsChanged, this, [this] {
        // Null until Remember has run; changes before that are not stored.
        if (settings_) {
            StoreConditions(*settings_, calibration_.Conditions());
        }
    });
}

CaptureControl::~CaptureControl() = default;

QString CaptureControl::Remember(std::unique_ptr<QSettings> settings) {
    QString problem;
    const CaptureConditions conditions = StoredConditions(*settings, problem);
    // Ownership moves before SetConditions, so a conditionsChanged raised by that call already
    // finds the settings to write to. The pointer passed in must not be null, since it is
    // dereferenced above.
    settings_ = std::move(settings);
    // Stored as read: the file then holds no entry this program would refuse.
    calibration_.SetConditions(conditions);
    return problem;
}

bool CaptureControl::Start() {
    if (!calibration_.BeginCapture()) {
        return false;
    }
    // Beginning may leave nothing to wait for; the timer then stays off, and the result is still
    // true. Otherwise the first request goes out at once, as the timer's first tick comes a second
    // later.
    if (calibration_.Capturing()) {
        if (request_) {
            request_();
        }
        tick->start();
    }
    return true;
}

}  // namespace deln
