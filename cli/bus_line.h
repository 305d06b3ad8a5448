#pragma once

// One serial line to the meters for the command line: the port, a meter line, and the line
// service the window's lines run on too (the channel with its trace, the journal's record of the
// line). Each command runs a pass to its end with the event loop turning, then waits until the
// service has settled it: a read whole or quiet for QuietMs, a write's echoes in or given up.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/bus_scan.h"
#include "link/trace.h"
#include "service/port/line_pass.h"
#include "service/port/line_passes.h"
#include "service/session/meter_line.h"
#include "service/session/write_step.h"

namespace deln {
class JournalKeeper;
class LineService;
class MeterJournal;
class SerialPort;
}  // namespace deln

namespace deln::cli {

// How a run of requests went.
enum class LineOutcome {
    Answered,   // every reply asked for came
    Partly,     // some did not
    Silent,     // none came
    LineFailed  // a request did not go out in full, or the port failed
};

struct ReplyWait {
    LineOutcome outcome = LineOutcome::Answered;
    PassEnd end;
    std::vector<std::uint8_t> missing;  // registers whose reply (of a write: echo) did not come
    std::vector<WriteStep> steps;       // of a write: each request as it went
};

// A bus scan as it ended.
struct ScanResult {
    int first = 0;
    int last = 0;
    ScanState state = ScanState::Idle;
    std::vector<FoundMeter> found;
    std::optional<int> endedAt;
    MarkedText status;  // how it ended, as the window's dialog says it
    QString error;      // the port's error that ended it, translated; empty when none
};

class BusLine : public QObject {
    Q_OBJECT

  public:
    // `trace` empty: no trace; `keeper` null: no journal. Throws TextError for a trace file
    // that will not open.
    BusLine(const QString& port, int baud, const std::string& trace, JournalKeeper* keeper);
    ~BusLine() override;

    // Throws PortError.
    void Open();
    QString PortName() const;
    int Baud() const;

    void SetNumber(int number) { number_ = number; }
    int Number() const { return number_; }
    MeterLine& Line() { return line_; }
    MeterJournal* Journal() { return journal_.get(); }

    // How long the line may stay quiet before a reply is given up: a second and a scan's wait.
    int QuietMs() const;

    // The read-all pass to the number set, and its replies.
    ReplyWait ReadAll();
    // Ctrl+F1 of the line's held values and pending edits; `show` gets each message the write
    // shows, and whether the check refused the step. Then the echoes of what went out in full,
    // if the meter sends them: a missing echo is reported, never taken for a failed line.
    ReplyWait WriteParameters(const std::function<void(const std::string&, bool refused)>& show);
    // The clock step alone: the PC's time, then the closing write.
    ReplyWait SetClock(const std::function<void(const std::string&, bool refused)>& show);
    // A bus scan; `progress` after each of its events. Throws PortError when the port will not
    // open. The journal gets its entry.
    ScanResult Scan(int first, int last, const std::function<void(const BusScan&)>& progress);

  private:
    // Starts a pass with `start` and turns the event loop until it has ended.
    static PassEnd RunPass(const std::function<void(PassFinished)>& start);
    // Turns the event loop while `settling` holds, until the service says `settled`.
    void WaitSettled(const std::function<bool()>& settling, void (LineService::*settled)());
    ReplyWait Write(ParameterWrite write,
                    const std::function<void(const std::string&, bool refused)>& show);
    ReplyWait Outcome(const PassEnd& end, std::vector<std::uint8_t> missing, bool anyCame) const;

    SerialPort* port_;
    MeterLine line_;
    std::unique_ptr<TraceFile> trace_;
    std::unique_ptr<LineService> service_;
    std::unique_ptr<MeterJournal> journal_;
    int number_ = 1;
    int replies_ = 0;  // since the line was made
};

}  // namespace deln::cli
