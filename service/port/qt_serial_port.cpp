#include "service/port/qt_serial_port.h"

#include <algorithm>
#include <stdexcept>

#include "service/port/serial_system.h"

namespace deln {

namespace {

std::string Text(const QString& s) {
    return s.toStdString();
}

}  // namespace

QtSerialPort::QtSerialPort(PortSettings settings, QObject* parent)
    : SerialPort(std::move(settings), parent) {
    // The slot only hands the bytes on; the packet framer queues the dispatch to the event loop.
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::onError);
    watch_.setInterval(1);
    watch_.setTimerType(Qt::PreciseTimer);
    connect(&watch_, &QTimer::timeout, this, &QtSerialPort::checkWrite);
}

QtSerialPort::~QtSerialPort() {
    // Closed here, while this object is whole, so no error signal reaches a half-destroyed one.
    disconnect(&port_, nullptr, this, nullptr);
    pending_.reset();
    port_.close();
}

QString QtSerialPort::location() const {
    return SystemLocation(name());
}

void QtSerialPort::configure() {
    const PortSettings& s = settings();
    port_.setBaudRate(s.baudRate);
    port_.setDataBits(s.dataBits);
    port_.setStopBits(s.stopBits);
    port_.setParity(s.parity);
    port_.setFlowControl(s.flowControl);
}

void QtSerialPort::open() {
    if (port_.isOpen()) {
        return;
    }
    port_.setPortName(name());
    configure();
    port_.setReadBufferSize(kPortBufferSize);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port_.error();
        const QString reason = port_.errorString();
        port_.clearError();
        QString message;
        switch (error) {
            case QSerialPort::PermissionError:
                message = tr("Нет доступа к порту %1: %2. %3")
                              .arg(location(), reason, PermissionAdvice());
                break;
            case QSerialPort::DeviceNotFoundError:
                message = tr("Порт %1 не найден: %2").arg(location(), reason);
                break;
            default:
                message = tr("Не удалось открыть порт %1: %2").arg(location(), reason);
                break;
        }
        throw PortError(Text(message));
    }
    // DTR is held off. A pseudo-terminal has no modem lines: the failure is of no concern.
    if (!port_.setDataTerminalReady(false)) {
        port_.clearError();
    }
    Q_EMIT inUse();
}

void QtSerialPort::close() {
    if (port_.isOpen()) {
        port_.close();
    }
    port_.clearError();
    if (pending_) {
        finishWrite({0, std::make_exception_ptr(writeError(tr("порт закрыт")))});
    }
}

bool QtSerialPort::isOpen() const {
    return port_.isOpen();
}

QString QtSerialPort::applySettings(PortSettings& settings) {
    if (!port_.isOpen()) {
        return {};
    }
    QStringList refused;
    // Each setter in turn; a refused one is named with the system's reason and the port's own
    // value goes back into the settings.
    auto apply = [&](bool taken, const QString& wanted, auto& field, auto inForce) {
        if (taken) {
            return;
        }
        refused << QStringLiteral("%1 (%2)").arg(wanted, port_.errorString());
        port_.clearError();
        field = inForce;
    };
    apply(port_.setBaudRate(settings.baudRate), DescribeBaudRate(settings.baudRate),
          settings.baudRate, port_.baudRate());
    apply(port_.setDataBits(settings.dataBits), DescribeDataBits(settings.dataBits),
          settings.dataBits, port_.dataBits());
    apply(port_.setStopBits(settings.stopBits), DescribeStopBits(settings.stopBits),
          settings.stopBits, port_.stopBits());
    apply(port_.setParity(settings.parity), DescribeParity(settings.parity), settings.parity,
          port_.parity());
    apply(port_.setFlowControl(settings.flowControl), DescribeFlowControl(settings.flowControl),
          settings.flowControl, port_.flowControl());
    if (const auto inForce = StopBitsSubstituted(port_, settings.stopBits)) {
        refused << tr("%1 (система знает только 1 и 2 стоповых бита, действует %2)")
                       .arg(DescribeStopBits(settings.stopBits), *inForce == QSerialPort::TwoStop
                                                                     ? QStringLiteral("2")
                                                                     : QStringLiteral("1"));
        settings.stopBits = *inForce;
    }
    port_.clearError();
    if (refused.isEmpty()) {
        return {};
    }
    return tr("Порт %1 не принял настройки: %2. Оставлены прежние.")
        .arg(location(), refused.join(QStringLiteral("; ")));
}

qint64 QtSerialPort::systemPending() const {
    return DriverOutputPending(port_);
}

PortError QtSerialPort::writeError(const QString& reason) const {
    return PortError(Text(tr("Ошибка записи в порт %1: %2").arg(location(), reason)));
}

void QtSerialPort::startWrite(const QByteArray& bytes, int timeoutMs, WriteDone done) {
    if (!port_.isOpen()) {
        throw PortError(Text(tr("Порт %1 не открыт").arg(location())));
    }
    if (pending_) {
        throw std::logic_error("a second write on a port whose write is under way");
    }
    const QDeadlineTimer deadline(timeoutMs);
    const qint64 taken = port_.write(bytes);
    if (taken < 0) {
        const QString reason = port_.errorString();
        port_.clearError();
        throw writeError(reason);
    }
    pending_ = Pending{taken, deadline, std::move(done)};
    watch_.start();
}

void QtSerialPort::abandonWrite() {
    watch_.stop();
    pending_.reset();
}

void QtSerialPort::checkWrite() {
    if (!pending_) {
        watch_.stop();
        return;
    }
    // QSerialPort hands its buffer to the driver from the event loop; flow control may then hold
    // the bytes in the driver.
    const qint64 left = port_.bytesToWrite() + systemPending();
    if (left > 0 && !pending_->deadline.hasExpired()) {
        return;
    }
    if (left > 0) {
        // What did not go out in time is dropped, not sent late.
        port_.clear(QSerialPort::Output);
    }
    port_.clearError();
    finishWrite({std::max<qint64>(0, pending_->taken - left), nullptr});
}

void QtSerialPort::finishWrite(WriteResult result) {
    watch_.stop();
    if (!pending_) {
        return;
    }
    // Taken out first: `done` may start the next write.
    const WriteDone done = std::move(pending_->done);
    pending_.reset();
    done(result);
}

void QtSerialPort::onReadyRead() {
    const QByteArray data = port_.readAll();
    if (!data.isEmpty()) {
        Q_EMIT received(data);
    }
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
        error != QSerialPort::ResourceError) {
        return;
    }
    // A vanished port keeps reporting this error in a tight loop while it stays open.
    if (!port_.isOpen()) {
        return;
    }
    // The port's own error text is stale by now (it may name an earlier, harmless failure).
    const QString reason = error == QSerialPort::ResourceError ? tr("устройство отключено")
                           : error == QSerialPort::ReadError ? tr("ошибка чтения")
                                                             : tr("ошибка записи");
    port_.close();
    port_.clearError();
    if (pending_) {
        // The write under way reports it, as its error.
        finishWrite({0, std::make_exception_ptr(writeError(reason))});
        return;
    }
    Q_EMIT vanished(tr("Связь с портом %1 потеряна: %2. Порт закрыт.").arg(location(), reason));
}

}  // namespace deln
