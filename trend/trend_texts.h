#pragma once

// Texts of the trend's recording, in one place.

#include <array>

#include "link/text.h"

namespace deln {

// The series a trend can draw and record, as the recording's header names them, unit included.
// The meter's register 52, then its register 10, then the reference meter's register 52.
inline constexpr std::array<const char*, 11> kTrendSeriesTitles = {
    DELN_TR_NOOP("deln", "Скорость, м/с"),
    DELN_TR_NOOP("deln", "Перегрев, °C"),
    DELN_TR_NOOP("deln", "Температура газа, °C"),
    DELN_TR_NOOP("deln", "Температура датчика, °C"),
    DELN_TR_NOOP("deln", "Объёмный расход, м³/ч"),
    DELN_TR_NOOP("deln", "Суточный расход, м³"),
    DELN_TR_NOOP("deln", "Месячный расход, м³"),
    DELN_TR_NOOP("deln", "Скорость эталона, м/с"),
    DELN_TR_NOOP("deln", "Перегрев эталона, °C"),
    DELN_TR_NOOP("deln", "Температура газа эталона, °C"),
    DELN_TR_NOOP("deln", "Температура датчика эталона, °C")};

namespace trend_text {

// The recording's fixed columns: three before the series, the mark after them.
inline constexpr const char* kTime = DELN_TR_NOOP("deln", "Время");
inline constexpr const char* kMeterNumber = DELN_TR_NOOP("deln", "Номер прибора");
inline constexpr const char* kSerialNumber = DELN_TR_NOOP("deln", "Заводской номер");
inline constexpr const char* kMark = DELN_TR_NOOP("deln", "Отметка");

// Writing: the file and a reason below.
inline constexpr const char* kNotStarted = DELN_TR_NOOP("deln", "Запись тренда в %1 не начата: %2");
inline constexpr const char* kBroken = DELN_TR_NOOP("deln", "Запись тренда в %1 прервана: %2");
inline constexpr const char* kExists = DELN_TR_NOOP("deln", "такой файл уже есть");
inline constexpr const char* kNotCreated =
    DELN_TR_NOOP("deln", "файл не создаётся: нет папки или нет прав на запись в ней");
inline constexpr const char* kWriteRefused =
    DELN_TR_NOOP("deln", "система не приняла запись: диск полон или недоступен");
inline constexpr const char* kVanished = DELN_TR_NOOP("deln", "файл или его папка исчезли");

// Reading: the file, the line and, where one column is at fault, its title; a reason below.
inline constexpr const char* kUnreadable =
    DELN_TR_NOOP("deln", "Запись тренда %1 не прочитана: файл не открывается");
inline constexpr const char* kBadLine = DELN_TR_NOOP("deln", "Запись тренда %1, строка %2: %3");
inline constexpr const char* kBadField =
    DELN_TR_NOOP("deln", "Запись тренда %1, строка %2, столбец «%3»: %4");
inline constexpr const char* kEmpty = DELN_TR_NOOP("deln", "файл пуст");
inline constexpr const char* kNotRecording =
    DELN_TR_NOOP("deln", "это не запись тренда: в первой строке нет её заголовка");
inline constexpr const char* kFewerFields =
    DELN_TR_NOOP("deln", "полей меньше, чем столбцов в заголовке");
inline constexpr const char* kMoreFields =
    DELN_TR_NOOP("deln", "полей больше, чем столбцов в заголовке");
inline constexpr const char* kBadQuotes = DELN_TR_NOOP("deln", "кавычки не по правилам CSV");
inline constexpr const char* kBadTime =
    DELN_TR_NOOP("deln", "не время вида 2026-12-17T18:02:03.123+03:00");
inline constexpr const char* kBadNumber = DELN_TR_NOOP("deln", "не число с точкой");
inline constexpr const char* kMarkWithValues =
    DELN_TR_NOOP("deln", "в строке отметки есть и значения");

// A note of a recording read: the line a power cut left unfinished, not taken.
inline constexpr const char* kTornLastLine =
    DELN_TR_NOOP("deln", "Последняя строка (%1) оборвана и пропущена");

}  // namespace trend_text

// Every marked pattern of trend/ that takes arguments; each needs its translation.
inline constexpr std::array<const char*, 6> kTrendTextPatterns = {
    trend_text::kNotStarted, trend_text::kBroken,   trend_text::kUnreadable,
    trend_text::kBadLine,    trend_text::kBadField, trend_text::kTornLastLine};

}  // namespace deln
