#pragma once

// "Поиск приборов": asks every device number of a range on the device port whether a meter
// answers, and lists the meters found with their serial numbers and versions. The sequencing is
// deln::BusScan's, driven on the line by deln::LineScan, so the window stays responsive. While the
// dialog is open the port's packets go to the scan only, never into the meter's record or the main
// window's view.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "link/bus_scan.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace deln {

class LineChannel;
class LineScan;

class BusScanDialog : public QDialog {
    Q_OBJECT

  public:
    // Scans on `channel`'s port as it is set; the port is opened when a scan starts.
    explicit BusScanDialog(LineChannel& channel, QWidget* parent = nullptr);
    ~BusScanDialog() override;

    // Told of each scan when it has ended: the scan, with its range, what it found and where it
    // stopped.
    using ScanRecorder = std::function<void(const BusScan& scan)>;
    void SetRecorder(ScanRecorder recorder) { record_ = std::move(recorder); }

    // The number chosen with "Выбрать" or a double click; empty otherwise.
    std::optional<int> Chosen() const { return chosen_; }

    // The dialog closes only when the scan has ended: a close while it runs stops it first, so
    // no reply of the scan is left to reach the meter's record.
    void done(int result) override;

  private:
    // The controls in the order the Tab key goes through them; the table of the meters found
    // comes last.
    void BuildControls();
    void LayOut();
    // The buttons, and a double click on a meter found, to what they do.
    void ConnectButtons();
    void StartScan();
    void StopScan();
    void Choose();
    // Shows where the scan is, and ends the dialog's running state (and a pending close) once
    // the scan has ended.
    void Update();
    void ShowFound();
    void ShowRunning(bool running);
    std::optional<int> SelectedNumber() const;

    LineChannel& channel_;
    LineScan* scanner_;
    std::vector<FoundMeter> shown_;
    std::optional<int> chosen_;
    std::optional<int> closing_;  // the result to close with once the scan has ended
    ScanRecorder record_;
    bool recorded_ = false;  // the scan that ended last has been told

    QLineEdit* port_;
    QSpinBox* first_;
    QSpinBox* last_;
    QPushButton* start_;
    QPushButton* stop_;
    QProgressBar* progress_;
    QTableWidget* found_;
    QLineEdit* status_;
    QPushButton* choose_;
    QPushButton* close_;
};

}  // namespace deln
