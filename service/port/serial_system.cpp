/*
 * Answers the port layer's questions to the system, with the Windows or Unix branch chosen at
 * compile time. Where a query fails, the answer is the neutral one, 0 bytes or no substitution, so
 * callers need no error path.
 */
#include "service/port/serial_system.h"

#include "service/text/texts.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <sys/ioctl.h>
#include <termios.h>
#else
#error "app/serial_system.cpp has branches for Windows and Unix only: add one for this system"
#endif

namespace deln {

QString FirstSerialPortName() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("ttyS0");
#endif
}

QString SystemLocation(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    if (name.startsWith(QLatin1Char('/'))) {
        return name;
    }
    return QStringLiteral("/dev/") + name;
#endif
}

// The count covers only the driver's queue; bytes still in QSerialPort's own buffer are added by
// the caller. A failed query gives 0, which leaves that buffer as the caller's only measure.
qint64 DriverOutputPending(const QSerialPort& port) {
    if (!port.isOpen()) {
        return 0;
    }
#if defined(Q_OS_WIN)
    COMSTAT status{};
    DWORD errors = 0;
    if (::ClearCommError(port.handle(), &errors, &status)) {
        return status.cbOutQue;
    }
#elif defined(TIOCOUTQ)
    int pending = 0;
    if (::ioctl(port.handle(), TIOCOUTQ, &pending) == 0) {
        return pending;
    }
#endif
    return 0;
}

std::optional<QSerialPort::StopBits> StopBitsSubstituted(const QSerialPort& port,
                                                         QSerialPort::StopBits wanted) {
#ifdef Q_OS_WIN
    // The driver takes 1.5 stop bits or refuses them, and QSerialPort reports a refusal.
    Q_UNUSED(port);
    Q_UNUSED(wanted);
#else
    // termios has no 1.5 stop bits, and QSerialPort then sets 1 without a word.
    termios tio{};
    // Only a request for 1.5 can be changed silently, so other values skip the system call.
    if (wanted == QSerialPort::OneAndHalfStop && ::tcgetattr(port.handle(), &tio) == 0) {
        // CSTOPB set means two stop bits, clear means one.
        return (tio.c_cflag & CSTOPB) != 0 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    }
#endif
    return std::nullopt;
}

QString PermissionAdvice() {
#ifdef Q_OS_WIN
    return Tr(DELN_TR_NOOP("deln", "Порт занят другой программой."));
#else
    return Tr(DELN_TR_NOOP(
        "deln",
        "Порт занят другой программой, или пользователь не входит в группу dialout (sudo usermod "
        "-aG dialout $USER, затем войти в систему заново)."));
#endif
}

}  // namespace deln
