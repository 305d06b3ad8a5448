/*
 * Turns the journal's stored Latin keys and its entry kinds into the captions an engineer reads.
 * Both functions return the marked source text and translate nothing themselves, so a caller that
 * wants another language passes the result through its own translator. The texts are string
 * literals, so they stay valid for the whole run.
 */
#include "journal/captions.h"

#include <utility>

namespace deln {

const char* KeyCaption(std::string_view key) {
    static constexpr std::pair<std::string_view, const char*> kCaptions[] = {
        {"register", DELN_TR_NOOP("deln", "Регистр")},
        {"parameter", DELN_TR_NOOP("deln", "Параметр")},
        {"value-before", DELN_TR_NOOP("deln", "Было")},
        {"value-sent", DELN_TR_NOOP("deln", "Отправлено")},
        {"value-after", DELN_TR_NOOP("deln", "Значение после")},
        {"origin", DELN_TR_NOOP("deln", "Откуда значение")},
        {"intent", DELN_TR_NOOP("deln", "К записи №")},
        {"outcome", DELN_TR_NOOP("deln", "Исход")},
        {"meter-time", DELN_TR_NOOP("deln", "Часы прибора до")},
        {"pc-time", DELN_TR_NOOP("deln", "Время компьютера")},
        {"action", DELN_TR_NOOP("deln", "Действие")},
        {"file", DELN_TR_NOOP("deln", "Файл")},
        {"sha256", "SHA-256"},
        {"from", DELN_TR_NOOP("deln", "С номера")},
        {"to", DELN_TR_NOOP("deln", "По номер")},
        {"found", DELN_TR_NOOP("deln", "Найдены")},
        {"stopped-at", DELN_TR_NOOP("deln", "Остановлен на номере")},
    };
    // The match is exact, case included. Null tells the caller to show the key as it stands.
    for (const auto& [stored, caption] : kCaptions) {
        if (stored == key) {
            return caption;
        }
    }
    return nullptr;
}

// The switch has no default, so a compiler can warn when a new kind lacks its caption; a value
// outside the enumeration falls through to the empty view.
std::string_view KindCaption(EntryKind kind) {
    switch (kind) {
        case EntryKind::Read:
            return DELN_TR_NOOP("deln", "Чтение");
        case EntryKind::WriteIntent:
            return DELN_TR_NOOP("deln", "Запись: намерение");
        case EntryKind::WriteOutcome:
            return DELN_TR_NOOP("deln", "Запись: исход");
        case EntryKind::Clock:
            return DELN_TR_NOOP("deln", "Часы");
        case EntryKind::Calibration:
            return DELN_TR_NOOP("deln", "Калибровка");
        case EntryKind::ConfigFile:
            return DELN_TR_NOOP("deln", "Файл конфигурации");
        case EntryKind::BusScan:
            return DELN_TR_NOOP("deln", "Поиск приборов");
    }
    return {};
}

}  // namespace deln
