#pragma once

// A window whose device port is wired to a simulated meter's register bank: every frame the
// window writes is answered at once as the meter answers it.

#include <QByteArray>
#include <QCoreApplication>
#include <QTest>
#include <cstdint>

#include "sim/meter.h"
#include "support.h"

namespace testing_support {

struct MeterWindow : Window {
    MeterWindow() {
        port1->onWrite = [this](const QByteArray& frame) {
            if (silent) {
                return;
            }
            const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
            for (const auto& reply :
                 meter.Receive({data, static_cast<std::size_t>(frame.size())})) {
                port1->inject(QByteArray(reinterpret_cast<const char*>(reply.data()),
                                         static_cast<qsizetype>(reply.size())));
            }
        };
    }

    // F1, and the replies taken in.
    void read() {
        form->N18->trigger();
        QCoreApplication::processEvents();
    }

    deln::sim::Meter meter;
    bool silent = false;  // the meter takes requests but never answers
};

}  // namespace testing_support
