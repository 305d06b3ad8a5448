/*
 * Turns meter replies into trend samples. Replies land through Measured in two arrays: latest_
 * keeps the last value of each series for the ring, measured_ holds just what arrived since the
 * previous sample, for the file. A flows reply from the device closes the poll and runs Sample,
 * which appends to the ring, writes a line if a recording runs, empties measured_ and emits
 * sampled. Writes to a recording under way go through Write, which drops the writer on the first
 * TextError.
 */
#include "app/trend/trend_feed.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <limits>

#include "link/decode.h"
#include "link/errors.h"
#include "link/registers.h"
#include "service/session/meter_line.h"
#include "service/text/texts.h"
#include "trend/recording.h"

namespace deln {

namespace {

constexpr std::size_t kDevicePoint = 0;     // the device's speed's series
constexpr std::size_t kDeviceFlows = 4;     // the first flow's series
constexpr std::size_t kReferencePoint = 7;  // the reference's speed's series

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

std::string Translated(std::string_view text) {
    return Tr(text).toStdString();
}

}  // namespace

TrendFeed::TrendFeed(MeterLine& device, MeterLine& reference, QObject* parent)
    : QObject(parent),
      device_(device),
      buffer_(kTrendSeries, SeriesBuffer::kDaySamples),
      clock_([] { return std::chrono::system_clock::now(); }) {
    // NaN marks a series with no reply yet; the zeros from the header's initialisers would be
    // drawn and recorded as real readings.
    latest_.fill(kNone);
    measured_.fill(kNone);
    syncTimer_ = new QTimer(this);
    syncTimer_->setInterval(std::chrono::seconds(1));
    connect(syncTimer_, &QTimer::timeout, this, [this] {
        // The timer keeps ticking after Write has dropped a broken writer, hence the test.
        if (writer_) {
            Write([this] { writer_->SyncIfDue(); });
        }
    });
    connect(&device, &MeterLine::replied, this,
            [this](const DecodeResult& r, const ReplyOrigin& o) { DeviceReplied(r, o); });
    connect(&reference, &MeterLine::replied, this,
            [this](const DecodeResult& r) { ReferenceReplied(r); });
}

TrendFeed::~TrendFeed() = default;

void TrendFeed::Measured(std::size_t first, std::span<const float> values) {
    std::ranges::copy(values, latest_.begin() + static_cast<std::ptrdiff_t>(first));
    std::ranges::copy(values, measured_.begin() + static_cast<std::ptrdiff_t>(first));
}

QString TrendFeed::Number() const {
    return meterNumber_ ? meterNumber_() : QString();
}

// With pass_ at 7 here, a serial number answering pass 7 is refused and one from pass 8 is taken;
// replies with pass 0 are not held back.
void TrendFeed::NumberChanged() {
    serialNumber_.reset();
    passAtChange_ = pass_;
}

void TrendFeed::DeviceReplied(const DecodeResult& result, const ReplyOrigin& origin) {
    if (origin.pass != 0) {
        pass_ = std::max(pass_, origin.pass);
    }
    if (result.reg == reg::kLastPoint && result.lastPoint) {
        Measured(kDevicePoint, *result.lastPoint);
    } else if (result.reg == reg::kSerialNumber && result.accepted &&
               (origin.pass == 0 || origin.pass > passAtChange_)) {
        serialNumber_ = QString::number(device_.Record().serialNumber);
        // Sample compares this with the number at the time of each line, so the serial is left
        // blank as soon as the two differ.
        serialUnder_ = Number();
    } else if (result.reg == reg::kFlows) {
        const DeviceData& d = device_.Record();
        // The window's month: the third total plus the daily one, summed as it shows them.
        const double month = static_cast<double>(d.FlowThird()) + d.FlowDaily();
        const std::array<float, 3> flows = {d.FlowRate(), d.FlowDaily(), static_cast<float>(month)};
        Measured(kDeviceFlows, flows);
        Sample();  // the poll's last reply
    }
}

void TrendFeed::ReferenceReplied(const DecodeResult& result) {
    if (result.reg == reg::kLastPoint && result.lastPoint) {
        Measured(kReferencePoint, *result.lastPoint);
    }
}

void TrendFeed::Sample() {
    const auto now = clock_();
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    if (!buffer_.Append(seconds, latest_)) {
        // The PC's clock was set back: what is drawn starts over rather than going back.
        buffer_.Clear();
        buffer_.Append(seconds, latest_);
    }
    if (writer_) {
        const QString number = Number();
        const std::string serial =
            serialNumber_ && serialUnder_ == number ? serialNumber_->toStdString() : std::string();
        Write([&] {
            writer_->Append(LocalRecordTime(now), number.toStdString(), serial, measured_);
        });
    }
    // Emptied with or without a recording, so a file's first line holds no values that came before
    // the previous sample.
    measured_.fill(kNone);
    Q_EMIT sampled();
}

void TrendFeed::Write(const std::function<void()>& write) {
    try {
        write();
    } catch (const TextError& e) {
        // Recording() is already false when the slots of both signals run.
        writer_.reset();
        Q_EMIT recordingChanged();
        Q_EMIT recordingFailed(TrError(e));
    }
}

void TrendFeed::StartRecording(const QString& path) {
    // The constructor may throw; writer_ and path_ are then untouched and the caller gets the
    // error. UTF-16 keeps non-Latin file names intact whatever the narrow encoding is.
    writer_ = std::make_unique<RecordingWriter>(std::filesystem::path(path.toStdU16String()),
                                                kTrendSeriesTitles, Translated);
    path_ = path;
    syncTimer_->start();
    Q_EMIT recordingChanged();
}

void TrendFeed::StopRecording() {
    syncTimer_->stop();
    writer_.reset();
    Q_EMIT recordingChanged();
}

void TrendFeed::Mark(const QString& text) {
    if (!writer_) {
        return;
    }
    Write([&] { writer_->Mark(LocalRecordTime(clock_()), text.toStdString()); });
}

}  // namespace deln
