/*
 * Turns a device record into a JSON document, and sets such a document against a record as grid
 * texts and differences. Saving walks ValueKeys() and puts each value into its section; loading
 * and comparing both take the values ReadValues gives for the document and hold each against
 * RecordValue for the same key, with SameValue as the one rule of equality. Loading keeps the
 * written rows alone, while comparing reports on every value. The functions keep no state and take
 * the record as const, and reading or writing the disk is apart from handling the document, which
 * travels between them as bytes.
 */
#include "config/config_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <variant>

#include "config/config_document.h"
#include "config/config_values.h"
#include "link/numtext.h"
#include "link/text.h"

namespace deln {

using namespace config_file;

namespace {

// The float as the double nearest its shortest decimal, which the JSON writer writes with the
// same digits; a float widened exactly would be written with up to 17.
QJsonValue JsonNumber(const Number& n) {
    if (const auto* whole = std::get_if<std::int64_t>(&n)) {
        return static_cast<qint64>(*whole);
    }
    const float real = std::get<float>(n);
    // JSON has no NaN or infinity, so each of them becomes null and which one it was is lost.
    if (!std::isfinite(real)) {
        return QJsonValue(QJsonValue::Null);
    }
    // For 0.1f the text is "0.1", which parses to the double 0.1 and is written as 0.1; the plain
    // cast would give 0.10000000149011612. The point is fixed here because from_chars accepts no
    // other separator.
    const std::string text = FloatToShortestText(real, ".");
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

ConfigDifference Difference(const ValueKey& k, const Number& file, const Number& meter,
                            std::string_view separator) {
    // Filled by position: the file's text comes before the meter's, and both are strings, so a
    // swap would compile unnoticed.
    return {k.grid, k.row, Text(RowName(k)), ValueText(file, separator),
            ValueText(meter, separator)};
}

}  // namespace

QByteArray SaveConfiguration(const DeviceData& record, const QDateTime& readAt) {
    std::array<QJsonObject, kSectionCount> sections;
    for (const ValueKey& k : ValueKeys()) {
        // Inserting under a key already present replaces its value, so two rows of one section
        // must not share a key.
        sections[SectionOf(k)].insert(
            Q(k.Key()), QJsonObject{{Q(kValueKey), JsonNumber(RecordValue(record, k))},
                                    {Q(kUnitKey), Q(k.Unit())}});
    }
    // The same instant with its offset made explicit: Qt::ISODate writes a plain local time
    // without one.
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
    // The order matters: commit() is reached after a complete write only, and it is what replaces
    // the file at the path. On an earlier failure the QSaveFile is destroyed uncommitted and an
    // existing file stays as it was.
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
        // Values that are not written have been checked by now, so a fault in one still refuses
        // the file; they just give no cell.
        if (!IsWritten(*v.key)) {
            continue;
        }
        // Added whether or not the value differs, so the cells cover the written rows even when
        // there are no changes.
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
