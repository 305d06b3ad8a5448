#pragma once

// The names the engineer reads for the journal's kinds and for the columns of its export,
// marked for translation and shared by the export and the journal window.

#include <array>
#include <string_view>

#include "journal/journal.h"
#include "link/text.h"

namespace deln {

// "Чтение", "Запись: намерение", ...: the kind as the engineer reads it.
std::string_view KindCaption(EntryKind kind);

// The caption of a content key the program writes in Latin letters ("register" reads
// "Регистр"); null for any other key, which is its own caption (the Russian row names of a
// read).
const char* KeyCaption(std::string_view key);

// Every kind in the order the window offers them.
inline constexpr std::array<EntryKind, 7> kAllKinds = {
    EntryKind::Read,        EntryKind::WriteIntent, EntryKind::WriteOutcome, EntryKind::Clock,
    EntryKind::Calibration, EntryKind::ConfigFile,  EntryKind::BusScan};

// How a parameter's value became known, in the history of a meter.
inline constexpr std::string_view kHowRead = DELN_TR_NOOP("deln", "считано");
inline constexpr std::string_view kHowWritten = DELN_TR_NOOP("deln", "записано");

// Content keys a write intent and a clock entry add to the fixed ones.
inline constexpr const char* kKeyParameter = "parameter";
inline constexpr const char* kKeyMeterTime = "meter-time";
inline constexpr const char* kKeyPcTime = "pc-time";

// Whether an entry of this kind waits for a write-outcome entry.
inline bool HasOutcome(EntryKind kind) {
    return kind == EntryKind::WriteIntent || kind == EntryKind::Clock;
}

}  // namespace deln
