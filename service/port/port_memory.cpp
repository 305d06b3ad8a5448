/*
 * Keeps the serial settings of the two ports in a settings file, one section per role, with the
 * enumerations stored as words. The constructor reads both sections once and holds the valid ones
 * in memory; later lookups use those copies and do not go back to the file. Once
 * RememberWhenOpened has connected a port, its inUse signal makes Remember replace the copy and
 * rewrite the section. StartSettings picks what a port begins with. Problems are kept as texts for
 * the caller instead of being thrown.
 */
#include "service/port/port_memory.h"

#include <QCoreApplication>
#include <QSettings>
#include <array>
#include <cstdio>

#include "service/text/texts.h"

namespace deln {

namespace {

const QString kName = QStringLiteral("name");
const QString kBaudRate = QStringLiteral("baudRate");
const QString kDataBits = QStringLiteral("dataBits");
const QString kParity = QStringLiteral("parity");
const QString kStopBits = QStringLiteral("stopBits");
const QString kFlowControl = QStringLiteral("flowControl");

// A setting and the word it is stored as.
template <typename T>
struct Word {
    T value;
    const char* text;
};

// These words are the file format: changing one makes the sections already stored with it
// unreadable, as ValueOf matches nothing else.
constexpr std::array<Word<QSerialPort::DataBits>, 4> kDataBitWords = {{{QSerialPort::Data5, "5"},
                                                                       {QSerialPort::Data6, "6"},
                                                                       {QSerialPort::Data7, "7"},
                                                                       {QSerialPort::Data8, "8"}}};
constexpr std::array<Word<QSerialPort::Parity>, 5> kParityWords = {
    {{QSerialPort::NoParity, "none"},
     {QSerialPort::EvenParity, "even"},
     {QSerialPort::OddParity, "odd"},
     {QSerialPort::SpaceParity, "space"},
     {QSerialPort::MarkParity, "mark"}}};
constexpr std::array<Word<QSerialPort::StopBits>, 3> kStopBitWords = {
    {{QSerialPort::OneStop, "1"},
     {QSerialPort::OneAndHalfStop, "1.5"},
     {QSerialPort::TwoStop, "2"}}};
constexpr std::array<Word<QSerialPort::FlowControl>, 3> kFlowWords = {
    {{QSerialPort::NoFlowControl, "none"},
     {QSerialPort::HardwareControl, "hardware"},
     {QSerialPort::SoftwareControl, "software"}}};

template <typename T, std::size_t N>
QString WordOf(const std::array<Word<T>, N>& words, T value) {
    for (const Word<T>& w : words) {
        if (w.value == value) {
            return QLatin1String(w.text);
        }
    }
    // A value of -1, for example, is stored as "-1", which no table holds, so the next start
    // refuses the section instead of taking a wrong setting.
    return QString::number(static_cast<int>(value));  // read back as nonsense
}

// The match is exact, case included: "even" is found, "Even" is not.
template <typename T, std::size_t N>
std::optional<T> ValueOf(const std::array<Word<T>, N>& words, const QString& text) {
    for (const Word<T>& w : words) {
        if (text == QLatin1String(w.text)) {
            return w.value;
        }
    }
    return std::nullopt;
}

// Refuses an empty name and one with a control character such as a tab or line feed; spaces pass.
bool IsUsableName(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString PortGroup(PortRole role) {
    return role == PortRole::Device ? QStringLiteral("device") : QStringLiteral("reference");
}

StoredPort StoredPortValues(const PortSettings& s) {
    return {{kName, s.name},
            {kBaudRate, QString::number(s.baudRate)},
            {kDataBits, WordOf(kDataBitWords, s.dataBits)},
            {kParity, WordOf(kParityWords, s.parity)},
            {kStopBits, WordOf(kStopBitWords, s.stopBits)},
            {kFlowControl, WordOf(kFlowWords, s.flowControl)}};
}

// All or nothing: one bad key refuses the whole section, so settings are never half stored and
// half default. `problem` is written only on failure. A key that is present but wrong is shown
// with its text, as in parity = «odd2»; a missing key is only named, which is why `held` is
// optional.
std::optional<PortSettings> ParseStoredPort(
    const std::function<std::optional<QString>(const QString& key)>& value, QString& problem) {
    PortSettings s;
    // Each key in turn; the first that fails is named with what it holds.
    QString failed;
    std::optional<QString> held;
    const auto take = [&](const QString& key, auto parse) {
        // After the first failure the remaining keys are not even looked up, so the problem names
        // one key.
        if (!failed.isEmpty()) {
            return;
        }
        const std::optional<QString> text = value(key);
        if (!text || !parse(*text)) {
            failed = key;
            held = text;
        }
    };
    take(kName, [&](const QString& t) {
        s.name = t;
        return IsUsableName(t);
    });
    take(kBaudRate, [&](const QString& t) {
        bool ok = false;
        // toInt refuses trailing text, so "9600x" fails, and the check below turns away "0" and
        // "-9600".
        s.baudRate = t.toInt(&ok);
        return ok && s.baudRate > 0;
    });
    // Makes a parser for one table and one field. It holds both by reference, which is fine
    // because it is used up within this call, while `s` and the tables still exist.
    const auto word = [](const auto& words, auto& field) {
        return [&words, &field](const QString& t) {
            const auto v = ValueOf(words, t);
            if (v) {
                field = *v;
            }
            return v.has_value();
        };
    };
    take(kDataBits, word(kDataBitWords, s.dataBits));
    take(kParity, word(kParityWords, s.parity));
    take(kStopBits, word(kStopBitWords, s.stopBits));
    take(kFlowControl, word(kFlowWords, s.flowControl));
    if (!failed.isEmpty()) {
        problem = held ? QStringLiteral("%1 = «%2»").arg(failed, *held)
                       : Tr(DELN_TR_NOOP("deln", "нет %1")).arg(failed);
        return std::nullopt;
    }
    return s;
}

// `settings` must not be null. If the file cannot be read, the constructor leaves early and both
// roles stay empty; a bad section costs only its own role, so a refused device port still leaves
// the reference port remembered.
PortMemory::PortMemory(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {
    // Qt parses the lines of a section only when they are asked for: asking for every key
    // makes status() tell about the whole file.
    (void)settings_->allKeys();
    switch (settings_->status()) {
        case QSettings::NoError:
            break;
        case QSettings::AccessError:
            problem_ = Tr(DELN_TR_NOOP("deln",
                                       "файл настроек %1 не прочитан (нет доступа), запомненные "
                                       "порты не используются"))
                           .arg(FileName());
            return;
        case QSettings::FormatError:
            problem_ = Tr(DELN_TR_NOOP("deln",
                                       "файл настроек %1 не прочитан (ошибка формата), "
                                       "запомненные порты не используются"))
                           .arg(FileName());
            return;
    }
    QStringList refused;
    for (const PortRole role : {PortRole::Device, PortRole::Reference}) {
        settings_->beginGroup(PortGroup(role));
        // A section without keys means nothing was remembered yet, which is not a problem to
        // report.
        const bool present = !settings_->childKeys().isEmpty();
        QString why;
        std::optional<PortSettings> entry;
        if (present) {
            entry = ParseStoredPort(
                [this](const QString& key) -> std::optional<QString> {
                    const QVariant v = settings_->value(key);
                    // A list ("a,b") or a typed value is not a text this program wrote.
                    if (!v.isValid() || v.typeId() != QMetaType::QString) {
                        // A key that exists with another type is passed on as an empty text, which
                        // every parser refuses. It is then reported as a wrong value and not as a
                        // missing key.
                        return settings_->contains(key) ? std::optional<QString>(QString())
                                                        : std::nullopt;
                    }
                    return v.toString();
                },
                why);
        }
        // Must close before the next role opens, or the second group would be looked up as
        // device/reference.
        settings_->endGroup();
        if (present && !entry) {
            refused << QStringLiteral("%1/%2").arg(PortGroup(role), why);
        }
        (role == PortRole::Device ? device_ : reference_) = entry;
    }
    if (!refused.isEmpty()) {
        problem_ =
            Tr(DELN_TR_NOOP("deln", "запомненный порт в файле настроек %1 не используется: %2"))
                .arg(FileName(), refused.join(QStringLiteral("; ")));
    }
}

PortMemory::~PortMemory() = default;

// The organization name is part of the file's path, so the application has to set it before this
// call.
std::unique_ptr<QSettings> PortMemory::UserSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QStringLiteral("deln-setup"));
}

QString PortMemory::FileName() const {
    return settings_->fileName();
}

std::optional<PortSettings> PortMemory::Remembered(PortRole role) const {
    return role == PortRole::Device ? device_ : reference_;
}

// The copy in memory is replaced first, so the new settings hold for this run even when the file
// cannot be written.
void PortMemory::Remember(PortRole role, const PortSettings& settings) {
    (role == PortRole::Device ? device_ : reference_) = settings;
    settings_->beginGroup(PortGroup(role));
    // An empty key removes everything in the current group, so this must stay between beginGroup
    // and endGroup: outside a group it would clear the other role's section too.
    settings_->remove(QString());  // keys of an older layout go too
    for (const auto& [key, text] : StoredPortValues(settings)) {
        settings_->setValue(key, text);
    }
    settings_->endGroup();
    // Writes now, so that the status checked next tells about this write.
    settings_->sync();
    if (settings_->status() == QSettings::AccessError && writeProblem_.isEmpty()) {
        writeProblem_ =
            Tr(DELN_TR_NOOP("deln", "файл настроек %1 не записан (нет доступа)")).arg(FileName());
    }
}

// A given name wins over the memory, and then the role's defaults apply, not the remembered speed
// or parity, even if the remembered port has the same name. Without a name the remembered settings
// are taken whole; failing those, the defaults go with the first serial port. `memory` may be
// null.
PortSettings StartSettings(PortRole role, const std::optional<QString>& given,
                           const PortMemory* memory) {
    const auto defaults = role == PortRole::Device ? &DevicePortSettings : &ReferencePortSettings;
    if (given) {
        return defaults(*given);
    }
    if (memory != nullptr) {
        if (std::optional<PortSettings> remembered = memory->Remembered(role)) {
            return *remembered;
        }
    }
    return defaults(FirstSerialPortName());
}

// The settings are read at each signal, not when connecting. The connection ends with the port,
// but `memory` is held by reference and must outlive it. Since Remember keeps the first write
// problem and does not clear it, comparing before and after prints it once, even when both ports
// share one memory.
void RememberWhenOpened(SerialPort& port, PortRole role, PortMemory& memory) {
    QObject::connect(&port, &SerialPort::inUse, &port, [&port, role, &memory] {
        const bool saidBefore = !memory.WriteProblem().isEmpty();
        memory.Remember(role, port.settings());
        if (!saidBefore && !memory.WriteProblem().isEmpty()) {
            std::fprintf(stderr, "deln-setup: %s\n", memory.WriteProblem().toUtf8().constData());
        }
    });
}

}  // namespace deln
