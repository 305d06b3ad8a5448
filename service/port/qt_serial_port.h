#pragma once

// SerialPort over QSerialPort.

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QTimer>
#include <optional>

#include "service/port/serial_port.h"

namespace deln {

class QtSerialPort : public SerialPort {
    Q_OBJECT

  public:
    explicit QtSerialPort(PortSettings settings, QObject* parent = nullptr);
    ~QtSerialPort() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    void startWrite(const QByteArray& bytes, int timeoutMs, WriteDone done) override;
    void abandonWrite() override;

  protected:
    QString applySettings(PortSettings& settings) override;

  private:
    void configure();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    // Bytes the driver still holds for sending, or 0 where that cannot be asked.
    qint64 systemPending() const;
    QString location() const;

    // Whether the write under way has left the driver, or its time is up.
    void checkWrite();
    void finishWrite(WriteResult result);
    PortError writeError(const QString& reason) const;

    QSerialPort port_;
    // The write under way: the bytes the port took, its deadline and whom to tell.
    struct Pending {
        qint64 taken = 0;
        QDeadlineTimer deadline;
        WriteDone done;
    };
    std::optional<Pending> pending_;
    // Flow control may hold the bytes in the driver, where no signal tells when they leave: the
    // write under way is looked at every millisecond.
    QTimer watch_;
};

}  // namespace deln
