#pragma once

// One meter line as both front ends drive it: its channel (the port, the passes, the trace),
// the session's meter line it feeds, and the journal's record of it. Here alone it is decided
// when a read-all pass is whole, which reply answers a write, and what each write step comes to;
// the window and deln-cli only start the work and show how it went.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "params/param_write.h"
#include "service/port/line_channel.h"
#include "service/port/line_pass.h"
#include "service/session/write_step.h"

namespace deln {

class MeterJournal;
class MeterLine;
class SerialPort;

class LineService : public QObject {
    Q_OBJECT

  public:
    // How long a read waits for the rest of its answers, and a write for its echoes, after the
    // last one came.
    static constexpr int kAnswerWaitMs = 3000;

    // `packetName` names the framer object; `framerParent` owns it.
    LineService(SerialPort* port, MeterLine& line, const char* packetName, QObject* framerParent);
    ~LineService() override;

    LineChannel& Channel() { return channel_; }
    const LineChannel& Channel() const { return channel_; }
    MeterLine& Line() { return line_; }
    const MeterLine& Line() const { return line_; }
    SerialPort* Port() const { return channel_.Port(); }

    // The record of this line; null: none.
    void SetJournal(MeterJournal* journal) { journal_ = journal; }
    MeterJournal* Journal() const { return journal_; }
    void SetAnswerWait(int ms);

    // The read-all pass. `finished` is told how the pass went, as soon as it ends; `readSettled`
    // follows once every answer is in or the line has been quiet for the answer wait, and the
    // journal's read entry goes then.
    void ReadAll(ShortWrites shortWrites, PassFinished finished);
    // The registers of the read-all pass the meter has not answered since it began.
    std::vector<std::uint8_t> Unanswered() const;
    bool ReadSettling() const { return readWaiting_; }

    // A parameter write (or the clock alone): each request's intent is committed before its
    // frame is built; `show` gets each message and whether the check refused the step. With
    // `journalRequired`, a step whose intent the journal cannot take ends the pass with a
    // JournalRefusal; without it (the engineer chose to go on without the journal) the frames
    // go unrecorded. `writeSettled` follows when every echo is in or given up.
    void Write(ParameterWrite write, std::function<void(const std::string&, bool refused)> show,
               bool journalRequired, PassFinished finished);
    // The steps of the last write, in order.
    const std::vector<WriteStep>& Steps() const { return steps_; }
    bool EchoesAwaited() const;
    // No more echo will come: those awaited are given up now.
    void GiveUpEchoes();
    // A read still waiting for answers is settled now with what came.
    void Flush();

  Q_SIGNALS:
    void readSettled();
    void writeSettled();

  private:
    void Replied(const DecodeResult& result, const ReplyOrigin& origin);
    void SettleRead();
    std::optional<MarkedText> Sending(const WriteRequest& request, bool journalRequired);
    void Sent(bool full);
    void Close(WriteStep& step, WriteStep::How how);
    void EchoWaitOver();

    MeterLine& line_;
    LineChannel channel_;
    MeterJournal* journal_ = nullptr;

    bool readWaiting_ = false;
    QTimer readQuiet_;

    std::vector<WriteStep> steps_;
    std::optional<std::size_t> sending_;  // the step whose frame is on the line
    bool writing_ = false;                // the write's pass runs
    QTimer echoWait_;
};

// The texts a reply carried as the grid shows them; a clock's as the journal writes it.
std::vector<std::string> AnsweredTexts(const DecodeResult& result, const MeterLine& line);

}  // namespace deln
