#pragma once

// A bus scan (link/bus_scan.h) driven on a line channel: each request goes to the line as a
// frame of its own, the replies come through the channel's packet tap, and a timer wakes the scan
// when its wait runs out. The event loop is never held. While it exists, the channel's packets go
// to the scan only, never into the meter line. The window's "Поиск приборов" and the command
// line's scan both run it.

#include <QObject>
#include <QString>
#include <memory>

#include "link/bus_scan.h"
#include "link/framer.h"

class QTimer;

namespace deln {

class LineChannel;

class LineScan : public QObject {
    Q_OBJECT

  public:
    explicit LineScan(LineChannel& channel, QObject* parent = nullptr);
    ~LineScan() override;

    // Opens the channel's port and asks the numbers `first` to `last`. Throws PortError, and
    // starts nothing, when the port will not open. Nothing while a scan runs.
    void Start(int first, int last);
    // Sends nothing more; the scan ends when its current wait does.
    void Stop();

    // The last scan started; null before the first.
    const BusScan* Scan() const { return scan_.get(); }
    bool Running() const { return scan_ && !scan_->Ended(); }
    // The port's error that ended the last scan, translated; empty when none did.
    const QString& Error() const { return error_; }

  Q_SIGNALS:
    // After every event of the scan: where it is, what it found, whether it has ended.
    void changed();

  private:
    void Send(const std::vector<std::uint8_t>& frame);
    // Runs one event of the scan; an error of the port ends the scan with its text.
    template <typename Step>
    void Drive(Step step);
    void OnPacket(const Packet& packet);
    void Tick();

    LineChannel& channel_;
    std::unique_ptr<BusScan> scan_;
    QString error_;
    QTimer* timer_;
};

}  // namespace deln
