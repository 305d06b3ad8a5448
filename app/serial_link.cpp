/*
 * Supplies the starting settings of the two meters' ports and decides how an open link takes new
 * settings: a changed name closes and reopens the port, while any other change is applied in
 * place.
 */
#include "app/serial_link.h"

#include <utility>

namespace deln {

QString FirstSerialPortName() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("ttyS0");
#endif
}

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

QString SystemLocation(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    // "ttyS0" becomes "/dev/ttyS0"; a name that starts with a slash is taken as a full path and
    // kept.
    if (name.startsWith(QLatin1Char('/'))) {
        return name;
    }
    return QStringLiteral("/dev/") + name;
#endif
}

SerialLink::SerialLink(PortSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

SerialLink::~SerialLink() = default;

void SerialLink::setSettings(const PortSettings& settings) {
    if (settings == settings_) {
        return;
    }
    const bool wasOpen = isOpen();
    const bool renamed = settings.name != settings_.name;
    // The old port is closed while settings_ still names it; reopening waits until the new name is
    // stored.
    if (wasOpen && renamed) {
        close();
    }
    settings_ = settings;
    // A closed link only remembers the settings; nothing is opened on its behalf.
    if (!wasOpen) {
        return;
    }
    if (renamed) {
        open();
    } else {
        applySettings();
    }
}

}  // namespace deln
