/*
 * Serves stored journal entries to a table view and holds the functions that turn stored texts
 * into shown ones, which the entry details use as well. SetEntries replaces the whole list under a
 * model reset; data() then formats a cell whenever the view asks, so the entries stay as stored
 * and no translated text is cached.
 */
#include "app/dialogs/journal_entries_model.h"

#include <QDateTime>
#include <QStringList>

#include "journal/captions.h"
#include "service/text/texts.h"

namespace deln {

namespace {

// Longest summary in characters, the ellipsis included.
constexpr qsizetype kSummaryLength = 160;

}  // namespace

// A text that does not parse is shown as stored. Milliseconds are dropped, so 14:07:09.250 shows
// as 14:07:09, and no time zone conversion is made.
QString ShownTime(const QString& stored) {
    const QDateTime time = QDateTime::fromString(stored, Qt::ISODateWithMs);
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : stored;
}

QString ShownKind(EntryKind kind) {
    return Tr(KindCaption(kind));
}

// A value may be several texts joined by "; ", so each part is translated apart and joined again:
// "a; b" looks up "a" and "b", not the whole.
QString ShownValue(const QString& stored) {
    const QString separator = QStringLiteral("; ");
    if (!stored.contains(separator)) {
        return Tr(stored);
    }
    QStringList parts = stored.split(separator);
    for (QString& part : parts) {
        part = Tr(part);
    }
    return parts.join(separator);
}

QString ShownKey(const QString& stored) {
    const char* caption = KeyCaption(stored.toStdString());
    // A key without a caption goes through translation under its own name, so it is still shown.
    return caption != nullptr ? Tr(caption) : Tr(stored);
}

QString EntrySummary(const Entry& entry) {
    QStringList pairs;
    qsizetype length = 0;
    for (const auto& [key, value] : entry.content) {
        QString pair = ShownKey(key) + QStringLiteral(": ") + ShownValue(value);
        // The summary is a single line in a cell, so line breaks inside values become spaces.
        pair.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The 2 stands for the "; " between pairs. Pairs of 100 and 70 characters bring the count
        // to 102 and then 174, which ends the loop; the joined line of 172 is cut to 159
        // characters plus the ellipsis, 160 in all.
        length += pair.size() + 2;
        pairs << pair;
        if (length > kSummaryLength) {
            break;  // the rest would not be seen anyway
        }
    }
    QString line = pairs.join(QStringLiteral("; "));
    if (line.size() > kSummaryLength) {
        line = line.left(kSummaryLength - 1) + QChar(0x2026);
    }
    return line;
}

JournalEntriesModel::JournalEntriesModel(QObject* parent) : QAbstractTableModel(parent) {}

void JournalEntriesModel::SetEntries(std::vector<StoredEntry> entries) {
    // The swap happens between begin and end of the reset, so views drop their old indexes and
    // never read the new list through them.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int JournalEntriesModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int JournalEntriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant JournalEntriesModel::data(const QModelIndex& index, int role) const {
    // Other roles get an empty value, which leaves font, alignment and colour to the view. A row
    // past the end is refused before it can index the vector.
    if (role != Qt::DisplayRole || !index.isValid() ||
        index.row() >= static_cast<int>(entries_.size())) {
        return {};
    }
    const StoredEntry& stored = entries_[static_cast<std::size_t>(index.row())];
    const Entry& e = stored.entry;
    switch (index.column()) {
        case kSeq:
            return QString::number(stored.seq);
        case kTime:
            return ShownTime(e.time);
        case kKind:
            return ShownKind(e.kind);
        case kMeter:
            return e.meterNumber.value_or(QString());
        case kSerial:
            return e.serialNumber.value_or(QString());
        case kUser:
            return e.user;
        case kSummary:
            return EntrySummary(e);
        default:
            return {};
    }
}

QVariant JournalEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers get no text from the model; the captions below follow the same column constants
    // as data(), so a new column needs a case in both.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case kSeq:
            return tr("№");
        case kTime:
            return tr("Время");
        case kKind:
            return tr("Вид");
        case kMeter:
            return tr("Прибор");
        case kSerial:
            return tr("Заводской номер");
        case kUser:
            return tr("Пользователь");
        case kSummary:
            return tr("Содержание");
        default:
            return {};
    }
}

}  // namespace deln
