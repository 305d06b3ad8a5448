/*
 * Runs a scan of device numbers over the channel's port and lets the user pick one of the meters
 * found. StartScan passes the range to the LineScan, whose changed signal leads to Update, and
 * Update draws progress, table and status from the scan's own state. Every close goes through
 * done(), which during a scan just notes the result and asks for a stop; Update closes the window
 * once the scan has ended. The table selection, read by SelectedNumber, decides both whether the
 * choose button is enabled and which number becomes the chosen one.
 */
#include "app/dialogs/bus_scan_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "app/widgets/form_builders.h"
#include "service/port/line_channel.h"
#include "service/port/line_scan.h"
#include "service/port/serial_port.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

namespace deln {

namespace {

using form::Q;

constexpr int kNumberColumn = 0;
constexpr int kSerialColumn = 1;
constexpr int kVersionColumn = 2;

QString PortText(const SerialPort& port) {
    return SystemLocation(port.name()) + QStringLiteral(", ") +
           DescribeBaudRate(port.settings().baudRate);
}

QSpinBox* NumberBox(QWidget* parent, const char* name, int value, const QString& accessible) {
    auto* box = new QSpinBox(parent);
    form::Name(box, name, accessible);
    box->setRange(0, 255);  // the device number is one byte
    box->setValue(value);
    return box;
}

// Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus. With
// that off, Enter goes to the default button, which the constructor makes start_.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    form::Name(button, name);
    return button;
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}  // namespace

BusScanDialog::BusScanDialog(LineChannel& channel, QWidget* parent)
    : QDialog(parent), channel_(channel) {
    setObjectName(QStringLiteral("BusScanDialog"));
    setWindowTitle(tr("Поиск приборов"));
    setModal(true);
    // The controls come first: LayOut, ConnectButtons and ShowRunning all dereference them.
    BuildControls();
    LayOut();
    resize(420, 340);

    // Must exist before the dialog is used, since StartScan, StopScan and done() call it without a
    // null check.
    scanner_ = new LineScan(channel_, this);
    connect(scanner_, &LineScan::changed, this, &BusScanDialog::Update);
    ConnectButtons();
    start_->setDefault(true);
    ShowRunning(false);
}

void BusScanDialog::BuildControls() {
    // The channel must already have a port: Port() is dereferenced here and again at each start.
    port_ = form::Edit(this, "ScanPort", {}, PortText(*channel_.Port()),
                       form::EditKind::ReadOnlyValue, tr("Порт"));
    first_ = NumberBox(this, "ScanFirst", kScanFirstDefault, tr("Первый номер"));
    last_ = NumberBox(this, "ScanLast", kScanLastDefault, tr("Последний номер"));
    start_ = Button(this, "ScanStart", tr("Начать"));
    stop_ = Button(this, "ScanStop", tr("Стоп"));
    progress_ = form::Progress(this, "ScanProgress", {}, tr("Ход поиска"));
    status_ = form::Edit(this, "ScanStatus", {}, {}, form::EditKind::ReadOnlyValue,
                         tr("Состояние поиска"));
    choose_ = Button(this, "ScanChoose", tr("Выбрать"));
    close_ = Button(this, "ScanClose", tr("Закрыть"));

    found_ = new QTableWidget(0, 3, this);
    form::Name(found_, "ScanFound", tr("Найденные приборы"));
    found_->setHorizontalHeaderLabels({tr("Номер"), tr("Заводской номер"), tr("Версия")});
    found_->verticalHeader()->hide();
    found_->horizontalHeader()->setStretchLastSection(true);
    found_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Together with whole-row selection this keeps the selected cells within one row, which
    // SelectedNumber relies on to give a single answer.
    found_->setSelectionMode(QAbstractItemView::SingleSelection);
    found_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    found_->setColumnWidth(kNumberColumn, 70);
    found_->setColumnWidth(kSerialColumn, 130);
}

void BusScanDialog::LayOut() {
    auto* portLabel = new QLabel(tr("Порт"), this);
    portLabel->setBuddy(port_);
    auto* firstLabel = new QLabel(tr("Номера с"), this);
    firstLabel->setBuddy(first_);
    auto* lastLabel = new QLabel(tr("по"), this);
    lastLabel->setBuddy(last_);

    // The two number boxes, the label between them and the start and stop buttons share one grid
    // cell; rows 2 to 5 span both columns, so the table has the full width.
    auto* range = new QHBoxLayout;
    range->addWidget(first_);
    range->addWidget(lastLabel);
    range->addWidget(last_);
    range->addStretch();
    range->addWidget(start_);
    range->addWidget(stop_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(choose_);
    buttons->addWidget(close_);

    auto* layout = new QGridLayout(this);
    layout->addWidget(portLabel, 0, 0);
    layout->addWidget(port_, 0, 1);
    layout->addWidget(firstLabel, 1, 0);
    layout->addLayout(range, 1, 1);
    layout->addWidget(progress_, 2, 0, 1, 2);
    layout->addWidget(found_, 3, 0, 1, 2);
    layout->addWidget(status_, 4, 0, 1, 2);
    layout->addLayout(buttons, 5, 0, 1, 2);
}

void BusScanDialog::ConnectButtons() {
    connect(start_, &QPushButton::clicked, this, &BusScanDialog::StartScan);
    connect(stop_, &QPushButton::clicked, this, &BusScanDialog::StopScan);
    connect(choose_, &QPushButton::clicked, this, &BusScanDialog::Choose);
    // reject() ends in the virtual done(), so this button, like Escape, also waits for a running
    // scan.
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(found_, &QTableWidget::cellDoubleClicked, this, &BusScanDialog::Choose);
    // Also fires while ShowFound rebuilds the rows, so the button follows a selection that is lost
    // or restored there.
    connect(found_, &QTableWidget::itemSelectionChanged, this,
            [this] { choose_->setEnabled(SelectedNumber().has_value()); });
}

BusScanDialog::~BusScanDialog() = default;

void BusScanDialog::StartScan() {
    if (scanner_->Running()) {
        return;
    }
    // Read again at each start, so the field shows the port and rate as they are now, not as they
    // were when the dialog was built.
    port_->setText(PortText(*channel_.Port()));
    // Cleared before Start, so that even an end signalled from inside Start reaches the recorder.
    // The same goes for ShowRunning(true): called later, it could overwrite the idle state set by
    // Update.
    recorded_ = false;
    ShowRunning(true);
    try {
        scanner_->Start(first_->value(), last_->value());
    } catch (const std::exception& e) {
        // The scan did not start, so the range and the start button are given back for another
        // try, with the reason in the status field.
        ShowRunning(false);
        status_->setText(TrError(e));
    }
}

// Leaves the controls alone: they return to idle in Update, when the scan reports that it has
// ended.
void BusScanDialog::StopScan() {
    scanner_->Stop();
}

// Works during a scan too. The number is kept at once, while done() puts off the closing until the
// scan has stopped.
void BusScanDialog::Choose() {
    const std::optional<int> number = SelectedNumber();
    if (!number) {
        return;
    }
    chosen_ = number;
    done(QDialog::Accepted);
}

void BusScanDialog::done(int result) {
    if (scanner_->Running()) {
        // Set before StopScan, because the stop may signal the end at once and Update must then
        // find the result. A second close during the stop replaces the first result. The window is
        // still visible after this return, so Qt ignores the close event of the title bar button.
        closing_ = result;
        StopScan();
        return;
    }
    QDialog::done(result);
}

void BusScanDialog::Update() {
    // The scan is dereferenced unchecked, so it must exist whenever changed is emitted.
    const BusScan& scan = *scanner_->Scan();
    const int total = scan.NumbersTotal();
    // A range of 0 to 0 would turn the bar into a busy indicator, hence the maximum of at least 1.
    // With 5 of 20 numbers done it shows 5 of 20; with a total of 0 it shows 1 of 1, a full bar.
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(total > 0 ? scan.NumbersDone() : 1);
    ShowFound();
    QString text = Tr(scan.StatusText());
    if (!scanner_->Error().isEmpty()) {
        text += QStringLiteral(": ") + scanner_->Error();
    }
    // An empty text leaves the previous status standing.
    if (!text.isEmpty()) {
        status_->setText(text);
    }
    // Narrower than ShowRunning: in a state that is neither Running nor ended, stop is disabled
    // while the range stays locked.
    stop_->setEnabled(scan.State() == ScanState::Running);
    if (!scan.Ended()) {
        return;
    }
    ShowRunning(false);
    // Update may run again after the end; the exchange lets just the first such call tell the
    // recorder until StartScan clears the flag.
    if (record_ && !std::exchange(recorded_, true)) {
        record_(scan);
    }
    // Goes straight to the base class, as there is nothing left to wait for. closing_ is emptied
    // in the same step, so a later Update does not close the dialog again.
    if (closing_) {
        QDialog::done(*std::exchange(closing_, std::nullopt));
    }
}

void BusScanDialog::ShowFound() {
    // An unchanged list is not rebuilt, so progress signals do not disturb the user's selection.
    if (scanner_->Scan()->Found() == shown_) {
        return;
    }
    const std::optional<int> selected = SelectedNumber();
    shown_ = scanner_->Scan()->Found();
    found_->clearSelection();  // rows may have moved: the selection goes by number
    found_->setRowCount(static_cast<int>(shown_.size()));
    for (int row = 0; row < found_->rowCount(); ++row) {
        const FoundMeter& meter = shown_[static_cast<std::size_t>(row)];
        QTableWidgetItem* number = Cell(QString::number(meter.number));
        number->setData(Qt::UserRole, meter.number);
        found_->setItem(row, kNumberColumn, number);
        found_->setItem(row, kSerialColumn, Cell(QString::number(meter.serial)));
        found_->setItem(row, kVersionColumn, Cell(Q(meter.VersionText())));
        // False for every row when nothing was selected. If number 7 was selected in row 0 and now
        // stands in row 1, row 1 is selected; a number no longer listed loses its selection.
        if (selected == meter.number) {
            found_->selectRow(row);
        }
    }
}

void BusScanDialog::ShowRunning(bool running) {
    for (QWidget* w : std::initializer_list<QWidget*>{first_, last_, start_}) {
        w->setEnabled(!running);
    }
    stop_->setEnabled(running);
    // Depends on the selection alone, so a meter can be chosen before the scan is over.
    choose_->setEnabled(SelectedNumber().has_value());
}

// A selected row yields one item per column, but just the number cell carries the number under
// UserRole, so the others are skipped. Empty when no row is selected.
std::optional<int> BusScanDialog::SelectedNumber() const {
    const QList<QTableWidgetItem*> items = found_->selectedItems();
    for (const QTableWidgetItem* item : items) {
        if (item->column() == kNumberColumn) {
            return item->data(Qt::UserRole).toInt();
        }
    }
    return std::nullopt;
}

}  // namespace deln
