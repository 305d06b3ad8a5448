#include "app/trend/trend_feed.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "service/session/meter_line.h"
#include "service/text/texts.h"
#include "link/decode.h"
#include "link/errors.h"
#include "link/registers.h"
#include "trend/recording.h"

namespace deln {

namespace {

constexpr std::size_t kDeviceFlows = 4;     // the first flow's series
constexpr std::size_t kReferencePoint = 7;  // the reference's speed's series

std::string Translated(std::string_view text) {
    return Tr(text).toStdString();
}

}  // namespace

TrendFeed::TrendFeed(MeterLine& device, MeterLine& reference, QObject* parent)
    : QObject(parent),
      device_(device),
      buffer_(kTrendSeries, SeriesBuffer::kDaySamples),
      clock_([] { return std::chrono::system_clock::now(); }) {
    latest_.fill(std::numeric_limits<float>::quiet_NaN());
    connect(&device, &MeterLine::replied, this,
            [this](const DecodeResult& r) { DeviceReplied(r); });
    connect(&reference, &MeterLine::replied, this,
            [this](const DecodeResult& r) { ReferenceReplied(r); });
}

TrendFeed::~TrendFeed() = default;

void TrendFeed::DeviceReplied(const DecodeResult& result) {
    if (result.reg == reg::kLastPoint && result.lastPoint) {
        std::copy(result.lastPoint->begin(), result.lastPoint->end(), latest_.begin());
    } else if (result.reg == reg::kFlows) {
        const DeviceData& d = device_.Record();
        latest_[kDeviceFlows] = d.FlowRate();
        latest_[kDeviceFlows + 1] = d.FlowDaily();
        latest_[kDeviceFlows + 2] = d.FlowThird();
        Sample();  // the poll's last reply
    }
}

void TrendFeed::ReferenceReplied(const DecodeResult& result) {
    if (result.reg == reg::kLastPoint && result.lastPoint) {
        std::copy(result.lastPoint->begin(), result.lastPoint->end(),
                  latest_.begin() + kReferencePoint);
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
        const std::string number = meterNumber_ ? meterNumber_().toStdString() : std::string();
        const std::string serial = device_.Answered(reg::kSerialNumber)
                                       ? std::to_string(device_.Record().serialNumber)
                                       : std::string();
        Write([&] { writer_->Append(LocalRecordTime(now), number, serial, latest_); });
    }
    Q_EMIT sampled();
}

void TrendFeed::Write(const std::function<void()>& write) {
    try {
        write();
    } catch (const TextError& e) {
        writer_.reset();
        Q_EMIT recordingChanged();
        Q_EMIT recordingFailed(TrError(e));
    }
}

void TrendFeed::StartRecording(const QString& path) {
    writer_ = std::make_unique<RecordingWriter>(std::filesystem::path(path.toStdU16String()),
                                                kTrendSeriesTitles, Translated);
    path_ = path;
    Q_EMIT recordingChanged();
}

void TrendFeed::StopRecording() {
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
