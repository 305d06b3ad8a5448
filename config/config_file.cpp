#include "config/config_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <variant>

#include "link/errors.h"
#include "link/numtext.h"
#include "link/overloaded.h"
#include "link/registers.h"
#include "link/rows.h"
#include "link/text.h"

namespace deln {

namespace {

// A text in the program's language, its %1, %2, ... filled in. The window installs the
// translator; without one the Russian source comes back.
std::string Text(const char* source, std::initializer_list<std::string_view> args = {}) {
    return FillText(QCoreApplication::translate("deln", source).toStdString(), args);
}

// Sections of the document.
constexpr const char* kFormatKey = "format";
constexpr const char* kVersionKey = "formatVersion";
constexpr const char* kMeterKey = "meter";
enum Section : std::size_t { kWritten, kReadOnly, kShares, kSectionCount };
constexpr std::array<const char*, kSectionCount> kSectionKeys = {"parameters", "readOnly",
                                                                 "composition"};
constexpr const char* kValueKey = "value";
constexpr const char* kUnitKey = "unit";

// One value of the file: a grid row whose description has a key. The section follows from the
// rows' description: a written parameter, a read-only one, or a composition share.
struct ValueKey {
    Grid grid;
    int row;
    const RowInfo* info;

    const char* Key() const { return info->jsonKey; }
    const char* Unit() const { return info->fileUnit; }
};

// In grid row order, parameters first.
const std::vector<ValueKey>& ValueKeys() {
    static const std::vector<ValueKey> keys = [] {
        std::vector<ValueKey> all;
        for (const Grid grid : {Grid::Parameters, Grid::Composition}) {
            const std::span<const RowInfo> rows = GridRows(grid);
            for (std::size_t row = 0; row < rows.size(); ++row) {
                if (rows[row].jsonKey != nullptr) {
                    all.push_back({grid, static_cast<int>(row), &rows[row]});
                }
            }
        }
        return all;
    }();
    return keys;
}

const RegisterInfo& RegisterOf(const ValueKey& k) {
    const RegisterInfo* r = FindByRow(k.grid, k.row);
    if (r == nullptr) {
        throw std::logic_error(std::string("no register fills the row of ") + k.Key());
    }
    return *r;
}

bool IsWritten(const ValueKey& k) {
    return k.info->written.has_value();
}

Section SectionOf(const ValueKey& k) {
    if (k.grid == Grid::Composition) {
        return kShares;
    }
    return IsWritten(k) ? kWritten : kReadOnly;
}

const char* RowName(const ValueKey& k) {
    return k.info->name;
}

// A value of the record or the file: a whole number, or a float (NaN or an infinity where the
// meter holds no number, null in the file).
using Number = std::variant<std::int64_t, float>;

bool IsWhole(const ValueKey& k) {
    return IsWholeKind(RegisterOf(k).kind);
}

Number RecordValue(const DeviceData& d, const ValueKey& k) {
    const RegisterInfo& r = RegisterOf(k);
    return std::visit(
        Overloaded{
            [&](std::uint16_t DeviceData::*m) -> Number { return std::int64_t{d.*m}; },
            [&](std::int32_t DeviceData::*m) -> Number { return std::int64_t{d.*m}; },
            [&](float DeviceData::*m) -> Number { return d.*m; },
            [&](std::array<float, 3> DeviceData::*m) -> Number {
                return (d.*m).at(static_cast<std::size_t>(k.row - r.row));
            },
            [&](ShareField f) -> Number {
                return d.composition.at(static_cast<std::size_t>(f.index));
            },
            [&](const auto&) -> Number {
                throw std::logic_error(std::string("no number behind ") + k.Key());
            },
        },
        r.field);
}

bool SameValue(const Number& a, const Number& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* x = std::get_if<float>(&a)) {
        const float y = std::get<float>(b);
        return *x == y || (!std::isfinite(*x) && !std::isfinite(y));
    }
    return a == b;
}

std::string ValueText(const Number& n, std::string_view separator) {
    if (const auto* whole = std::get_if<std::int64_t>(&n)) {
        return WholeToText(*whole);
    }
    const float real = std::get<float>(n);
    return std::isfinite(real) ? FloatToShortestText(real, separator)
                               : Text(DELN_TR_NOOP("deln", "не число"));
}

// ---- Saving ----

// The float as the double nearest its shortest decimal, which the JSON writer writes with the
// same digits; a float widened exactly would be written with up to 17.
QJsonValue JsonNumber(const Number& n) {
    if (const auto* whole = std::get_if<std::int64_t>(&n)) {
        return static_cast<qint64>(*whole);
    }
    const float real = std::get<float>(n);
    if (!std::isfinite(real)) {
        return QJsonValue(QJsonValue::Null);
    }
    const std::string text = FloatToShortestText(real, ".");
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// ---- Loading ----

// What the write takes for a written row, in the words of the row's help: "1–65535",
// "больше 0, не более 10". A whole value is held to the 32 bits of the cell conversion, which
// the words then name too.
std::string AllowedText(const WrittenRange& r, bool whole, std::string_view separator) {
    WrittenRange worded = r;
    if (whole) {
        const auto [low, high] = WholeBounds(r);
        worded = {static_cast<double>(low) - 1.0, static_cast<double>(high)};
    }
    QStringList parts;
    for (const RangePart& part : RangeWording(worded, whole, separator)) {
        parts << QString::fromStdString(part.Compose([](std::string_view pattern) {
            return QCoreApplication::translate("deln", std::string(pattern).c_str()).toStdString();
        }));
    }
    return parts.join(QStringLiteral(", ")).toStdString();
}

// The float a cell holding the number would give: the number's shortest text through the cell
// conversion, so a value just beyond the largest float still gives it, as a typed one would.
std::optional<float> SinglePrecision(double value) {
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    try {
        return TextToDecimal(std::string_view(buf, written.ptr), ".");
    } catch (const ConversionError&) {
        return std::nullopt;  // beyond the single-precision range, or too small to be told from 0
    }
}

// The line and column (in characters) of a byte offset, both from 1.
std::pair<int, int> LineAndColumn(const QByteArray& bytes, qsizetype offset) {
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
            ++column;
        }
    }
    return {line, column};
}

// Reads and checks a document. Every fault throws ConfigError with the message.
class DocumentReader {
  public:
    DocumentReader(std::string_view fileName, std::string_view separator)
        : file_(fileName), separator_(separator) {}

    QJsonObject Root(const QByteArray& bytes) const {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            const auto [line, column] = LineAndColumn(bytes, error.offset);
            Fail(
                Text(DELN_TR_NOOP(
                         "deln", "Файл %1 не является файлом JSON: ошибка в строке %2, позиции %3"),
                     {file_, std::to_string(line), std::to_string(column)}));
        }
        const QJsonObject root = doc.object();
        const QJsonValue format = root.value(Q(kFormatKey));
        if (!doc.isObject() || !format.isString()) {
            NotConfiguration(Text(DELN_TR_NOOP("deln", "формат не указан")));
        }
        if (format.toString() != Q(kConfigFormat)) {
            NotConfiguration(
                Text(DELN_TR_NOOP("deln", "формат «%1»"), {format.toString().toStdString()}));
        }
        const QJsonValue version = root.value(Q(kVersionKey));
        const double v = version.toDouble(0.0);
        if (!version.isDouble() || v < 1 || v != std::floor(v)) {
            NotConfiguration(Text(DELN_TR_NOOP("deln", "неверная версия формата")));
        }
        if (v > kConfigFormatVersion) {
            Fail(Text(DELN_TR_NOOP("deln",
                                   "Файл %1 записан более новой версией программы: версия формата "
                                   "%2, эта программа читает версию %3"),
                      {file_, WholeToText(static_cast<std::int64_t>(std::min(v, 1e15))),
                       WholeToText(kConfigFormatVersion)}));
        }
        return root;
    }

    // The value of a key, checked for type, unit and range.
    Number Value(const QJsonObject& root, const ValueKey& k) const {
        const std::string section = kSectionKeys[SectionOf(k)];
        const QJsonObject entries = Object(root, section, section);
        const std::string path = section + "." + k.Key();
        const QJsonObject entry = Object(entries, k.Key(), path);

        const std::string unitPath = path + "." + kUnitKey;
        const QJsonValue unit = Present(entry, kUnitKey, unitPath);
        if (!unit.isString() || unit.toString() != Q(k.Unit())) {
            Fail(Text(DELN_TR_NOOP("deln", "В файле %1 значение «%2» должно быть «%3»"),
                      {file_, unitPath, k.Unit()}));
        }

        const std::string valuePath = path + "." + kValueKey;
        const QJsonValue value = Present(entry, kValueKey, valuePath);
        const bool whole = IsWhole(k);
        // A meter's float that is no number is saved as null; only a written value must be one.
        if (value.isNull() && !whole && !IsWritten(k)) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (!value.isDouble()) {
            WrongType(valuePath, whole ? DELN_TR_NOOP("deln", "целым числом")
                                       : DELN_TR_NOOP("deln", "числом"));
        }
        // Only the written parameters are held to a range: the parameter write's.
        const WrittenRange range = k.info->written.value_or(WrittenRange{});
        const double d = value.toDouble();
        if (whole) {
            if (d != std::floor(d)) {
                WrongType(valuePath, DELN_TR_NOOP("deln", "целым числом"));
            }
            const auto [low, high] = WholeBounds(range);
            if (d < static_cast<double>(low) || d > static_cast<double>(high)) {
                OutOfRange(valuePath, range, whole);
            }
            return static_cast<std::int64_t>(d);
        }
        const std::optional<float> f = SinglePrecision(d);
        if (!f) {
            Fail(Text(DELN_TR_NOOP("deln",
                                   "В файле %1 значение «%2» не помещается в число одинарной "
                                   "точности"),
                      {file_, valuePath}));
        }
        // Checked as the write checks it: the single-precision value.
        if (!range.Holds(*f)) {
            OutOfRange(valuePath, range, whole);
        }
        return *f;
    }

  private:
    [[noreturn]] void Fail(const std::string& message) const { throw ConfigError(message); }

    [[noreturn]] void NotConfiguration(const std::string& reason) const {
        Fail(Text(DELN_TR_NOOP("deln", "Файл %1 не является файлом конфигурации прибора: %2"),
                  {file_, reason}));
    }

    [[noreturn]] void OutOfRange(const std::string& path, const WrittenRange& range,
                                 bool whole) const {
        Fail(Text(DELN_TR_NOOP("deln",
                               "В файле %1 значение «%2» вне допустимых пределов: допускается %3"),
                  {file_, path, AllowedText(range, whole, separator_)}));
    }

    // `kind` a marked text: "числом", "целым числом", "объектом".
    [[noreturn]] void WrongType(const std::string& path, const char* kind) const {
        Fail(Text(DELN_TR_NOOP("deln", "В файле %1 значение «%2» должно быть %3"),
                  {file_, path, Text(kind)}));
    }

    QJsonValue Present(const QJsonObject& parent, const std::string& key,
                       const std::string& path) const {
        const QJsonValue value = parent.value(QString::fromStdString(key));
        if (value.isUndefined()) {
            Fail(Text(DELN_TR_NOOP("deln", "В файле %1 нет значения «%2»"), {file_, path}));
        }
        return value;
    }

    QJsonObject Object(const QJsonObject& parent, const std::string& key,
                       const std::string& path) const {
        const QJsonValue value = Present(parent, key, path);
        if (!value.isObject()) {
            WrongType(path, DELN_TR_NOOP("deln", "объектом"));
        }
        return value.toObject();
    }

    std::string file_;
    std::string_view separator_;
};

struct FileValue {
    const ValueKey* key;
    Number file;
};

// Every value of the document, checked, in the order of ValueKeys().
std::vector<FileValue> ReadValues(const QByteArray& document, std::string_view fileName,
                                  std::string_view separator) {
    const DocumentReader reader(fileName, separator);
    const QJsonObject root = reader.Root(document);
    std::vector<FileValue> values;
    values.reserve(ValueKeys().size());
    for (const ValueKey& k : ValueKeys()) {
        values.push_back({&k, reader.Value(root, k)});
    }
    return values;
}

ConfigDifference Difference(const ValueKey& k, const Number& file, const Number& meter,
                            std::string_view separator) {
    return {k.grid, k.row, Text(RowName(k)), ValueText(file, separator),
            ValueText(meter, separator)};
}

}  // namespace

QByteArray SaveConfiguration(const DeviceData& record, const QDateTime& readAt) {
    std::array<QJsonObject, kSectionCount> sections;
    for (const ValueKey& k : ValueKeys()) {
        sections[SectionOf(k)].insert(
            Q(k.Key()), QJsonObject{{Q(kValueKey), JsonNumber(RecordValue(record, k))},
                                    {Q(kUnitKey), Q(k.Unit())}});
    }
    const QDateTime withOffset = readAt.toOffsetFromUtc(readAt.offsetFromUtc());
    const QJsonObject meter{
        {QStringLiteral("serialNumber"), static_cast<int>(record.serialNumber)},
        {QStringLiteral("version"),
         QStringLiteral("%1.%2").arg(record.versionMajor).arg(record.versionMinor)},
        {QStringLiteral("readAt"), withOffset.toString(Qt::ISODate)},
    };
    const QJsonObject root{
        {Q(kFormatKey), Q(kConfigFormat)},
        {Q(kVersionKey), kConfigFormatVersion},
        {Q(kMeterKey), meter},
        {Q(kSectionKeys[kWritten]), sections[kWritten]},
        {Q(kSectionKeys[kReadOnly]), sections[kReadOnly]},
        {Q(kSectionKeys[kShares]), sections[kShares]},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void WriteConfigurationFile(const QString& path, const QByteArray& document) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() ||
        !file.commit()) {
        throw ConfigError(QCoreApplication::translate("deln", "Конфигурация не сохранена в %1: %2")
                              .arg(path, file.errorString())
                              .toStdString());
    }
}

QByteArray ReadConfigurationFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ConfigError(
            QCoreApplication::translate("deln", "Файл %1 не открывается для чтения: %2")
                .arg(path, file.errorString())
                .toStdString());
    }
    return file.readAll();
}

LoadedConfiguration LoadConfiguration(const QByteArray& document, std::string_view fileName,
                                      const DeviceData& record, std::string_view separator) {
    LoadedConfiguration loaded;
    for (const FileValue& v : ReadValues(document, fileName, separator)) {
        if (!IsWritten(*v.key)) {
            continue;
        }
        loaded.cells.push_back({v.key->row, ValueText(v.file, separator)});
        const Number meter = RecordValue(record, *v.key);
        if (!SameValue(v.file, meter)) {
            loaded.changes.push_back(Difference(*v.key, v.file, meter, separator));
        }
    }
    return loaded;
}

std::vector<ConfigDifference> CompareConfiguration(const QByteArray& document,
                                                   std::string_view fileName,
                                                   const DeviceData& record,
                                                   std::string_view separator) {
    std::vector<ConfigDifference> differences;
    for (const FileValue& v : ReadValues(document, fileName, separator)) {
        const Number meter = RecordValue(record, *v.key);
        if (!SameValue(v.file, meter)) {
            differences.push_back(Difference(*v.key, v.file, meter, separator));
        }
    }
    return differences;
}

std::string ChangeSummary(const std::vector<ConfigDifference>& changes) {
    if (changes.empty()) {
        return Text(DELN_TR_NOOP("deln", "Значения в файле совпадают со считанными из прибора"));
    }
    std::string text;
    for (const ConfigDifference& c : changes) {
        if (!text.empty()) {
            text += '\n';
        }
        text += c.name + ": " + c.meterText + " → " + c.fileText;
    }
    return text;
}

}  // namespace deln
