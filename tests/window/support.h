#pragma once

// What the window tests share: an in-memory port, reply building, a window with recorded
// messages, and reading any control's text by name.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/widgets/string_grid.h"
#include "link/frame.h"
#include "link/register_table.h"
#include "link/registers.h"
#include "service/port/serial_port.h"
#include "service/session/session.h"

namespace testing_support {

// Where the fields of a request frame lie.
using deln::kFrameCommand;
using deln::kFrameDevice;
using deln::kFramePayload;
using deln::kFrameRegister;
using deln::kFrameTail;

// The engineer's typing in a value cell of the device's grids, as the grid hands it to the
// session at every keystroke.
inline void TypeCell(TForm1& form, deln::Grid grid, int row, const QString& text) {
    form.MeterSession().Device().SetEdit({grid, row}, text.toStdString(), deln::EditOrigin::Typed);
}

// A value cell of the device's grids as the meter reported it: a decoded reply for the row's
// register, handed to the session as the line channel hands it.
inline void HoldCell(TForm1& form, deln::Grid grid, int row, const QString& text) {
    deln::DecodeResult reply;
    reply.accepted = true;
    if (const deln::RegisterInfo* r = deln::FindByRow(grid, row)) {
        reply.reg = r->reg;
    }
    reply.show.push_back({grid == deln::Grid::Composition ? deln::Target::CompositionCell
                                                          : deln::Target::ParameterCell,
                          row, text.toStdString()});
    form.MeterSession().Device().Accept(reply);
}

// Parameter cells that pass every step of the write, by row.
inline const QList<std::pair<int, QString>> kValidParameters = {
    {deln::param_row::kDiameter, "150"},
    {deln::param_row::kA, "0,5"},
    {deln::param_row::kB, "2"},
    {deln::param_row::kN, "0,25"},
    {deln::param_row::kLowerSpeedLimit, "10"},
    {deln::param_row::kSpeedCoefficient, "5"},
    {deln::param_row::kDayStart, "3600"},
    {deln::param_row::kDensity, "1,25"}};

inline int RegisterOf(const QByteArray& frame) {
    return frame.size() > kFrameRegister ? static_cast<std::uint8_t>(frame.at(kFrameRegister)) : -1;
}

inline QByteArray PayloadOf(const QByteArray& frame) {
    return frame.mid(kFramePayload, frame.size() - kFramePayload - kFrameTail);
}

// The registers of the frames written, in order.
inline QList<int> RegistersOf(const QList<QByteArray>& frames) {
    QList<int> out;
    for (const QByteArray& f : frames) {
        out << RegisterOf(f);
    }
    return out;
}

// A port in memory: records what is written, can make a write short or fail, can fail to open,
// and can inject received bytes or vanish.
class MemoryPort : public deln::SerialPort {
  public:
    explicit MemoryPort(deln::PortSettings settings, QObject* parent = nullptr)
        : deln::SerialPort(std::move(settings), parent) {
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, this, [this] { timedOut(); });
    }

    void open() override {
        ++opens;
        if (!openError.empty()) {
            throw deln::PortError(openError);
        }
        open_ = true;
    }
    void close() override {
        if (open_) {
            ++closes;
        }
        open_ = false;
    }
    bool isOpen() const override { return open_; }

    void startWrite(const QByteArray& bytes, int timeoutMs, deln::WriteDone done) override {
        if (!open_) {
            throw deln::PortError("Порт " + name().toStdString() + " не открыт");
        }
        const int reg = RegisterOf(bytes);
        if (!writeError.empty() && (!failRegister || *failRegister == reg)) {
            throw deln::PortError(writeError);
        }
        if (pending_) {
            throw std::logic_error("a second write while one is under way");
        }
        lastTimeout = timeoutMs;
        started.append(bytes);
        if (hold) {
            // Nothing leaves until the line is let go or the time-out (scaled) has passed.
            pending_ = Pending{bytes, std::move(done)};
            deadline_.start(std::max(1, static_cast<int>(timeoutMs * timeScale)));
            return;
        }
        const qint64 missing = shortRegister ? (*shortRegister == reg ? 1 : 0) : shortBy;
        const qint64 taken = std::max<qint64>(0, bytes.size() - missing);
        writes.append(bytes.left(taken));
        if (onWrite) {
            onWrite(bytes);
        }
        done({taken, nullptr});
    }
    void abandonWrite() override {
        deadline_.stop();
        pending_.reset();
    }
    // The held line is let go: the frame under way leaves whole, and so does every later one.
    void release() {
        hold = false;
        if (pending_) {
            deadline_.stop();
            Pending p = std::move(*pending_);
            pending_.reset();
            writes.append(p.bytes);
            if (onWrite) {
                onWrite(p.bytes);
            }
            p.done({p.bytes.size(), nullptr});
        }
    }
    bool writing() const { return pending_.has_value(); }

    void inject(const QByteArray& bytes) { Q_EMIT received(bytes); }
    // Like a driver that refuses a speed: the port keeps the one it has.
    QString applySettings(deln::PortSettings& s) override {
        if (refusedBaud && *refusedBaud == s.baudRate) {
            s.baudRate = runningBaud;
            return QStringLiteral("Порт %1 не принял настройки: %2 (Invalid argument)")
                .arg(name(), deln::DescribeBaudRate(*refusedBaud));
        }
        runningBaud = s.baudRate;
        return {};
    }
    void vanish(const QString& message) {
        open_ = false;
        if (pending_) {
            // The write under way reports it, as a real port's does.
            deadline_.stop();
            Pending p = std::move(*pending_);
            pending_.reset();
            p.done({0, std::make_exception_ptr(deln::PortError(message.toStdString()))});
            return;
        }
        Q_EMIT vanished(message);
    }

    std::string openError;                           // open() throws this
    std::string writeError;                          // startWrite() throws this
    std::optional<int> failRegister;                 // ... only for frames of this register
    qint64 shortBy = 0;                              // a write leaves this many bytes fewer
    std::optional<int> shortRegister;                // or: one byte short for this register only
    std::function<void(const QByteArray&)> onWrite;  // runs as a frame leaves
    bool hold = false;       // a held line (CTS off): writes wait for release() or time out
    double timeScale = 1.0;  // of a held write's time-out, so tests need not wait seconds
    std::optional<qint32> refusedBaud;  // applySettings() refuses this speed
    qint32 runningBaud = 4800;
    QList<QByteArray> writes;
    QList<QByteArray> started;  // every frame handed to the port, whether it left or not
    int lastTimeout = 0;
    int opens = 0;
    int closes = 0;

  private:
    struct Pending {
        QByteArray bytes;
        deln::WriteDone done;
    };
    void timedOut() {
        if (!pending_) {
            return;
        }
        Pending p = std::move(*pending_);
        pending_.reset();
        p.done({0, nullptr});  // nothing left: what was held is dropped
    }

    bool open_ = false;
    std::optional<Pending> pending_;
    QTimer deadline_;
};

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        out.append(static_cast<char>(v));
    }
    return out;
}

inline QByteArray Float(float value) {
    QByteArray out(4, '\0');
    std::memcpy(out.data(), &value, 4);  // little-endian machine, as the meter
    return out;
}

// The content of a reply (between the markers) for `reg` with `value` from meter `device`, with
// the length and a correct checksum, or the given checksum.
inline QByteArray ReplyContent(std::uint8_t reg, const QByteArray& value, int checksum = -1,
                               std::uint8_t device = 1) {
    QByteArray summed = Bytes({device, 1, 0, 2, reg}) + value;
    const int length = static_cast<int>(summed.size());
    int sum = 0;
    for (char c : summed) {
        sum += static_cast<std::uint8_t>(c);
    }
    if (checksum >= 0) {
        sum = checksum;
    }
    return Bytes({length & 0xFF, length >> 8}) + summed + Bytes({sum & 0xFF, (sum >> 8) & 0xFF});
}

inline QByteArray Framed(const QByteArray& content) {
    return QByteArrayLiteral("VARNHEADER") + content + QByteArrayLiteral("VARNFOOTER");
}

// A window over two in-memory ports whose messages are recorded instead of shown.
struct Window {
    Window()
        : port1(new MemoryPort(deln::DevicePortSettings(QStringLiteral("ttyS0")))),
          port2(new MemoryPort(deln::ReferencePortSettings(QStringLiteral("ttyS0")))),
          form(std::make_unique<TForm1>(port1, port2)) {
        form->SetMessageHook([this](const QString& text) { messages << text; });
    }

    MemoryPort* port1;
    MemoryPort* port2;
    std::unique_ptr<TForm1> form;
    QStringList messages;
};

// The text a control shows: "Edit7", "GroupBox2" (its caption), "StringGrid3:1:5" (column 1,
// row 5). Fails the lookup loudly with a marker text.
inline QString TextOf(const QWidget& root, const QString& locator) {
    const QStringList parts = locator.split(QLatin1Char(':'));
    QObject* found = root.findChild<QObject*>(parts[0]);
    if (found == nullptr) {
        return QStringLiteral("<no control %1>").arg(parts[0]);
    }
    if (auto* grid = qobject_cast<deln::StringGrid*>(found); grid && parts.size() == 3) {
        return grid->cell(parts[1].toInt(), parts[2].toInt());
    }
    if (auto* e = qobject_cast<QLineEdit*>(found)) {
        return e->text();
    }
    if (auto* l = qobject_cast<QLabel*>(found)) {
        return l->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(found)) {
        return g->title();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(found)) {
        return b->text();
    }
    if (auto* a = qobject_cast<QAction*>(found)) {
        return a->text();
    }
    return QStringLiteral("<no text in %1>").arg(locator);
}

// One timeout of a window timer, run as the timer runs it (through the window's guard).
inline void Tick(QTimer* timer) {
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

}  // namespace testing_support
