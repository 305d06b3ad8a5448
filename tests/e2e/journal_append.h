#pragma once

// The entries journal-append writes, shared with the test that checks them: entry `n` of the
// process tagged `tag`, a read with as many pairs as a real read-all brings.

#include <QString>

#include "journal/journal.h"

namespace deln::test {

inline constexpr const char* kKeyProcess = "process";
inline constexpr const char* kKeyNumber = "n";

inline Entry AppendedEntry(const QString& tag, qint64 n) {
    Entry e;
    e.kind = EntryKind::Read;
    e.time = QStringLiteral("2026-12-17T18:02:03.123+03:00");
    e.user = QStringLiteral("engineer");
    e.host = QStringLiteral("stand-1");
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.meterNumber = QStringLiteral("1");
    e.serialNumber = QStringLiteral("4020137");
    e.version = QStringLiteral("2.6");
    e.content = {{QLatin1String(kKeyProcess), tag},
                 {QLatin1String(kKeyNumber), QString::number(n)},
                 {QStringLiteral("registers"), QStringLiteral("1-60")}};
    for (int i = 0; i < 32; ++i) {
        e.content.emplace_back(
            QStringLiteral("register-%1").arg(i + 1),
            QStringLiteral("%1.%2").arg(n % 1000).arg(i, 4, 10, QLatin1Char('0')));
    }
    return e;
}

}  // namespace deln::test
