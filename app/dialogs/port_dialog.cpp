/*
 * Lets the user edit a copy of the serial port settings. The constructor builds the boxes, fills
 * the port list, shows the given settings and then keeps the description line in step with the
 * port name. settings() reads the boxes back over the initial values, so a blank port name or an
 * unusable speed leaves the earlier value in place. The frame boxes carry QSerialPort enum values
 * as item data, while the port name and the speed are read as text.
 */
#include "app/dialogs/port_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace deln {

namespace {

// The value is stored as an int so that Select can find it with findData and settings() can cast
// it back. The text can't serve for that: "1,5" stop bits carries OneAndHalfStop, which is 3,
// while "2" carries TwoStop, which is 2.
template <typename T>
void AddChoice(QComboBox* box, const QString& text, T value) {
    box->addItem(text, QVariant::fromValue(static_cast<int>(value)));
}

// A value that is not among the items leaves the current choice as it is.
void Select(QComboBox* box, int value) {
    const int index = box->findData(value);
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
}

QComboBox* NewBox(const char* name, const QString& accessible, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessible);
    return box;
}

}  // namespace

PortSettingsDialog::PortSettingsDialog(const PortSettings& current, QWidget* parent)
    : QDialog(parent), initial_(current) {
    setObjectName(QStringLiteral("PortSettingsDialog"));
    setWindowTitle(tr("Параметры порта"));
    setModal(true);
    buildPortBoxes();
    buildFrameBoxes();
    layOut();
    // The list is filled before the settings are shown, so the given name is what ends up in the
    // edit field. The signal is connected after both, so these steps don't run showDescription;
    // the call at the end does it once.
    refreshPorts();
    showSettings(current);
    connect(name_, &QComboBox::currentTextChanged, this, &PortSettingsDialog::showDescription);
    showDescription();
}

void PortSettingsDialog::buildPortBoxes() {
    name_ = NewBox("PortName", tr("Порт"), this);
    name_->setEditable(true);
    // A typed name stays in the edit field and is not added to the list of ports when Enter is
    // pressed.
    name_->setInsertPolicy(QComboBox::NoInsert);
    name_->setMinimumContentsLength(24);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("PortDescription"));

    baud_ = NewBox("BaudRate", tr("Скорость"), this);
    baud_->setEditable(true);
    // The validator limits what is typed, but an empty field or one set from code can still hold
    // something else, so settings() checks the number again.
    baud_->lineEdit()->setValidator(new QIntValidator(1, 4000000, baud_));
    for (int rate : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200}) {
        baud_->addItem(QString::number(rate));
    }
}

void PortSettingsDialog::buildFrameBoxes() {
    dataBits_ = NewBox("DataBits", tr("Биты данных"), this);
    for (auto bits :
         {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7, QSerialPort::Data8}) {
        AddChoice(dataBits_, QString::number(static_cast<int>(bits)), bits);
    }
    stopBits_ = NewBox("StopBits", tr("Стоповые биты"), this);
    AddChoice(stopBits_, QStringLiteral("1"), QSerialPort::OneStop);
    AddChoice(stopBits_, QStringLiteral("1,5"), QSerialPort::OneAndHalfStop);
    AddChoice(stopBits_, QStringLiteral("2"), QSerialPort::TwoStop);
    parity_ = NewBox("Parity", tr("Чётность"), this);
    AddChoice(parity_, tr("Нет"), QSerialPort::NoParity);
    AddChoice(parity_, tr("Чёт"), QSerialPort::EvenParity);
    AddChoice(parity_, tr("Нечёт"), QSerialPort::OddParity);
    AddChoice(parity_, tr("Пробел"), QSerialPort::SpaceParity);
    AddChoice(parity_, tr("Маркер"), QSerialPort::MarkParity);
    flow_ = NewBox("FlowControl", tr("Управление потоком"), this);
    AddChoice(flow_, tr("Нет"), QSerialPort::NoFlowControl);
    AddChoice(flow_, tr("Аппаратное (RTS/CTS)"), QSerialPort::HardwareControl);
    AddChoice(flow_, tr("Программное (XON/XOFF)"), QSerialPort::SoftwareControl);
}

void PortSettingsDialog::layOut() {
    auto* form = new QFormLayout;
    form->addRow(tr("Порт"), name_);
    form->addRow(QString(), description_);
    form->addRow(tr("Скорость"), baud_);
    form->addRow(tr("Биты данных"), dataBits_);
    form->addRow(tr("Стоповые биты"), stopBits_);
    form->addRow(tr("Чётность"), parity_);
    form->addRow(tr("Управление потоком"), flow_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// The name and the speed go in as text, so a port that is not listed now or a speed such as 250000
// is still shown.
void PortSettingsDialog::showSettings(const PortSettings& current) {
    name_->setEditText(current.name);
    baud_->setEditText(QString::number(current.baudRate));
    Select(dataBits_, current.dataBits);
    Select(stopBits_, current.stopBits);
    Select(parity_, current.parity);
    Select(flow_, current.flowControl);
}

void PortSettingsDialog::refreshPorts() {
    // Saved because clear() also empties the edit field, and the first item added to an empty box
    // becomes its current text. Without the last line the first port would replace the user's
    // choice.
    const QString shown = name_->currentText();
    name_->clear();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QString description = info.description();
        if (!info.manufacturer().isEmpty()) {
            // The comma is added when there is a description before it, so a port with just a
            // manufacturer shows that name alone.
            description +=
                (description.isEmpty() ? QString() : QStringLiteral(", ")) + info.manufacturer();
        }
        name_->addItem(info.portName(), description);
        // The system location is kept as the tooltip, and showDescription falls back on it when
        // the port has no description.
        name_->setItemData(name_->count() - 1, info.systemLocation(), Qt::ToolTipRole);
    }
    name_->setEditText(shown);
}

void PortSettingsDialog::showDescription() {
    // The item is looked up by the text shown, because setEditText does not move currentIndex,
    // which may still point to another port.
    const int index = name_->findText(name_->currentText());
    QString text;
    if (index >= 0) {
        text = name_->itemData(index).toString();
        if (text.isEmpty()) {
            text = name_->itemData(index, Qt::ToolTipRole).toString();
        }
    } else if (!name_->currentText().trimmed().isEmpty()) {
        // A typed name that is not in the list shows the location SystemLocation gives for it. A
        // blank field clears the line.
        text = SystemLocation(name_->currentText().trimmed());
    }
    description_->setText(text);
}

PortSettings PortSettingsDialog::settings() const {
    // Starting from the initial settings gives each check below a value to fall back on.
    PortSettings s = initial_;
    const QString typed = name_->currentText().trimmed();
    if (!typed.isEmpty()) {
        s.name = typed;
    }
    bool ok = false;
    const int rate = baud_->currentText().toInt(&ok);
    // Text that is not a number leaves ok false, and "0" converts but is refused by the second
    // test. In both cases an initial speed of 9600 stays 9600.
    if (ok && rate > 0) {
        s.baudRate = rate;
    }
    // The casts undo those in AddChoice, so the item data must remain values of these enums.
    s.dataBits = static_cast<QSerialPort::DataBits>(dataBits_->currentData().toInt());
    s.stopBits = static_cast<QSerialPort::StopBits>(stopBits_->currentData().toInt());
    s.parity = static_cast<QSerialPort::Parity>(parity_->currentData().toInt());
    s.flowControl = static_cast<QSerialPort::FlowControl>(flow_->currentData().toInt());
    return s;
}

}  // namespace deln
