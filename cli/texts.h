/*
 * Holds the exit statuses and the Russian source texts of the command line as constants.
 * DELN_TR_NOOP only marks a text; translation happens later, with the Russian wording as the key
 * in the context "deln", so rewording a constant parts it from its translation. The places %1, %2
 * and so on are filled by position, which ties their numbering to the code that passes the
 * arguments. A new text with such places also belongs in kCliTextPatterns, whose written size has
 * to grow with it.
 */
#pragma once

// What deln-cli says, marked for translation: progress, results and the reasons a command did
// not go through. The window's own texts are used where it says the same thing.

#include <array>

#include "cli/options.h"
#include "link/text.h"

namespace deln::cli {

// Exit statuses.
inline constexpr int kExitDone = 0;
// Scripts see these numbers, and the end of kUsageText spells them out, so a change here has to be
// made there and in its translations too.
inline constexpr int kExitRefused = 1;  // a meter refused a value or read back differently
// A wrong command line or an unusable file.
inline constexpr int kExitBadInput = 2;
// The port or the line failed, as opposed to a meter that answered with a refusal.
inline constexpr int kExitLineFailed = 3;

inline constexpr const char* kReadingText = DELN_TR_NOOP("deln", "Прибор № %1: чтение");
inline constexpr const char* kWritingText = DELN_TR_NOOP("deln", "Прибор № %1: запись");
inline constexpr const char* kCheckingText = DELN_TR_NOOP("deln", "Прибор № %1: проверка");

inline constexpr const char* kNoAnswerText = DELN_TR_NOOP("deln", "Прибор № %1 не отвечает");
// Unlike kNoAnswerText, some requests were answered; %2 names the registers that stayed silent.
inline constexpr const char* kPartAnswerText =
    DELN_TR_NOOP("deln", "Прибор № %1 ответил не на все запросы: нет ответа по регистрам %2");
// The request did not leave in full, so this says nothing about whether the meter is there.
inline constexpr const char* kLineHeldText =
    DELN_TR_NOOP("deln", "Линия не принимает данные: запрос прибору № %1 не отправлен целиком");
// A missing confirmation is not a refusal: the message leaves open whether the registers %2 were
// changed.
inline constexpr const char* kNotConfirmedText =
    DELN_TR_NOOP("deln", "Прибор № %1 не подтвердил запись регистров %2");
// %2 is the parameter, %3 its value in the file and %4 the value read back from the meter;
// swapping the last two would still read well but mislead.
inline constexpr const char* kMismatchText = DELN_TR_NOOP(
    "deln", "Прибор № %1 после записи хранит иное значение «%2»: в файле %3, в приборе %4");
inline constexpr const char* kSavedText =
    DELN_TR_NOOP("deln", "Конфигурация прибора № %1 (заводской номер %2) сохранена в %3");
// %2 is the new time and %3 the one the meter had before, so the old time must be known before the
// clock is set.
inline constexpr const char* kClockSetText =
    DELN_TR_NOOP("deln", "Часы прибора № %1 установлены: %2 (были %3)");
// Here %1 is the file and %2 the meter number, while the other meter messages put the meter number
// in %1.
inline constexpr const char* kWrittenText = DELN_TR_NOOP(
    "deln", "Параметры из файла %1 записаны в прибор № %2 (заводской номер %3) и проверены");
inline constexpr const char* kDryRunText =
    DELN_TR_NOOP("deln", "Пробный запуск для прибора № %1: в линию ничего не отправлено");
inline constexpr const char* kMeterText =
    DELN_TR_NOOP("deln", "Прибор № %1, заводской номер %2, версия %3");
inline constexpr const char* kUsageHintText = DELN_TR_NOOP("deln", "Справка: %1 --help");
inline constexpr const char* kNotSaved = DELN_TR_NOOP("deln", "Конфигурация не сохранена");
inline constexpr const char* kNotLoaded = DELN_TR_NOOP("deln", "Конфигурация не загружена");

// The columns of the tables.
inline constexpr const char* kNumberHeading = DELN_TR_NOOP("deln", "Номер");
inline constexpr const char* kSerialHeading = DELN_TR_NOOP("deln", "Заводской номер");
inline constexpr const char* kVersionHeading = DELN_TR_NOOP("deln", "Версия");
inline constexpr const char* kValueHeading = DELN_TR_NOOP("deln", "Значение");
inline constexpr const char* kResultHeading = DELN_TR_NOOP("deln", "Итог");
inline constexpr const char* kDetailsHeading = DELN_TR_NOOP("deln", "Подробности");
inline constexpr const char* kRegisterHeading = DELN_TR_NOOP("deln", "Регистр");
inline constexpr const char* kFrameHeading = DELN_TR_NOOP("deln", "Кадр");
// The next two head a before and after pair: the value the meter holds, then the one the file
// would put there.
inline constexpr const char* kWasHeading = DELN_TR_NOOP("deln", "В приборе");
inline constexpr const char* kBecomesHeading = DELN_TR_NOOP("deln", "В файле");
inline constexpr const char* kParameterHeading = DELN_TR_NOOP("deln", "Параметр");

// A meter's result in the clone's summary.
inline constexpr const char* kResultOk = DELN_TR_NOOP("deln", "записан и проверен");
// The short results fit a table cell and take no arguments. This one means the write went through
// but the value read back differs, while kResultRefused means the meter turned the write down.
inline constexpr const char* kResultMismatch = DELN_TR_NOOP("deln", "отличается после записи");
inline constexpr const char* kResultNotConfirmed = DELN_TR_NOOP("deln", "запись не подтверждена");
inline constexpr const char* kResultRefused = DELN_TR_NOOP("deln", "запись отклонена");
inline constexpr const char* kResultNoAnswer = DELN_TR_NOOP("deln", "нет ответа");
inline constexpr const char* kResultLineFailed = DELN_TR_NOOP("deln", "сбой линии");
inline constexpr const char* kResultNotDone = DELN_TR_NOOP("deln", "не выполнено");
inline constexpr const char* kCloneSummaryText =
    DELN_TR_NOOP("deln", "Записано и проверено приборов: %1 из %2");

// The adjoining literals join into one text and one translation key, so editing any line affects
// the whole. %1 is the default journal. The values shown for --from and --to repeat the defaults
// in Options, 1 and 100, and must follow them. The sample list 3,7,12-20 names eleven meters: two
// single ones and nine from the range.
inline constexpr const char* kUsageText = DELN_TR_NOOP(
    "deln",
    "Использование: deln-cli КОМАНДА [ПАРАМЕТРЫ]\n"
    "\n"
    "Команды:\n"
    "  scan  --port P [--baud B] [--from 1] [--to 100]   найти приборы на линии\n"
    "  read  --port P --number N                         считать все значения прибора\n"
    "  save  --port P --number N ФАЙЛ                    сохранить конфигурацию прибора\n"
    "  write --port P --number N --config ФАЙЛ [--dry-run]\n"
    "                                                    записать параметры из файла и проверить\n"
    "  clock --port P --number N                         установить часы прибора\n"
    "  clone --port P --config ФАЙЛ --numbers 3,7,12-20  записать и проверить каждый прибор\n"
    "\n"
    "Общие параметры:\n"
    "  --trace ФАЙЛ     дописывать каждый кадр линии в ФАЙЛ\n"
    "  --journal ФАЙЛ   журнал (по умолчанию %1)\n"
    "  --json           вывод в JSON для программ\n"
    "  --lang ru|en     язык сообщений\n"
    "\n"
    "Код завершения: 0 выполнено; 1 прибор отклонил значение или после записи хранит иное;\n"
    "2 неверные параметры или файл; 3 сбой порта или линии.");

// The patterns above and in options.h that take arguments.
inline constexpr std::array<const char*, 26> kCliTextPatterns = {
    kUnknownCommandText, kUnknownOptionText, kNoValueText,  kMissingOptionText, kExtraArgumentText,
    kMeterNumberText,    kBadRangeText,      kBaudText,     kScanRangeText,     kLangText,
    kReadingText,        kWritingText,       kCheckingText, kNoAnswerText,      kPartAnswerText,
    kLineHeldText,       kNotConfirmedText,  kMismatchText, kSavedText,         kClockSetText,
    kWrittenText,        kDryRunText,        kMeterText,    kUsageHintText,     kCloneSummaryText,
    kUsageText};

}  // namespace deln::cli
