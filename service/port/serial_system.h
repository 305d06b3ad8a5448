#pragma once

// What the port layer asks of the operating system itself, beside QSerialPort: port names, the
// driver's output queue, settings the driver takes without a word, and the advice for a refused
// port. Each has one branch per system here, so the rest of the port layer is the same everywhere.

#include <QSerialPort>
#include <QString>
#include <optional>

namespace deln {

// The platform's first serial port: "ttyS0" on Linux, "COM1" on Windows.
QString FirstSerialPortName();

// The device file a port name stands for: a name without a leading slash lives in /dev on
// Unix ("ttyS0" is /dev/ttyS0); full paths and Windows names are kept.
QString SystemLocation(const QString& name);

// Bytes the driver of an open port still holds for sending, or 0 where the system cannot tell.
qint64 DriverOutputPending(const QSerialPort& port);

// The stop bits in force on an open port when the system quietly took others than `wanted`, or
// nothing when it took them as asked.
std::optional<QSerialPort::StopBits> StopBitsSubstituted(const QSerialPort& port,
                                                         QSerialPort::StopBits wanted);

// What to do about a port the system refused with a permission error.
QString PermissionAdvice();

}  // namespace deln
