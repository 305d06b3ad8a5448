/*
 * Answers request bytes with reply frames on behalf of a simulated meter, and moves its clock,
 * flow totals and measurements as time is injected. Received bytes go both to the framer and to
 * history_; each content the framer completes is paired with its raw bytes, checked, passed to a
 * register read or write, and logged with its outcome. Reads encode a fresh record built from
 * bank_ and the running state, so the clock and flows in a reply belong to the moment of the
 * request. The clock, the weekday and accountingDay_ have to move together, which is why SetClock
 * and Advance update them as a set.
 */
#include "sim/meter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "link/bytes.h"

namespace deln::sim {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr double kMaxStep = 600;  // seconds of flow integrated with one rate
// Bounds the loop in Advance: 3660 days are 316,224,000 s, or 527,040 steps of 600 s. What a
// longer span has beyond this is dropped.
constexpr double kMaxAdvance = 10.0 * 366 * kDay;
constexpr std::size_t kHistoryLimit = 4096;
constexpr std::size_t kPrefixLimit = 256;  // bytes kept of what came before a request's marker

// C++ division truncates toward zero, but clock times before 1970 are negative and need the day
// they fall in. For -1 s, -1 / 86400 is 0 with a remainder of -1, so the result is day -1, and
// Clock finds second 86399 of it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::chrono::year_month_day DateOfDay(std::int64_t day) {
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}};
}

// A float the meter cannot hold is refused: every float of a float register's payload is finite.
bool FloatsFinite(const RegisterInfo& r, std::span<const std::uint8_t> payload) {
    if (r.kind != ValueKind::Float && r.kind != ValueKind::Floats) {
        return true;
    }
    // A tail shorter than four bytes is not looked at; Write has compared the size with the
    // register's width before it calls this.
    for (std::size_t at = 0; at + 4 <= payload.size(); at += 4) {
        if (!std::isfinite(LoadFloat(payload.data() + at))) {
            return false;
        }
    }
    return true;
}

bool Echoes(WriteEcho echo, std::uint8_t reg) {
    switch (echo) {
        case WriteEcho::All:
            return true;
        case WriteEcho::None:
            return false;
        case WriteEcho::NoClosing:
            // The parameter does not hide the namespace here, because a name before :: is looked
            // up among namespaces and types only.
            return reg != reg::kCloseWrite;
    }
    return true;
}

}  // namespace

// Read dereferences ValueBytes for each of these without a test, so an entry has to be a readable
// register of the table.
const std::array<std::uint8_t, 24> Meter::kAfterRegister19 = {
    32, 33, 34, 35, 36, 37, 38, 39, 54, 55, 56, 57, 64, 65, 66, 67, 68, 69, 70, 40, 41, 48, 49, 51};

RegisterBank::RegisterBank() {
    serialNumber = 4711;
    versionMajor = 3;
    versionMinor = 2;
    pipeDiameter = 200;                    // mm
    coefficients = {1.25f, 0.85f, 0.55f};  // A, B, N
    density = 1.205f;                      // kg/m3
    dayStart = 36000;                      // seconds after midnight: the gas day starts at 10:00
    speedCoefficient = 1.0f;
    lowerSpeedLimit = 0.3f;      // m/s
    thermalResistance = 100.0f;  // K/W
    tempDrop = 0.5f;             // K
    tempCorrection = 0.015f;
    pressure = 1.013f;  // bar
    // Percent, in the record's index order (index 8 is the remainder). Sums to 100.
    composition = {97.5f, 1.5f, 0, 0, 0, 0, 0, 1.0f};
}

RegisterBank DeviceBank() {
    return RegisterBank{};
}

// Starts from the defaults and replaces some of them, so the pipe diameter, density, day start and
// pressure stay those of the device. The composition still sums to 100: 98.2 + 1.1 + 0.7.
RegisterBank ReferenceBank() {
    RegisterBank bank;
    bank.serialNumber = 1207;
    bank.versionMajor = 3;
    bank.versionMinor = 4;
    bank.coefficients = {1.18f, 0.91f, 0.52f};
    bank.speedCoefficient = 0.985f;
    bank.thermalResistance = 96.5f;
    bank.tempDrop = 0.42f;
    bank.tempCorrection = 0.012f;
    bank.composition = {98.2f, 1.1f, 0, 0, 0, 0, 0, 0.7f};
    bank.meanOverheat = 4.6f;
    bank.gasTemperature = 20.4f;
    return bank;
}

Meter::Meter(const RegisterBank& bank, ClockBytes start, std::shared_ptr<const FlowLine> line)
    : bank_(bank), line_(std::move(line)) {
    // bank_ and line_ have to be in place by now: SetClock reads the bank's day start, and
    // StartTotals takes its rate from the line if there is one.
    if (!SetClock(start)) {
        SetClock(kDefaultStartClock);
    }
    StartTotals();
}

// ---- time ---------------------------------------------------------------------------------

ClockBytes Meter::Clock() const {
    // With the default start, 37800 s into the day give hour 10 (37800 / 3600) and minute 30 (630
    // % 60). The month goes out counted from 0 and the year as an offset from 1900 in one byte, so
    // 2024 is 124 and 2156 wraps to 0. The weekday is the one held, not one worked out from the
    // date.
    const std::int64_t day = FloorDiv(seconds_, kDay);
    const std::int64_t second = seconds_ - day * kDay;
    const auto date = DateOfDay(day);
    const int year = static_cast<int>(date.year());
    return {static_cast<std::uint8_t>(second % 60),
            static_cast<std::uint8_t>(second / 60 % 60),
            static_cast<std::uint8_t>(second / 3600),
            static_cast<std::uint8_t>(static_cast<unsigned>(date.day())),
            static_cast<std::uint8_t>(static_cast<unsigned>(date.month()) - 1),
            static_cast<std::uint8_t>(static_cast<unsigned>(year - 1900) & 0xFF),
            static_cast<std::uint8_t>(weekday_)};
}

bool Meter::SetClock(const ClockBytes& c) {
    using namespace std::chrono;
    const year_month_day date{year{1900 + c[5]}, month{static_cast<unsigned>(c[4]) + 1u},
                              day{c[3]}};
    // Tested before the first assignment, so a refused clock leaves the state as it was. The month
    // byte needs its own test besides date.ok(), since 255 + 1 does not fit the month type. The
    // weekday is checked for range but not against the date.
    if (c[0] > 59 || c[1] > 59 || c[2] > 23 || c[4] > 11 || c[6] > 6 || !date.ok()) {
        return false;
    }
    seconds_ = sys_days{date}.time_since_epoch().count() * kDay + c[2] * 3600 + c[1] * 60 + c[0];
    fraction_ = 0;
    weekday_ = c[6];
    // Setting the clock starts no new accounting day; the totals carry on.
    accountingDay_ = AccountingDay();
    return true;
}

std::int64_t Meter::AccountingDay() const {
    // Shifting by the day start makes the accounting day carry the date it begins on: with 36000,
    // 09:59:59 on the 15th still belongs to the 14th, and 10:00:00 opens the 15th.
    return FloorDiv(seconds_ - bank_.dayStart, kDay);
}

int Meter::AccountingMonth(std::int64_t accountingDay) const {
    // Year and month become one number, so months of different years never compare equal: December
    // 2024 is 24300, January 2025 is 24301.
    const auto date = DateOfDay(accountingDay);
    return static_cast<int>(date.year()) * 12 + static_cast<int>(unsigned(date.month()));
}

void Meter::StartTotals() {
    // As if the meter had measured at its mean rate since the start of the month.
    accountingDay_ = AccountingDay();
    // elapsed_ is still 0 here, where both sines of SpeedAt vanish; without a line this is
    // therefore the rate at the mean speed. The default start lies 1800 s into the accounting day
    // of the 14th, so the daily total begins at half an hour's flow and third_ at 13 full days. On
    // the 1st, third_ begins at 0.
    const double rate = RateAt(elapsed_);
    const auto intoDay = static_cast<double>(seconds_ - bank_.dayStart - accountingDay_ * kDay);
    daily_ = rate * intoDay / 3600.0;
    const auto dayOfMonth = static_cast<unsigned>(DateOfDay(accountingDay_).day());
    third_ = rate * 24.0 * (dayOfMonth - 1);
}

void Meter::Advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        return;
    }
    double left = std::min(seconds, kMaxAdvance);
    while (left > 0) {
        const std::int64_t boundary = (accountingDay_ + 1) * kDay + bank_.dayStart;
        // fraction_ has already passed but is not yet in seconds_, so it shortens the way to the
        // boundary.
        const double toBoundary = static_cast<double>(boundary - seconds_) - fraction_;
        const std::int64_t dayBefore = FloorDiv(seconds_, kDay);
        double step = std::min(left, kMaxStep);
        if (toBoundary <= step) {
            // Land exactly on the start of the next accounting day.
            step = toBoundary;
            // The rate is taken at the middle of the step and is per hour, hence the division by
            // 3600.
            daily_ += RateAt(elapsed_ + step / 2) * step / 3600.0;
            // Assigned, not added up, so that rounding in the fractions cannot leave the clock
            // just short of the boundary.
            seconds_ = boundary;
            fraction_ = 0;
            const std::int64_t next = AccountingDay();
            // daily_ still holds the day that has just ended. Going from the 14th to the 15th adds
            // it to third_; when the new day opens another month, that day belongs to the old
            // month and is dropped along with the rest of it.
            if (AccountingMonth(next) != AccountingMonth(accountingDay_)) {
                third_ = 0;
            } else {
                third_ += daily_;
            }
            daily_ = 0;
            accountingDay_ = next;
        } else {
            daily_ += RateAt(elapsed_ + step / 2) * step / 3600.0;
            // Whole seconds move to the clock and the rest waits: 0.75 pending plus a step of 0.5
            // gives one second and leaves 0.25.
            fraction_ += step;
            const double whole = std::floor(fraction_);
            fraction_ -= whole;
            seconds_ += static_cast<std::int64_t>(whole);
        }
        elapsed_ += step;
        left -= step;
        // Counts midnights, which differ from the accounting boundary unless the day start is 0. A
        // step is at most 600 s, so this is 0 or 1.
        const std::int64_t daysPassed = FloorDiv(seconds_, kDay) - dayBefore;
        weekday_ = static_cast<int>((weekday_ + daysPassed) % 7);
    }
}

// ---- measurements -------------------------------------------------------------------------

float Meter::SpeedAt(double elapsed) const {
    // A line reports its speed of the moment, so elapsed plays no part then.
    if (line_) {
        return line_->Speed(bank_);
    }
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Swings of 3 % over 300 s and 1 % over 37 s keep the speed within 4 % of the mean: 4.8 to 5.2
    // m/s around 5. The result depends on elapsed time alone, so equal runs give equal readings.
    const double wobble =
        0.03 * std::sin(kTwoPi * elapsed / 300.0) + 0.01 * std::sin(kTwoPi * elapsed / 37.0);
    return static_cast<float>(bank_.meanSpeed * (1.0 + wobble));
}

float Meter::RateAt(double elapsed) const {
    // The diameter is held in mm. At 200 mm the area is 0.0314 m2, so 5 m/s with a coefficient of
    // 1 gives about 565 m3/h. The speed coefficient enters here and not in SpeedAt, so LastPoint
    // reports the speed without it.
    const double diameter = bank_.pipeDiameter / 1000.0;
    const double area = std::numbers::pi * diameter * diameter / 4.0;
    return static_cast<float>(SpeedAt(elapsed) * bank_.speedCoefficient * area * 3600.0);
}

float Meter::FlowRate() const {
    return RateAt(elapsed_);
}

std::array<float, 4> Meter::LastPoint() const {
    if (line_) {
        return line_->Point(bank_);
    }
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Both speeds have to be positive for the ratio below; otherwise the mean overheat stands. At
    // 5.2 m/s against a mean of 5, 4.4 K falls to about 4.35 K.
    const float speed = SpeedAt(elapsed_);
    // A hot-wire sensor cools faster in a faster stream: less overheat at a higher speed.
    const double overheat = speed > 0 && bank_.meanSpeed > 0
                                ? bank_.meanOverheat * std::pow(bank_.meanSpeed / speed, 0.3)
                                : bank_.meanOverheat;
    const double gas = bank_.gasTemperature + 0.3 * std::sin(kTwoPi * elapsed_ / 900.0);
    return {speed, static_cast<float>(overheat), static_cast<float>(gas),
            static_cast<float>(gas + overheat)};
}

// ---- registers ----------------------------------------------------------------------------

DeviceData Meter::Record() const {
    // Copies just the DeviceData part of the bank; the device number and the working point stay
    // behind. The clock and the flows are then overwritten with running values.
    DeviceData record = bank_;
    record.clock = Clock();
    Bytes flows;
    AppendFloat(flows, FlowRate());
    AppendFloat(flows, static_cast<float>(daily_));
    AppendFloat(flows, static_cast<float>(third_));
    std::copy(flows.begin(), flows.end(), record.flows.begin());  // the rest stays 0
    return record;
}

Bytes Meter::Value(const RegisterInfo& r) const {
    if (r.kind == ValueKind::Point) {  // measured, not held
        Bytes v;
        for (float x : LastPoint()) {
            AppendFloat(v, x);
        }
        return v;
    }
    return EncodeValue(r, Record());
}

std::optional<Bytes> Meter::ValueBytes(std::uint8_t reg) const {
    const RegisterInfo* r = FindRegister(reg);
    if (r == nullptr || !r->Readable()) {
        return std::nullopt;
    }
    return Value(*r);
}

Bytes Meter::Reply(Command command, std::uint8_t reg, std::span<const std::uint8_t> value) const {
    return BuildFrame(bank_.deviceNumber, command, reg, value);
}

std::vector<Bytes> Meter::Read(std::uint8_t reg, RequestStatus& status) const {
    const auto value = ValueBytes(reg);
    if (!value) {
        status = RequestStatus::Unsupported;
        return {};
    }
    // status is left alone on success, as the request record starts out as Served. A read of
    // register 19 yields 25 frames, its own first.
    std::vector<Bytes> replies{Reply(Command::Read, reg, *value)};
    if (reg == reg::kUnknown19) {
        // Our own habit: the composition and the sensor constants follow register 19.
        for (std::uint8_t next : kAfterRegister19) {
            replies.push_back(Reply(Command::Read, next, *ValueBytes(next)));
        }
    }
    return replies;
}

std::vector<Bytes> Meter::Write(std::uint8_t reg, std::span<const std::uint8_t> payload,
                                RequestStatus& status) {
    const RegisterInfo* r = FindRegister(reg);
    if (r == nullptr || !r->Writable()) {
        status = RequestStatus::Unsupported;
        return {};
    }
    // StoreValue gets a bare pointer without a length, so the size has to match before the payload
    // is handed on.
    if (payload.size() != r->width || !FloatsFinite(*r, payload)) {
        status = RequestStatus::BadPayload;
        return {};
    }
    if (r->kind == ValueKind::Clock) {
        // Decoded into a scratch record because SetClock may still refuse it, and because the
        // running clock is kept in seconds_, not in the bank.
        DeviceData written;
        StoreValue(*r, payload.data(), written);
        if (!SetClock(written.clock)) {
            status = RequestStatus::BadPayload;
            return {};
        }
    } else {
        StoreValue(*r, payload.data(), bank_);
        accountingDay_ = AccountingDay();  // a new day start begins no new day
    }
    // The write has been applied by now, so one without an echo still counts as Served.
    if (!Echoes(echo_, reg)) {
        return {};
    }
    // The reply encodes what the meter now holds instead of returning the payload.
    return {Reply(Command::Write, reg, Value(*r))};
}

// ---- requests -----------------------------------------------------------------------------

Bytes Meter::TakeFrame(const Packet& content) {
    Bytes needle(kStartMarker.begin(), kStartMarker.end());
    needle.insert(needle.end(), content.begin(), content.end());
    needle.insert(needle.end(), kStopMarker.begin(), kStopMarker.end());
    const auto at = std::search(history_.begin(), history_.end(), needle.begin(), needle.end());
    // history_ is left untouched in this case.
    if (at == history_.end()) {
        return needle;  // not in what is kept: the request without what came before it
    }
    const auto end = at + static_cast<std::ptrdiff_t>(needle.size());
    // With the marker at index 300 the frame starts at 44; with it at 2, at the beginning.
    const auto from = at - history_.begin() > static_cast<std::ptrdiff_t>(kPrefixLimit)
                          ? at - static_cast<std::ptrdiff_t>(kPrefixLimit)
                          : history_.begin();
    Bytes frame(from, end);
    // Comes after the copy, as erasing invalidates the iterators. Skipped bytes go too, so the
    // next request's prefix starts right behind this stop marker.
    history_.erase(history_.begin(), end);
    return frame;
}

std::vector<Bytes> Meter::Receive(std::span<const std::uint8_t> bytes) {
    // Has to precede Feed's results, since TakeFrame looks here for frames that this very chunk
    // completes.
    history_.insert(history_.end(), bytes.begin(), bytes.end());
    std::vector<Bytes> replies;
    for (const Packet& content : framer_.Feed(bytes)) {
        Bytes frame = TakeFrame(content);
        for (Bytes& reply : Handle(content, std::move(frame))) {
            replies.push_back(std::move(reply));
        }
    }
    // Trimmed after the loop; doing it earlier could cut frames of a large chunk before TakeFrame
    // has fetched them.
    if (history_.size() > kHistoryLimit) {
        history_.erase(history_.begin(),
                       history_.end() - static_cast<std::ptrdiff_t>(kHistoryLimit));
    }
    return replies;
}

std::vector<Bytes> Meter::Handle(const Packet& c, Bytes frame) {
    // Content: L (2), device, 01, 00, command, register, payload, checksum (2).
    RequestRecord record;
    record.frame = std::move(frame);
    // Filled in before the checks, so the log can name the device and register of a refused
    // request as well.
    if (c.size() >= 7) {
        record.device = c[2];
        record.command = c[5];
        record.reg = c[6];
    }
    std::vector<Bytes> replies;
    const std::size_t length = c.size() >= 2 ? LoadU16(c.data()) : 0;
    // The length counts the five bytes from device to register plus the payload, but neither
    // itself nor the checksum, hence the 4. A plain read has length 5 and 9 bytes of content.
    // Passing this test also guarantees that the fixed indexes used below exist.
    if (c.size() < 2 || length < 5 || length > 5 + static_cast<std::size_t>(kMaxPayload) ||
        c.size() != length + 4) {
        record.status = RequestStatus::BadLength;
    } else {
        record.payload.assign(c.begin() + 7, c.begin() + 2 + static_cast<std::ptrdiff_t>(length));
        // Covers the bytes from the device number to the end of the payload, without the length
        // field; the low 16 bits are compared.
        const auto sum = static_cast<std::uint32_t>(FrameChecksum(c.data() + 2, length));
        if ((sum & 0xFFFF) != LoadU16(c.data() + 2 + length)) {
            record.status = RequestStatus::BadChecksum;
        } else if (c[3] != 0x01 || c[4] != 0x00) {
            record.status = RequestStatus::BadHeader;
        } else if (c[2] != bank_.deviceNumber) {
            record.status = RequestStatus::OtherDevice;
        } else if (c[5] == static_cast<std::uint8_t>(Command::Read)) {
            if (record.payload.empty()) {
                replies = Read(record.reg, record.status);
            } else {
                record.status = RequestStatus::BadPayload;
            }
        } else if (c[5] == static_cast<std::uint8_t>(Command::Write)) {
            replies = Write(record.reg, record.payload, record.status);
        } else {
            record.status = RequestStatus::Unsupported;
        }
    }
    record.replies = replies.size();
    log_.push_back(std::move(record));
    if (log_.size() > kLogLimit) {
        log_.pop_front();
    }
    // Counts refused requests too, and goes on when the log drops old entries or is cleared.
    ++requestCount_;
    return replies;
}

}  // namespace deln::sim
