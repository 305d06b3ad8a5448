#include "config/config_document.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "config/config_file.h"
#include "link/errors.h"
#include "link/numtext.h"
#include "link/text.h"

namespace deln::config_file {

namespace {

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

}  // namespace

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

}  // namespace deln::config_file
