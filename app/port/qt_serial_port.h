#pragma once

// SerialPort over QSerialPort.

#include <QSerialPort>

#include "app/port/serial_port.h"

namespace deln {

class QtSerialPort : public SerialPort {
    Q_OBJECT

  public:
    explicit QtSerialPort(PortSettings settings, QObject* parent = nullptr);
    ~QtSerialPort() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    qint64 write(const QByteArray& bytes, int timeoutMs) override;

  protected:
    QString applySettings(PortSettings& settings) override;

  private:
    void configure();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    // Bytes the driver still holds for sending, or 0 where that cannot be asked.
    qint64 systemPending() const;
    QString location() const;

    QSerialPort port_;
    bool inWrite_ = false;
    QString lostInWrite_;  // why the port went away during a write
};

}  // namespace deln
