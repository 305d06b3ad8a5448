/*
 * Turns an entry into one unambiguous text and hashes it. ColumnsOf gives the columns as stored,
 * HashInput writes them as escaped lines after the previous entry's hash, and EntryHash takes
 * SHA-256 of that, so a change to one entry breaks the link to the next. EncodeContent and
 * DecodeContent are each other's inverse for the content column. Any change to names, order or
 * escaping changes the hash of entries already stored.
 */
#include "journal/hash.h"

#include <QCryptographicHash>

namespace deln {

QString GenesisHash() {
    return QString(64, QLatin1Char('0'));
}

// One pass over the input, so a backslash added here is not escaped again: a=b becomes a\=b.
QString EscapeField(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('=')) {
            out += QLatin1String("\\=");
        } else {
            out += c;
        }
    }
    return out;
}

QString EncodeContent(const Content& content) {
    QString out;
    for (const auto& [key, value] : content) {
        out += EscapeField(key) + QLatin1Char('=') + EscapeField(value) + QLatin1Char('\n');
    }
    return out;
}

// Collects characters in `current`; a bare "=" moves them to the key, a bare newline closes the
// pair. For a\=b=c and a newline, the escaped "=" stays in the key, giving the pair "a=b", "c". An
// empty text gives an empty list.
std::optional<Content> DecodeContent(const QString& text) {
    Content content;
    QString key;
    QString current;
    bool inValue = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size()) {
                return std::nullopt;
            }
            const QChar next = text[++i];
            if (next == QLatin1Char('n')) {
                current += QLatin1Char('\n');
            } else if (next == QLatin1Char('\\') || next == QLatin1Char('=')) {
                current += next;
            } else {
                return std::nullopt;
            }
        } else if (c == QLatin1Char('=')) {
            // A second bare "=" cannot come from EncodeContent, which escapes those inside a
            // value.
            if (inValue) {
                return std::nullopt;
            }
            key = current;
            current.clear();
            inValue = true;
        } else if (c == QLatin1Char('\n')) {
            if (!inValue) {
                return std::nullopt;
            }
            content.emplace_back(key, current);
            current.clear();
            inValue = false;
        } else {
            current += c;
        }
    }
    // The first test catches "k=" with nothing after it, where `current` is empty; the second
    // catches leftover text without "=".
    if (inValue || !current.isEmpty()) {
        return std::nullopt;  // a pair without its line end
    }
    return content;
}

namespace {

void Field(QString& out, const char* name, const QString& value) {
    out += QLatin1String(name) + QLatin1Char('=') + EscapeField(value) + QLatin1Char('\n');
}

// Keeps NULL and empty apart in the hash: a missing version gives the line "version", an empty one
// "version=".
void Field(QString& out, const char* name, const std::optional<QString>& value) {
    if (value) {
        Field(out, name, *value);
    } else {
        out += QLatin1String(name) + QLatin1Char('\n');  // NULL: no "=" at all
    }
}

}  // namespace

// Filled by position, so the order must follow EntryColumns; two swapped text fields would still
// compile and be hashed under each other's names.
EntryColumns ColumnsOf(qint64 seq, const Entry& entry) {
    return {QString::number(seq), KindName(entry.kind),
            entry.time,           entry.user,
            entry.host,           entry.port,
            entry.meterNumber,    entry.serialNumber,
            entry.version,        EncodeContent(entry.content)};
}

QByteArray HashInput(const QString& prevHash, const EntryColumns& columns,
                     const std::optional<Arrival>& arrival) {
    QString out;
    Field(out, "prev_hash", prevHash);
    Field(out, "seq", columns.seq);
    Field(out, "kind", columns.kind);
    Field(out, "time", columns.time);
    Field(out, "user", columns.user);
    Field(out, "host", columns.host);
    Field(out, "port", columns.port);
    Field(out, "meter_number", columns.meterNumber);
    Field(out, "serial_number", columns.serialNumber);
    Field(out, "version", columns.version);
    // Without an arrival no line is added at all, so local entries hash the same as if these
    // fields did not exist.
    if (arrival) {
        Field(out, "id", arrival->id);
        Field(out, "delivered", arrival->delivered);
    }
    out += QLatin1String("content\n");
    // Already escaped by EncodeContent, so it is added as it is. Standing after the "content"
    // line, a pair with the key "id" cannot pass for the arrival's line.
    out += columns.content;
    return out.toUtf8();
}

QString EntryHash(const QString& prevHash, const EntryColumns& columns,
                  const std::optional<Arrival>& arrival) {
    return QString::fromLatin1(
        QCryptographicHash::hash(HashInput(prevHash, columns, arrival), QCryptographicHash::Sha256)
            .toHex());
}

}  // namespace deln
