#pragma once

// The record of one meter line's work: an entry for each read-all pass once its answers are in,
// and for each step of a parameter write an intent committed before the frame leaves, completed
// by its outcome (the meter's echo with the value it carried, a refusal of the check, a failed
// line, or no echo in time). What counts as a whole read or as a write's echo is the line
// service's to decide; this class only writes what it is told. An intent whose outcome never
// came (the program was killed, the journal went) reads "исход неизвестен".

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "journal/journal.h"
#include "link/text.h"
#include "params/param_write.h"

namespace deln {

class JournalKeeper;
class MeterLine;
struct WriteStep;

class MeterJournal : public QObject {
    Q_OBJECT

  public:
    // `port` names the line's port; `number` is the meter number the line addresses now (nothing
    // when it does not convert); `separator` the decimal separator of the texts.
    MeterJournal(JournalKeeper& keeper, MeterLine& line, std::function<QString()> port,
                 std::function<std::optional<QString>()> number,
                 std::function<std::string()> separator, QObject* parent = nullptr);
    ~MeterJournal() override;

    // A read-all pass began; an answer of it came; it is whole or given up: its entry is
    // written with the values as the last answer left them. A read nothing answered leaves no
    // entry.
    void ReadBegun();
    void ReadAnswered();
    void ReadSettled();

    // The intent of a write request, before its frame is built: its entry's number, or nothing
    // when the journal could not take it (Why says why).
    std::optional<qint64> Intent(const WriteRequest& request);
    // Why the last entry could not be written.
    MarkedText Why() const;
    // A step's cells refused by its check: an intent with its outcome.
    void Refused(std::uint8_t reg, const std::string& message);
    // How a write step went, for its intent.
    void Outcome(qint64 intent, const WriteStep& step);

    // An entry of another kind, with this line's port and meter.
    std::optional<qint64> Record(EntryKind kind, Content content);
    // An entry about the line rather than one meter (a scan): its port, no meter.
    std::optional<qint64> RecordLine(EntryKind kind, Content content);

  private:
    Entry MakeEntry(EntryKind kind, Content content) const;
    bool SameMeterAsRead() const { return number_() == readNumber_; }

    JournalKeeper& keeper_;
    MeterLine& line_;
    std::function<QString()> port_;
    std::function<std::optional<QString>()> number_;
    std::function<std::string()> separator_;

    // The read under way: the number it addressed and its entry as the last answer left it.
    bool reading_ = false;
    std::optional<QString> readNumber_;
    std::optional<Entry> readSoFar_;
};

}  // namespace deln
