/*
 * Builds the starting settings of the two port roles, words each line setting for messages, and
 * moves new settings onto a port that may be open. setSettings works through the derived port's
 * isOpen, close, open and applySettings, and settings_ always ends up as what the port was told or
 * what it reports back.
 */
#include "service/port/serial_port.h"

#include <utility>

#include "service/text/texts.h"

namespace deln {

PortSettings DevicePortSettings(const QString& name) {
    PortSettings s;
    s.name = name;
    s.baudRate = 4800;
    return s;
}

PortSettings ReferencePortSettings(const QString& name) {
    PortSettings s;
    s.name = name;
    s.baudRate = 9600;
    return s;
}

QString DescribeBaudRate(qint32 rate) {
    return Tr(DELN_TR_NOOP("deln", "скорость %1")).arg(rate);
}

QString DescribeDataBits(QSerialPort::DataBits bits) {
    // The enumerators of DataBits equal their bit counts, Data8 being 8, so the cast gives the
    // number to show.
    return Tr(DELN_TR_NOOP("deln", "биты данных %1")).arg(static_cast<int>(bits));
}

// StopBits cannot be shown by its number as the data bits are: OneAndHalfStop has the value 3. A
// value outside the three cases still gets a text, with its bare number.
QString DescribeStopBits(QSerialPort::StopBits bits) {
    switch (bits) {
        case QSerialPort::OneStop:
            return Tr(DELN_TR_NOOP("deln", "стоповые биты 1"));
        case QSerialPort::OneAndHalfStop:
            return Tr(DELN_TR_NOOP("deln", "стоповые биты 1,5"));
        case QSerialPort::TwoStop:
            return Tr(DELN_TR_NOOP("deln", "стоповые биты 2"));
    }
    return Tr(DELN_TR_NOOP("deln", "стоповые биты %1")).arg(static_cast<int>(bits));
}

QString DescribeParity(QSerialPort::Parity parity) {
    switch (parity) {
        case QSerialPort::NoParity:
            return Tr(DELN_TR_NOOP("deln", "чётность нет"));
        case QSerialPort::EvenParity:
            return Tr(DELN_TR_NOOP("deln", "чётность чёт"));
        case QSerialPort::OddParity:
            return Tr(DELN_TR_NOOP("deln", "чётность нечёт"));
        case QSerialPort::SpaceParity:
            return Tr(DELN_TR_NOOP("deln", "чётность пробел"));
        case QSerialPort::MarkParity:
            return Tr(DELN_TR_NOOP("deln", "чётность маркер"));
    }
    return Tr(DELN_TR_NOOP("deln", "чётность %1")).arg(static_cast<int>(parity));
}

QString DescribeFlowControl(QSerialPort::FlowControl flow) {
    switch (flow) {
        case QSerialPort::NoFlowControl:
            return Tr(DELN_TR_NOOP("deln", "управление потоком нет"));
        case QSerialPort::HardwareControl:
            return Tr(DELN_TR_NOOP("deln", "управление потоком RTS/CTS"));
        case QSerialPort::SoftwareControl:
            return Tr(DELN_TR_NOOP("deln", "управление потоком XON/XOFF"));
    }
    return Tr(DELN_TR_NOOP("deln", "управление потоком %1")).arg(static_cast<int>(flow));
}

SerialPort::SerialPort(PortSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

SerialPort::~SerialPort() = default;

void SerialPort::setSettings(const PortSettings& settings) {
    if (settings == settings_) {
        return;
    }
    // Read before close(), after which isOpen() is false and a renamed port would not be opened
    // again.
    const bool wasOpen = isOpen();
    const bool renamed = settings.name != settings_.name;
    if (wasOpen && renamed) {
        close();
    }
    // Stored before open(), which reads the name and line settings from here. If open() throws,
    // the new settings stay and the port is closed.
    settings_ = settings;
    if (!wasOpen) {
        return;
    }
    if (renamed) {
        open();
        return;
    }
    // applySettings overwrites refused fields in this copy. With 9600 in force and 19200 refused,
    // inForce comes back with 9600.
    PortSettings inForce = settings;
    const QString refused = applySettings(inForce);
    settings_ = inForce;
    // Emitted before the throw, so listeners learn the settings in force even when one was
    // refused.
    Q_EMIT inUse();
    if (!refused.isEmpty()) {
        throw PortError(refused.toStdString());
    }
}

}  // namespace deln
