#pragma once

// The window's view of a serial port: open and close by a connected state, a write that returns
// at once and reports later how many bytes left, and signals for received bytes and for a port
// that went away. The program uses the QSerialPort-backed QtSerialPort; tests give the window an
// in-memory port.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

#include "service/port/serial_system.h"

namespace deln {

// A port that will not open, is not open, or fails a write. The text names the port and the
// system's reason.
class PortError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct PortSettings {
    QString name;  // "ttyS0", "COM1" or a full device path
    qint32 baudRate = 4800;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::HardwareControl;

    bool operator==(const PortSettings&) const = default;
};

// Driver buffers of both ports, input and output.
inline constexpr qint64 kPortBufferSize = 1024;

// The device port runs at 4800 baud, the reference port at 9600; otherwise alike (8N1, RTS/CTS).
PortSettings DevicePortSettings(const QString& name);
PortSettings ReferencePortSettings(const QString& name);

// How a setting reads in a message: "скорость 9600", "стоповые биты 1,5", "чётность чёт".
QString DescribeBaudRate(qint32 rate);
QString DescribeDataBits(QSerialPort::DataBits bits);
QString DescribeStopBits(QSerialPort::StopBits bits);
QString DescribeParity(QSerialPort::Parity parity);
QString DescribeFlowControl(QSerialPort::FlowControl flow);

// Write time-out for a frame of `bytes` bytes: 1000 ms plus 100 ms per byte.
inline int WriteTimeoutMs(qint64 bytes) {
    return 1000 + 100 * static_cast<int>(bytes);
}

// How a write ended: the bytes that left before its time-out, or the error that ended it.
struct WriteResult {
    qint64 written = 0;
    std::exception_ptr error;  // a PortError; null when the write ended normally
};
using WriteDone = std::function<void(const WriteResult&)>;

class SerialPort : public QObject {
    Q_OBJECT

  public:
    explicit SerialPort(PortSettings settings, QObject* parent = nullptr);
    ~SerialPort() override;

    // Opening an open port does nothing; a port that will not open throws PortError and stays
    // closed. Closing a closed port does nothing.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Hands all bytes to the port in one call and returns at once; the event loop is never held.
    // `done` is called once: when every byte has left the driver, when `timeoutMs` has passed
    // (what has not left by then is dropped, never sent late) or when the port fails. A port
    // that finishes at once may call it before returning. Throws PortError, and never calls
    // `done`, when the port is not open or refuses the bytes. One write at a time.
    virtual void startWrite(const QByteArray& bytes, int timeoutMs, WriteDone done) = 0;
    // Forgets the write under way: its `done` is never called. For an owner going away.
    virtual void abandonWrite() = 0;

    QString name() const { return settings_.name; }
    const PortSettings& settings() const { return settings_; }

    // Applies new settings at once: an open port that gets another name is closed and opened on
    // the new one (which may throw); other changes are applied to the open port. A setting that
    // the open port refuses throws PortError naming it, and settings() keeps what the port has.
    void setSettings(const PortSettings& settings);

  Q_SIGNALS:
    void received(const QByteArray& bytes);
    // The port went away under us (adapter pulled, other end closed) and has been closed.
    // Emitted once per loss.
    void vanished(const QString& message);
    // The port is open with settings() in force: after an open, and after new settings reached
    // the open port.
    void inUse();

  protected:
    // Settings changed on an open port that keeps its name. Leaves in `settings` what the port
    // really runs with, and returns one text naming each setting it refused and the system's
    // reason, or an empty text when it took them all.
    virtual QString applySettings(PortSettings& settings) {
        (void)settings;
        return {};
    }

  private:
    PortSettings settings_;
};

}  // namespace deln
