#pragma once

// The port settings dialog: the ports the system lists, with their descriptions (read afresh each
// time the dialog opens), or any device path typed in; speed, data bits, stop bits, parity and
// flow control. The caller applies the result only on OK.

#include <QDialog>

#include "service/port/serial_port.h"

class QComboBox;
class QLabel;

namespace deln {

class PortSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit PortSettingsDialog(const PortSettings& current, QWidget* parent = nullptr);

    // The settings as chosen in the dialog.
    PortSettings settings() const;

    // Reads the port list again, keeping the name shown.
    void refreshPorts();

  private:
    // The port's name with its description, and the speed.
    void buildPortBoxes();
    // Data bits, stop bits, parity and flow control.
    void buildFrameBoxes();
    void layOut();
    void showSettings(const PortSettings& current);
    void showDescription();

    PortSettings initial_;
    QComboBox* name_;
    QLabel* description_;
    QComboBox* baud_;
    QComboBox* dataBits_;
    QComboBox* stopBits_;
    QComboBox* parity_;
    QComboBox* flow_;
};

}  // namespace deln
