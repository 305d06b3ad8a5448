#pragma once

// The exact bytes an entry's hash is taken over, shared by the writer and the verifier
// (docs/journal.md gives the same definition for readers outside the program).

#include <QString>
#include <optional>

#include "journal/journal.h"

namespace deln {

// The chain's start: the first entry's prev_hash.
QString GenesisHash();

// "\" -> "\\", newline -> "\n", "=" -> "\=": a text that holds neither a raw newline nor a bare
// "=", so "name=value" lines split one way only.
QString EscapeField(const QString& text);

// The content as stored: a line "key=value\n" per pair, both escaped.
QString EncodeContent(const Content& content);
// The pairs back; nullopt when `text` is not what EncodeContent writes.
std::optional<Content> DecodeContent(const QString& text);

// The stored columns of one entry; a null optional is a NULL column.
struct EntryColumns {
    QString seq;
    QString kind;
    QString time;
    QString user;
    QString host;
    QString port;
    std::optional<QString> meterNumber;
    std::optional<QString> serialNumber;
    std::optional<QString> version;
    QString content;  // as stored
};

// The columns `entry` is stored in as entry number `seq`.
EntryColumns ColumnsOf(qint64 seq, const Entry& entry);

// What an entry on a server journal carries besides: the identity it was made with on its PC,
// by which the server refuses a second copy, and when the server took it.
struct Arrival {
    QString id;
    QString delivered;  // JournalTime of the delivery
};

// `arrival` adds the lines "id=..." and "delivered=..." after "version": a server's entries.
QByteArray HashInput(const QString& prevHash, const EntryColumns& columns,
                     const std::optional<Arrival>& arrival = std::nullopt);
// SHA-256 of HashInput, lower-case hex.
QString EntryHash(const QString& prevHash, const EntryColumns& columns,
                  const std::optional<Arrival>& arrival = std::nullopt);

}  // namespace deln
