#pragma once

// The simulated meter: a register bank that takes request bytes off the line and answers them
// the way a meter of the family does. Time is injected (Advance), so tests are deterministic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "link/clock.h"
#include "link/device_data.h"
#include "link/frame.h"
#include "link/framer.h"
#include "link/register_table.h"
#include "link/registers.h"

namespace deln::sim {

using Bytes = std::vector<std::uint8_t>;

// The clock the meter starts with: Friday 14 June 2024, 10:30:00.
inline constexpr ClockBytes kDefaultStartClock = {0, 30, 10, 14, 5, 124, 5};

// What the meter holds in its registers, laid out as the program's record so that the one
// register table serves both ends; the clock and the flows come from the running meter instead of
// the record's fields. Plus the working point its measurements move around. The defaults are the
// meter under calibration.
struct RegisterBank : DeviceData {
    std::uint8_t deviceNumber = 1;  // the meter answers only requests with this number

    // The working point the last measured point moves around.
    float meanSpeed = 5.0f;        // m/s
    float meanOverheat = 4.4f;     // K at the mean speed
    float gasTemperature = 20.0f;  // deg C

    RegisterBank();
};

// The meter under calibration, and a reference meter of the same family with values of its own.
RegisterBank DeviceBank();
RegisterBank ReferenceBank();

// A flow line the meter sits on (the calibration stand, sim/stand.h). Without one, the meter's
// measurements move around its bank's working point.
class FlowLine {
  public:
    virtual ~FlowLine() = default;
    // The speed a meter with this bank reads now, m/s.
    virtual float Speed(const RegisterBank& bank) const = 0;
    // Speed (m/s), overheat (K), gas temperature and sensor temperature (deg C) as it reports
    // them now.
    virtual std::array<float, 4> Point(const RegisterBank& bank) const = 0;
};

// What the meter made of one request frame.
enum class RequestStatus {
    Served,       // answered or applied
    BadLength,    // the length field does not fit the frame
    BadChecksum,  // the checksum does not match
    BadHeader,    // the two fixed bytes after the device number are not 01 00
    OtherDevice,  // addressed to another device number
    Unsupported,  // unknown command, or a register the meter does not serve for it
    BadPayload,   // a write whose payload has the wrong length or a value the meter refuses
};

// Which writes the meter echoes. Every write it takes is applied all the same; a write it does
// not echo gets no reply at all.
enum class WriteEcho {
    All,        // every write, as the meters of the family do
    None,       // no write
    NoClosing,  // every write but the closing one (register 24)
};

struct RequestRecord {
    std::uint8_t device = 0;
    std::uint8_t command = 0;
    std::uint8_t reg = 0;
    Bytes payload;
    // The request as it came over the line: whatever arrived since the previous request (FF FF
    // for a well-formed one), the start marker, the content and the stop marker.
    Bytes frame;
    RequestStatus status = RequestStatus::Served;
    std::size_t replies = 0;  // reply frames the meter produced for it
};

class Meter {
  public:
    // Registers sent after a read of register 19, in order: the twenty composition registers
    // (the remainder last), then 41, 48, 49 and 51.
    static const std::array<std::uint8_t, 24> kAfterRegister19;

    // The log keeps the latest requests only, so a long run does not grow without bound.
    static constexpr std::size_t kLogLimit = 10000;

    explicit Meter(const RegisterBank& bank = DeviceBank(), ClockBytes start = kDefaultStartClock,
                   std::shared_ptr<const FlowLine> line = nullptr);

    // Bytes from the line, in any chunking. Returns the whole reply frames (FF FF, markers and
    // all) that the completed requests caused, in order. Bad requests get no reply, nor do the
    // writes the meter does not echo (SetEcho).
    std::vector<Bytes> Receive(std::span<const std::uint8_t> bytes);

    // Lets time pass: the clock runs, the flows accumulate, the measured point moves. A span
    // that is negative or not finite is ignored.
    void Advance(double seconds);

    // The value the meter sends for a register, in the register's width; nullopt for a register
    // it does not answer. Registers 19, 22 and 26 have an empty value.
    std::optional<Bytes> ValueBytes(std::uint8_t reg) const;

    const RegisterBank& Bank() const { return bank_; }
    std::uint8_t DeviceNumber() const { return bank_.deviceNumber; }
    void SetDeviceNumber(std::uint8_t number) { bank_.deviceNumber = number; }

    void SetEcho(WriteEcho echo) { echo_ = echo; }

    ClockBytes Clock() const;
    // False, and nothing changed, when a field is out of range or the day does not exist.
    bool SetClock(const ClockBytes& clock);

    float FlowRate() const;  // m3/h
    double DailyTotal() const { return daily_; }
    double ThirdTotal() const { return third_; }  // the month before the current accounting day
    // Speed (m/s), overheat (K), gas temperature and sensor temperature (deg C).
    std::array<float, 4> LastPoint() const;

    const std::deque<RequestRecord>& Log() const { return log_; }
    std::uint64_t RequestCount() const { return requestCount_; }
    void ClearLog() { log_.clear(); }

  private:
    std::vector<Bytes> Handle(const Packet& content, Bytes frame);
    std::vector<Bytes> Read(std::uint8_t reg, RequestStatus& status) const;
    std::vector<Bytes> Write(std::uint8_t reg, std::span<const std::uint8_t> payload,
                             RequestStatus& status);
    Bytes Reply(Command command, std::uint8_t reg, std::span<const std::uint8_t> value) const;
    Bytes Value(const RegisterInfo& r) const;
    DeviceData Record() const;
    Bytes TakeFrame(const Packet& content);

    float SpeedAt(double elapsed) const;
    float RateAt(double elapsed) const;
    std::int64_t AccountingDay() const;
    int AccountingMonth(std::int64_t accountingDay) const;
    void StartTotals();

    RegisterBank bank_;
    std::int64_t seconds_ = 0;  // the clock, as seconds since 1970-01-01 00:00 on its own calendar
    double fraction_ = 0;       // part of a second not yet on the clock
    int weekday_ = 0;           // kept as set and stepped at midnight, as a clock chip does
    double elapsed_ = 0;        // time the meter has run, for the moving measurements
    double daily_ = 0;
    double third_ = 0;
    std::int64_t accountingDay_ = 0;

    WriteEcho echo_ = WriteEcho::All;

    std::shared_ptr<const FlowLine> line_;
    PacketFramer framer_;
    Bytes history_;  // bytes received since the end of the last request
    std::deque<RequestRecord> log_;
    std::uint64_t requestCount_ = 0;
};

}  // namespace deln::sim
