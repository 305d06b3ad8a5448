#include "journal/captions.h"

namespace deln {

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
