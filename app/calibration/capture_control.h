#pragma once

// The window's side of a capture under the conditions: the conditions remembered between runs
// (in the user's settings file, as the ports are), and a tick each second while a capture waits
// or collects, which lets it give up and asks both meters for their last point where no poll
// does.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "calib/capture.h"

class QSettings;
class QTimer;

namespace deln {

class CalibrationSession;

// The conditions as stored under "calibration/" in `settings`; a key that is missing keeps its
// default, one that makes no sense too, and is named in `problem`.
CaptureConditions StoredConditions(QSettings& settings, QString& problem);
void StoreConditions(QSettings& settings, const CaptureConditions& conditions);

class CaptureControl : public QObject {
    Q_OBJECT

  public:
    explicit CaptureControl(CalibrationSession& calibration, QObject* parent = nullptr);
    ~CaptureControl() override;

    // The conditions of `settings` go into the session at once; every change is stored there.
    // Returns what was not taken from the file, or nothing.
    QString Remember(std::unique_ptr<QSettings> settings);
    // Asks the meters for their last point, once a second while a capture runs.
    void SetRequest(std::function<void()> request) { request_ = std::move(request); }
    // Starts a capture under the session's conditions; false when they ask for the plain one.
    bool Start();

    QTimer* tick;

  private:
    CalibrationSession& calibration_;
    std::unique_ptr<QSettings> settings_;
    std::function<void()> request_;
};

}  // namespace deln
