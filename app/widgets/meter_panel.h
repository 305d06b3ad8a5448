#pragma once

// One meter's controls: its group with the identity caption, the clock, the gas composition and
// the parameters, the last measured point, the port lamps, the progress bar of a read and the
// status line. The device and the reference meter each get one, built from a layout that names
// their controls and says where they differ. The panel observes its meter line in the session:
// it shows the decoded replies, the pending edits with their marks, a point, a read's progress,
// the status and the identity, and clears itself back to its start texts. The engineer's typing
// in its grids goes back to the line as edits; the panel keeps no value of its own.

#include <QPoint>
#include <QString>
#include <array>
#include <vector>

#include "link/decode.h"
#include "link/device_data.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace deln {

class ComLed;
class MeterLine;
class StringGrid;
struct GridRow;

// Object names, texts and the differences of one meter's panel.
struct MeterPanelLayout {
    const char* groupName;
    const char* caption;         // before any read
    const char* clearedCaption;  // after the view was emptied
    const char* identityText;    // IdentityCaption's text
    const char* identityName;
    const char* clockGroupName;
    std::array<const char*, 2> clockLabelNames;
    std::array<const char*, 6> clockNames;  // hours, minutes, seconds, day, month, year
    const char* compositionGroupName;
    const char* compositionName;
    const char* parameterGroupName;
    const char* parametersName;
    const char* meterInName;  // "приборе" or "эталонном приборе", for the screen reader
    const char* compositionSaid;  // the grids, for the screen reader
    const char* parametersSaid;
    bool typedIn;  // the grids and the clock take the engineer's typing

    const char* lastPointGroupName;
    bool lastPointInGroup;  // inside the meter's group, or on the window beside it
    std::array<const char*, 2> lastPointLabelNames;  // speed, overheat
    std::array<const char*, 2> lastPointNames;
    std::array<const char*, 2> lastPointSaid;

    std::array<const char*, 2> lampNames;  // transmit, receive
    std::array<const char*, 2> lampSaid;
    const char* progressName;
    const char* progressSaid;
    const char* statusName;
    const char* statusAtStart;
    const char* statusSaid;
};

extern const MeterPanelLayout kDevicePanel;
extern const MeterPanelLayout kReferencePanel;

class MeterPanel {
  public:
    // Builds the controls on `client`, the device's places; the reference panel is moved beside
    // it when it is shown.
    MeterPanel(QWidget* client, const MeterPanelLayout& layout);

    // The flow edits, on panels that show flows.
    void SetFlowEdits(QLineEdit* rate, QLineEdit* daily, QLineEdit* monthly);

    // The panel shows `line` from now on: its replies, edits, status, progress and identity; the
    // engineer's typing in the grids goes to it as edits.
    void Observe(MeterLine& line);

    void ShowTexts(const std::vector<ShowText>& texts);
    void ShowPoint(const QString& speed, const QString& overheat);
    void ShowClock(const QString& text);
    void ShowStatus(const QString& text);
    // Step `done` of a read pass of `total` requests, painted at once: the pass does not return
    // to the event loop before it ends.
    void ShowProgress(int done, int total);
    // The identity caption from the record.
    void ShowIdentity(const DeviceData& record);
    // Both grids back to their names and placeholders.
    void WriteStartTexts();
    // The whole panel back to its start texts and the emptied caption.
    void Clear();
    // The last point, the flows and the clock back to their start texts.
    void Restart();
    // Places the panel's lamps, progress bar and status line on the row under the group, from
    // `left` to `right`, and the group at `left`.
    void Place(int left, int right);
    void SetVisible(bool visible);

    QGroupBox* group;
    QLabel* identity;
    QGroupBox* clockGroup;
    std::array<QLabel*, 2> clockLabels;
    std::array<QLineEdit*, 6> clock;  // hours, minutes, seconds, day, month, year
    QGroupBox* compositionGroup;
    StringGrid* composition;
    QGroupBox* parameterGroup;
    StringGrid* parameters;
    QGroupBox* lastPointGroup;
    std::array<QLabel*, 2> lastPointLabels;
    QLineEdit* speed;
    QLineEdit* overheat;
    ComLed* transmitLamp;
    ComLed* receiveLamp;
    QProgressBar* progress;
    QLineEdit* status;

  private:
    StringGrid* GridOf(const GridRow& at) const;
    void ShowEdit(MeterLine& line, const GridRow& at);

    const MeterPanelLayout& layout_;
    std::array<QLineEdit*, 3> flows_{};  // rate, daily, monthly
};

}  // namespace deln
