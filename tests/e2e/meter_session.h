#pragma once

// The whole program against the simulated meter: deln-sim runs as a process of its own and
// serves a pseudo-terminal, the real window opens it through the QSerialPort-backed port as the
// program does, and the meter's trace tells what arrived on the line.

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/dialogs/port_dialog.h"
#include "app/main_window.h"
#include "app/widgets/string_grid.h"
#include "link/frame.h"
#include "link/trace.h"
#include "service/port/com_data_packet.h"
#include "service/port/qt_serial_port.h"
#include "service/port/serial_port.h"
#include "sim/bus.h"
#include "sim/meter.h"

namespace e2e {

// CI runs everything under the sanitizers on two cores: every wait is bounded, none is short.
inline constexpr int kWaitMs = 20000;

inline QByteArray ToQt(std::span<const std::uint8_t> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// The request frame as the program must put it on the line.
inline QByteArray Frame(std::uint8_t device, deln::Command command, std::uint8_t reg,
                        const QByteArray& payload = {}) {
    const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
    return ToQt(deln::BuildFrame(device, command, reg, bytes));
}

// The register a request frame is about, for readable failure output.
inline int RegisterOf(const QByteArray& frame) {
    return frame.size() > 18 ? static_cast<std::uint8_t>(frame[18]) : -1;
}

inline QString Registers(const QList<QByteArray>& frames) {
    QStringList regs;
    for (const QByteArray& f : frames) {
        regs << QString::number(RegisterOf(f));
    }
    return regs.join(QLatin1Char(' '));
}

// deln-sim in a process of its own, with the trace of the requests it received.
class SimProcess {
  public:
    ~SimProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }

    bool start(const QStringList& options, QString& error) {
        if (!dir_.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        tracePath_ = dir_.filePath(QStringLiteral("trace"));
        referenceTracePath_ = dir_.filePath(QStringLiteral("reference-trace"));
        const bool reference = options.contains(QStringLiteral("--reference"));
        // The simulator's own complaints (and sanitizer reports) show in the test's output.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList traces{QStringLiteral("--trace"), tracePath_};
        if (reference) {
            traces << QStringLiteral("--reference-trace") << referenceTracePath_;
        }
        process_.start(QStringLiteral(DELN_SIM_PATH), options + traces);
        if (!process_.waitForStarted(kWaitMs)) {
            error = QStringLiteral("deln-sim did not start: ") + process_.errorString();
            return false;
        }
        if (!readPath("device: ", devicePath_, error)) {
            return false;
        }
        return !reference || readPath("reference: ", referencePath_, error);
    }

    // A line on the simulator's standard input: a command for the stand.
    bool say(const QByteArray& line) {
        const QByteArray text = line + '\n';
        return process_.write(text) == text.size();
    }

    // Waits for this line on the simulator's standard output; the lines before it are skipped.
    bool waitLine(const QString& line) {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine()) {
                    if (QString::fromUtf8(process_.readLine().trimmed()) == line) {
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
    }

    QString devicePath() const { return devicePath_; }
    QString referencePath() const { return referencePath_; }

    // Every request frame the meter has received so far, in order. Only whole lines count: the
    // simulator may be writing the next one.
    QList<QByteArray> requests() const { return framesIn(tracePath_); }
    QList<QByteArray> referenceRequests() const { return framesIn(referenceTracePath_); }

    // Ends the simulator as a pulled cable would: without a word.
    void kill() {
        process_.kill();
        process_.waitForFinished(kWaitMs);
    }

    // Ends it normally; true when it stopped cleanly (exit code 0, no sanitizer report).
    bool stop() {
        if (process_.state() == QProcess::NotRunning) {
            return false;
        }
        process_.terminate();
        return process_.waitForFinished(kWaitMs) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }

  private:
    // One "device: PATH" or "reference: PATH" line of the simulator.
    bool readPath(const QByteArray& prefix, QString& path, QString& error) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(kWaitMs)) {
                error = QStringLiteral("deln-sim printed no ") + QString::fromUtf8(prefix);
                return false;
            }
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith(prefix)) {
            error = QStringLiteral("unexpected line of deln-sim: ") + QString::fromUtf8(line);
            return false;
        }
        path = QString::fromUtf8(line.mid(prefix.size()));
        return true;
    }

    static QList<QByteArray> framesIn(const QString& tracePath) {
        QFile file(tracePath);
        QList<QByteArray> frames;
        if (!file.open(QIODevice::ReadOnly)) {
            return frames;
        }
        const QByteArray text = file.readAll();
        const QList<QByteArray> lines = text.left(text.lastIndexOf('\n') + 1).split('\n');
        for (const QByteArray& line : lines) {
            const auto r = deln::ParseTraceLine(line.toStdString());
            if (r && r->direction == "RX") {
                frames << ToQt(r->bytes);
            }
        }
        return frames;
    }

    QTemporaryDir dir_;
    QString tracePath_;
    QString referenceTracePath_;
    QString devicePath_;
    QString referencePath_;
    QProcess process_;
};

// The program's main window on the simulated meter, shown and active so its menu keys work,
// with its messages recorded instead of shown.
class Session {
  public:
    // The meter answers to `deviceNumber`; `simOptions` add faults.
    bool start(const QStringList& simOptions, std::uint8_t deviceNumber, QString& error) {
        return start(simOptions, std::vector<std::uint8_t>{deviceNumber}, error);
    }
    // A meter for each number, all on the one line, as deln-sim makes them.
    bool start(const QStringList& simOptions, const std::vector<std::uint8_t>& deviceNumbers,
               QString& error) {
        QStringList numbers;
        for (const std::uint8_t n : deviceNumbers) {
            numbers << QString::number(n);
        }
        const QStringList number{QStringLiteral("--device-number"), numbers.join(QLatin1Char(','))};
        started = std::time(nullptr);
        if (!sim.start(simOptions + number, error)) {
            return false;
        }
        banks_ = deln::sim::BanksFor(deln::sim::DeviceBank(), deviceNumbers, true);
        // The ports as main() makes them.
        form = std::make_unique<TForm1>(
            new deln::QtSerialPort(deln::DevicePortSettings(sim.devicePath())),
            new deln::QtSerialPort(deln::ReferencePortSettings(sim.referencePath().isEmpty()
                                                                   ? deln::FirstSerialPortName()
                                                                   : sim.referencePath())));
        if (calibrationView) {
            form->ShowCalibrationView();
        }
        form->SetMessageHook([this](const QString& text) { messages << text; });
        QObject::connect(form->ComPort1, &deln::SerialPort::received, form.get(),
                         [this](const QByteArray& bytes) { received_ += bytes; });
        form->OpenAtStart();
        if (!form->ComPort1->isOpen()) {
            error = QStringLiteral("the window did not open ") + sim.devicePath() + ": " +
                    messages.join(QLatin1Char('|'));
            return false;
        }
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            error = QStringLiteral("the window did not become active");
            return false;
        }
        return true;
    }

    // The window first, so the port is closed before the meter goes.
    bool stop() {
        form.reset();
        return sim.stop();
    }

    // The key, then the wait until its command has left the lines (the window does not block
    // while its frames go out).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form.get(), key, modifiers);
        QVERIFY2(QTest::qWaitFor([this] { return !form->LinesBusy(); }, kWaitMs),
                 "the command still has the line");
    }

    // A click on the box itself, where a user clicks.
    static void click(QCheckBox* box) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect target =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, target.center());
    }

    // The meter has received at least `count` requests.
    bool waitRequests(qsizetype count) {
        return QTest::qWaitFor([&] { return sim.requests().size() >= count; }, kWaitMs);
    }

    // Every reply the meter gives to the requests it received has reached the window and been
    // handed to the reply decoding. How many replies that is, the simulator's own meter says.
    bool waitAnswered() {
        return QTest::qWaitFor(
            [&] {
                return received_.count("VARNFOOTER") >= expectedReplies() &&
                       form->ComDataPacket1->pending() == 0;
            },
            kWaitMs);
    }

    // The bank of the first meter, and of every meter on the line.
    const deln::sim::RegisterBank& bank() const { return banks_.front(); }
    const std::vector<deln::sim::RegisterBank>& banks() const { return banks_; }

    bool calibrationView = false;  // as with --calibration; set before start()
    SimProcess sim;
    std::unique_ptr<TForm1> form;
    QStringList messages;
    std::time_t started = 0;  // just before the meter's clock was set from the PC's

  private:
    qsizetype expectedReplies() const {
        std::vector<deln::sim::Meter> meters(banks_.begin(), banks_.end());
        deln::sim::Bus line(std::move(meters));
        qsizetype replies = 0;
        for (const QByteArray& frame : sim.requests()) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
            replies += static_cast<qsizetype>(
                line.Receive({data, static_cast<std::size_t>(frame.size())}).size());
        }
        return replies;
    }

    std::vector<deln::sim::RegisterBank> banks_{deln::sim::DeviceBank()};
    QByteArray received_;
};

// Answers the port settings dialog as the engineer does: a new path typed over the name, OK.
// Types `text` into the value cell of the row named `name`, as the engineer does: the cell's
// editor opened, its text replaced key by key, Enter. False when no row has that name.
inline bool TypeValue(deln::StringGrid& grid, const QString& name, const QString& text) {
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.cell(0, r) != name) {
            continue;
        }
        grid.setCurrentCell(r, 1);
        grid.editItem(grid.item(r, 1));
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.model()->index(r, 1)));
        if (editor == nullptr) {
            return false;
        }
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        // Key by key with the character as the key's text: Cyrillic too.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        return grid.cell(1, r) == text;
    }
    return false;
}

inline void ChooseInPortDialog(const QString& path) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, tries = 0]() mutable {
        if (++tries > 1000) {
            // No such dialog came up: close whatever holds the test instead of hanging it.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
            poll->deleteLater();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<deln::PortSettingsDialog*>(w);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            auto* name = dialog->findChild<QComboBox*>(QStringLiteral("PortName"));
            name->lineEdit()->selectAll();
            QTest::keyClicks(name->lineEdit(), path);
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("Buttons"));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            poll->deleteLater();
            return;
        }
    });
    poll->start(20);
}

// A test's cleanup: the session ends, and the simulated meter must have ended cleanly unless
// the test killed it.
inline void EndSession(std::unique_ptr<Session>& session, bool meterKilled) {
    if (!session) {
        return;
    }
    const bool clean = session->stop();
    session.reset();
    if (!meterKilled) {
        QVERIFY2(clean, "deln-sim did not end cleanly");
    }
}

}  // namespace e2e
