#pragma once

// The record of what the window does on one meter line: an entry for each read-all pass once
// its answers are in, and for each step of a parameter write an intent committed before the
// frame leaves, completed by its outcome (the meter's echo, a refusal of the check, a failed
// line, or no echo in time). An intent whose outcome never came (the program was killed, the
// journal went) reads "исход неизвестен".

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "service/port/line_passes.h"
#include "journal/journal.h"

class QTimer;

namespace deln {

class JournalKeeper;
class MeterLine;
struct DecodeResult;

class MeterJournal : public QObject {
    Q_OBJECT

  public:
    // How long the record waits for the rest of a read's answers, or for a write's echo, after
    // the last one came.
    static constexpr int kAnswerWaitMs = 3000;

    // `port` names the line's port; `number` is the meter number the line addresses now (nothing
    // when it does not convert); `separator` the decimal separator of the texts.
    MeterJournal(JournalKeeper& keeper, MeterLine& line, std::function<QString()> port,
                 std::function<std::optional<QString>()> number,
                 std::function<std::string()> separator, QObject* parent = nullptr);
    ~MeterJournal() override;

    // A read-all pass is over: its entry is written when the meter has answered for every
    // value, or kAnswerWaitMs after its last answer. A pass nothing answered leaves no entry.
    void ReadAllEnded();
    // The callbacks a parameter write pass tells its steps to.
    WriteWatch Watch();
    // The write pass is over: an echo not come within kAnswerWaitMs is given up.
    void WriteEnded();
    // An entry of another kind, with this line's port and meter.
    std::optional<qint64> Record(EntryKind kind, Content content);
    // An entry about the line rather than one meter (a scan): its port, no meter.
    std::optional<qint64> RecordLine(EntryKind kind, Content content);
    // A read still waiting for answers is written now, with what came: at the end of the run.
    // Echoes still awaited stay without an outcome, as nothing more will be heard.
    void Flush();
    // No more echo will come for this write: those awaited get `нет ответа прибора` now rather
    // than kAnswerWaitMs after the write's end.
    void GiveUpEchoes();

  private:
    Entry MakeEntry(EntryKind kind, Content content) const;
    void ReadAllBegun();
    void Replied(const DecodeResult& result);
    bool ReadComplete() const;
    void WriteRead();
    void Sending(const WriteRequest& request);
    void Sent(bool full);
    void Refused(std::uint8_t reg, const std::string& message);
    void Outcome(qint64 intent, const QString& outcome);

    JournalKeeper& keeper_;
    MeterLine& line_;
    std::function<QString()> port_;
    std::function<std::optional<QString>()> number_;
    std::function<std::string()> separator_;

    // The read under way: the number it addressed and its entry as the last answer left it.
    bool readWaiting_ = false;
    std::optional<QString> readNumber_;
    std::optional<Entry> readSoFar_;
    QTimer* readQuiet_;

    // The intent of the frame on the line, then the intents awaiting their echo by register.
    std::optional<std::pair<std::uint8_t, std::optional<qint64>>> sending_;
    std::map<std::uint8_t, std::deque<qint64>> awaiting_;
    QTimer* echoWait_;
};

}  // namespace deln
