#pragma once

// What the trend draws and records, taken from the session's meter lines as the polls answer:
// the device's last point (register 52) and flows (register 10) and the reference's last point.
// Each device poll ends with its flows; that reply makes one sample of every series, the
// latest value of each, into the ring and, while a recording runs, one line of the file that
// holds only what was measured: a value whose reply came since the line before, else an empty
// cell, and the serial number only when it was read under the number addressed now. The month
// is the window's "Месячный": the third total plus the daily one. A
// recording that breaks (a full disk, its file or folder gone) stops with one message; the
// polls and the ring go on.

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "trend/series_buffer.h"
#include "trend/trend_texts.h"

namespace deln {

class MeterLine;
class RecordingWriter;
struct DecodeResult;
struct ReplyOrigin;

inline constexpr std::size_t kTrendSeries = kTrendSeriesTitles.size();

class TrendFeed : public QObject {
    Q_OBJECT

  public:
    TrendFeed(MeterLine& device, MeterLine& reference, QObject* parent = nullptr);
    ~TrendFeed() override;

    const SeriesBuffer& Buffer() const { return buffer_; }
    // The device number the requests go to, for the recording's lines.
    void SetMeterNumber(std::function<QString()> number) { meterNumber_ = std::move(number); }
    // The number addressed changed: the serial number read before is another meter's, and so
    // is one that answers a pass begun before the change.
    void NumberChanged();
    // The wall clock; tests set their own.
    void SetClock(std::function<std::chrono::system_clock::time_point()> clock) {
        clock_ = std::move(clock);
    }

    // A new file at `path`; throws TextError saying why when it cannot be started.
    void StartRecording(const QString& path);
    void StopRecording();
    bool Recording() const { return writer_ != nullptr; }
    QString RecordingPath() const { return path_; }
    // A marked line with the engineer's text; a break stops the recording as in a poll.
    void Mark(const QString& text);

  Q_SIGNALS:
    void sampled();
    void recordingChanged();
    // The recording stopped by itself; the message names the file and why.
    void recordingFailed(const QString& message);

  private:
    void DeviceReplied(const DecodeResult& result, const ReplyOrigin& origin);
    void ReferenceReplied(const DecodeResult& result);
    void Measured(std::size_t first, std::span<const float> values);
    QString Number() const;
    void Sample();
    // Runs a write of the recording; a break stops it and says so once.
    void Write(const std::function<void()>& write);

    MeterLine& device_;
    SeriesBuffer buffer_;
    std::array<float, kTrendSeries> latest_{};    // drawn: the last value of each series
    std::array<float, kTrendSeries> measured_{};  // recorded: what came since the last sample
    std::optional<QString> serialNumber_;         // as read, under serialUnder_
    QString serialUnder_;
    std::uint64_t passAtChange_ = 0;  // the last pass begun before the number changed
    std::uint64_t pass_ = 0;          // the last pass a device reply came in
    std::function<QString()> meterNumber_;
    std::function<std::chrono::system_clock::time_point()> clock_;
    std::unique_ptr<RecordingWriter> writer_;
    QTimer* syncTimer_ = nullptr;  // syncs lines left unsynced when the polls stop
    QString path_;
};

}  // namespace deln
