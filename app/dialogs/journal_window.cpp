/*
 * Shows a journal file as a filtered list with the details of the current entry and a second tab
 * with one meter's parameter history. The constructor builds the widgets first, then opens the
 * file and runs Apply, which reads a limited number of entries into the model and remembers the
 * filter. A change of the current row runs ShowDetails, which may read the journal again for the
 * entry's outcome. ShowHistory and ExportTo go back to the journal as well, so they are not bound
 * by the list's limit. If the file can't be opened, journal_ stays empty and the reason is shown
 * in place of the tabs.
 */
#include "app/dialogs/journal_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "app/dialogs/journal_details.h"
#include "app/dialogs/journal_entries_model.h"
#include "app/dialogs/journal_history_model.h"
#include "app/widgets/form_builders.h"
#include "journal/captions.h"
#include "journal/csv_export.h"
#include "journal/history.h"
#include "service/text/texts.h"

namespace deln {

namespace {

// The flags leave out Qt::ItemIsEditable, so the text can be selected but not changed. The item
// belongs to the table once setItem has taken it.
QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QTableWidget* Table(QWidget* parent, const char* name, const QString& accessible,
                    const QStringList& headings) {
    auto* table = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    form::Name(table, name, accessible);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

// The box starts disabled to match its check box, which starts unchecked: toggled is emitted on a
// change, so it would not set this first state.
QDateEdit* DateBox(QWidget* parent, const char* name, const QString& accessible) {
    auto* box = new QDateEdit(QDate::currentDate(), parent);
    form::Name(box, name, accessible);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setEnabled(false);
    return box;
}

// Text that is empty or all spaces gives nullopt rather than an empty string, so Filter() leaves
// that criterion unset instead of asking for a blank number. " 123 " gives "123".
std::optional<QString> Field(const QLineEdit* edit) {
    const QString text = edit->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

JournalWindow::JournalWindow(QString path, QWidget* parent)
    : QDialog(parent), path_(std::move(path)) {
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(tr("Журнал"));
    setAccessibleName(tr("Журнал"));
    BuildFilters();
    BuildViews();
    resize(900, 600);
    // The widgets must exist by now, because the failure path writes to message_, hides tabs_ and
    // disables the controls. The two date boxes need no disabling there: their check boxes are
    // off, so they are disabled already.
    try {
        journal_.emplace(Journal::OpenForReading(path_));
    } catch (const std::exception& e) {
        // The reason in place of the list: there is nothing else to show.
        ShowMessage(TrError(e));
        tabs_->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{serial_, meter_, kind_, fromOn_, toOn_,
                                                          apply_, export_, history_}) {
            w->setEnabled(false);
        }
        return;
    }
    Apply();
}

JournalWindow::~JournalWindow() = default;

void JournalWindow::BuildFilters() {
    serial_ = new QLineEdit(this);
    form::Name(serial_, "JournalSerial", tr("Фильтр: заводской номер"));
    meter_ = new QLineEdit(this);
    form::Name(meter_, "JournalMeter", tr("Фильтр: номер прибора"));
    kind_ = new QComboBox(this);
    form::Name(kind_, "JournalKind", tr("Фильтр: вид записи"));
    // -1 stands for no choice of kind. The other items carry the EntryKind as an int, and Filter()
    // takes a value of 0 or more as a kind.
    kind_->addItem(tr("Все"), -1);
    for (const EntryKind kind : kAllKinds) {
        kind_->addItem(ShownKind(kind), static_cast<int>(kind));
    }
    fromOn_ = new QCheckBox(tr("с"), this);
    form::Name(fromOn_, "JournalFromOn", tr("Фильтр по дате: начало"));
    from_ = DateBox(this, "JournalFrom", tr("Дата начала"));
    toOn_ = new QCheckBox(tr("по"), this);
    form::Name(toOn_, "JournalToOn", tr("Фильтр по дате: конец"));
    to_ = DateBox(this, "JournalTo", tr("Дата конца"));
    connect(fromOn_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(toOn_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    apply_ = new QPushButton(tr("Применить"), this);
    form::Name(apply_, "JournalApply", tr("Применить фильтр"));
    // Enter in a filter field presses this button. Push buttons in a QDialog are autoDefault, so
    // the export and history buttons switch that off; otherwise they would take over Enter while
    // they have the focus.
    apply_->setDefault(true);
    export_ = new QPushButton(tr("Экспорт в CSV ..."), this);
    form::Name(export_, "JournalExport", tr("Экспорт в CSV"));
    export_->setAutoDefault(false);
    connect(apply_, &QPushButton::clicked, this, &JournalWindow::Apply);
    connect(export_, &QPushButton::clicked, this, &JournalWindow::AskExport);
}

void JournalWindow::BuildViews() {
    BuildEntries();
    details_ =
        Table(this, "JournalDetails", tr("Подробности записи"), {tr("Поле"), tr("Значение")});
    details_->setColumnWidth(0, 200);
    history_ = new QPushButton(tr("История прибора"), this);
    form::Name(history_, "JournalHistoryButton", tr("История прибора"));
    history_->setAutoDefault(false);
    // ShowDetails enables the button once the current entry has a serial number.
    history_->setEnabled(false);
    connect(history_, &QPushButton::clicked, this, &JournalWindow::ShowHistory);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(entries_);
    split->addWidget(details_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // BuildHistoryPage runs as an argument, so historyTitle_ exists before BuildTabs sets its
    // text. LayOut comes last because it places the tabs, the note, the message and the history
    // button, which must all have been created.
    BuildTabs(split, BuildHistoryPage());

    note_ = new QLabel(this);
    form::Name(note_, "JournalNote", tr("Сколько записей показано"));
    message_ = new QLabel(this);
    form::Name(message_, "JournalMessage", tr("Сообщение"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LayOut();
}

void JournalWindow::BuildEntries() {
    model_ = new JournalEntriesModel(this);
    entries_ = new QTableView(this);
    form::Name(entries_, "JournalEntries", tr("Записи журнала"));
    entries_->setModel(model_);
    entries_->verticalHeader()->hide();
    entries_->horizontalHeader()->setStretchLastSection(true);
    entries_->setSelectionBehavior(QAbstractItemView::SelectRows);
    entries_->setSelectionMode(QAbstractItemView::SingleSelection);
    entries_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    entries_->setColumnWidth(JournalEntriesModel::kSeq, 60);
    entries_->setColumnWidth(JournalEntriesModel::kTime, 140);
    entries_->setColumnWidth(JournalEntriesModel::kKind, 140);
    entries_->setColumnWidth(JournalEntriesModel::kMeter, 60);
    entries_->setColumnWidth(JournalEntriesModel::kSerial, 130);
    // The connection has to follow setModel, which gives the view a new selection model; one made
    // earlier would listen to the old one.
    connect(entries_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &JournalWindow::ShowDetails);
}

QWidget* JournalWindow::BuildHistoryPage() {
    historyTitle_ = new QLabel(this);
    form::Name(historyTitle_, "JournalHistoryTitle", tr("Прибор истории"));
    historyModel_ = new JournalHistoryModel(this);
    historyTable_ = new QTableView(this);
    form::Name(historyTable_, "JournalHistory", tr("История параметров прибора"));
    historyTable_->setModel(historyModel_);
    historyTable_->verticalHeader()->hide();
    historyTable_->horizontalHeader()->setStretchLastSection(true);
    historyTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    historyTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyTable_->setColumnWidth(JournalHistoryModel::kTime, 140);
    historyTable_->setColumnWidth(JournalHistoryModel::kParameter, 140);
    historyTable_->setColumnWidth(JournalHistoryModel::kValue, 200);
    auto* historyPage = new QWidget(this);
    auto* historyLayout = new QVBoxLayout(historyPage);
    historyLayout->addWidget(historyTitle_);
    historyLayout->addWidget(historyTable_);
    return historyPage;
}

void JournalWindow::BuildTabs(QWidget* entriesPage, QWidget* historyPage) {
    tabs_ = new QTabWidget(this);
    form::Name(tabs_, "JournalTabs", tr("Вкладки журнала"));
    tabs_->addTab(entriesPage, tr("Записи"));
    tabs_->addTab(historyPage, tr("История прибора"));
    // The tab chosen by itself shows the history of the selected entry's meter as the button
    // does.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        const StoredEntry* stored = Selected();
        if (index == 1 && stored != nullptr && stored->entry.serialNumber != historySerial_) {
            ShowHistory();
        }
    });
    historyTitle_->setText(tr("Выберите на вкладке «Записи» запись прибора с заводским номером"));
}

void JournalWindow::LayOut() {
    auto* filters = new QHBoxLayout;
    for (const auto& [label, field] : std::initializer_list<std::pair<QString, QWidget*>>{
             {tr("Заводской номер"), serial_}, {tr("Прибор"), meter_}, {tr("Вид"), kind_}}) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(field);
        filters->addWidget(caption);
        filters->addWidget(field);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{fromOn_, from_, toOn_, to_, apply_}) {
        filters->addWidget(w);
    }
    auto* actions = new QHBoxLayout;
    actions->addWidget(note_, 1);
    actions->addWidget(history_);
    actions->addWidget(export_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(message_);
    layout->addWidget(tabs_, 1);
    layout->addLayout(actions);
}

// Turns the fields into a filter and leaves unset what the user has not stated. Nothing is read
// here, so Apply decides when the result takes effect.
EntryFilter JournalWindow::Filter() const {
    EntryFilter filter;
    filter.serialNumber = Field(serial_);
    filter.meterNumber = Field(meter_);
    if (const int kind = kind_->currentData().toInt(); kind >= 0) {
        filter.kind = static_cast<EntryKind>(kind);
    }
    if (fromOn_->isChecked()) {
        // Both days are included whole, in local time: with 17.12.2026 in both boxes the range
        // runs from the start of that day to its last millisecond.
        filter.from = from_->date().startOfDay();
    }
    if (toOn_->isChecked()) {
        filter.to = to_->date().endOfDay();
    }
    filter.limit = 0;
    return filter;
}

void JournalWindow::Apply() {
    if (!journal_) {
        return;
    }
    // The filter is kept without the list's limit, because ExportTo uses it to write every match.
    // The limit goes on the copy.
    applied_ = Filter();
    EntryFilter shown = applied_;
    // With kShownEntries at 1000 the query asks for 1001. If 1001 come back, the last one, the
    // oldest, is dropped and the note says the list is cut; if exactly 1000 come back, all are
    // shown and the note stays empty.
    shown.limit = kShownEntries + 1;  // one more tells whether there are more
    try {
        std::vector<StoredEntry> found = journal_->Entries(shown);
        const bool more = found.size() > static_cast<std::size_t>(kShownEntries);
        if (more) {
            found.pop_back();
        }
        model_->SetEntries(std::move(found));
        note_->setText(more ? tr("Показаны последние %1 записей").arg(kShownEntries) : QString());
        ShowMessage({});
    } catch (const std::exception& e) {
        // A failed read empties the list, so entries of the previous filter don't stand under the
        // new one.
        model_->SetEntries({});
        note_->clear();
        ShowMessage(TrError(e));
    }
    if (model_->rowCount() > 0) {
        entries_->selectRow(0);
    }
    // Needed for an empty list: a model reset drops the current row without emitting
    // currentRowChanged, so the details of the earlier entry would otherwise remain.
    ShowDetails();
}

// Returns the entry of the current row, or null when there is none. The pointer leads into the
// model's own vector, so it must not be kept past the next SetEntries.
const StoredEntry* JournalWindow::Selected() const {
    const QModelIndex current = entries_->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= model_->rowCount()) {
        return nullptr;
    }
    return &model_->Entries()[static_cast<std::size_t>(current.row())];
}

void JournalWindow::ShowDetails() {
    const StoredEntry* stored = Selected();
    // The old rows go before the early return, so that having no current entry leaves the table
    // empty.
    details_->setRowCount(0);
    history_->setEnabled(stored != nullptr && stored->entry.serialNumber.has_value());
    if (stored == nullptr) {
        return;
    }
    QString outcome;
    std::optional<QString> after;
    try {
        // For kinds that have an outcome, it is looked up by this entry's sequence number. No such
        // entry gives OutcomeUnknown(), while one that lacks the outcome key gives an empty text.
        // The value after is worked out from both entries, so it stays unset unless the second is
        // found.
        if (HasOutcome(stored->entry.kind)) {
            const std::optional<Entry> found = journal_->OutcomeEntryOf(stored->seq);
            outcome = found ? found->Value(QLatin1String(kKeyOutcome)).value_or(QString())
                            : OutcomeUnknown();
            after = found ? ValueAfter(stored->entry, *found) : std::nullopt;
        }
    } catch (const std::exception& e) {
        // The error takes the place of the outcome, and the entry's other details are still shown.
        outcome = TrError(e);
    }
    const std::vector<DetailRow> rows = EntryDetails(*stored, outcome, after);
    // The rows must exist before setItem is called, since it takes only cells within the table's
    // size.
    details_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        details_->setItem(r, 0, Cell(rows[static_cast<std::size_t>(r)].name));
        details_->setItem(r, 1, Cell(rows[static_cast<std::size_t>(r)].value));
    }
}

// Reads the journal for the selected entry's serial number, lets the builder turn the entries into
// changes, and brings the history tab to the front. It does nothing without a selected entry, a
// serial number or an open journal.
void JournalWindow::ShowHistory() {
    const StoredEntry* stored = Selected();
    if (stored == nullptr || !stored->entry.serialNumber || !journal_) {
        return;
    }
    const QString serial = *stored->entry.serialNumber;
    // Set before the switch of tab at the end: setCurrentIndex emits currentChanged, whose handler
    // would call this method again if the serial numbers still differed.
    historySerial_ = serial;
    // Clearing first means that a failed read leaves its error in the title above an empty table,
    // not above another meter's rows.
    historyModel_->SetRows({});
    // Oldest first and one entry at a time: a meter's whole journal is never held.
    EntryFilter filter;
    filter.serialNumber = serial;
    filter.limit = 0;
    filter.oldestFirst = true;
    ParameterHistoryBuilder builder;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        journal_->ForEach(filter, [&builder](const StoredEntry& s) { builder.Add(s); });
        std::vector<HistoryRow> rows = builder.Take();
        // The title takes the count before the rows are moved into the model.
        historyTitle_->setText(tr("Заводской номер %1: изменений %2").arg(serial).arg(rows.size()));
        historyModel_->SetRows(std::move(rows));
    } catch (const std::exception& e) {
        historyTitle_->setText(TrError(e));
    }
    // Stands after the catch so that the wait cursor is removed when the read throws a
    // std::exception too.
    QApplication::restoreOverrideCursor();
    tabs_->setCurrentIndex(1);
}

// Exports by applied_, not by what the fields say now: a filter typed but not yet applied has no
// effect. Since applied_ has no limit, 5000 matching entries are all written although the list
// shows 1000.
bool JournalWindow::ExportTo(const QString& path) {
    if (!journal_) {
        // No message is set here, as the constructor has already shown why the journal did not
        // open.
        return false;
    }
    try {
        const qint64 count = ExportJournalCsv(*journal_, applied_, path,
                                              [](const QString& text) { return Tr(text); });
        ShowMessage(tr("Записей выгружено: %1 в %2").arg(count).arg(path));
        return true;
    } catch (const std::exception& e) {
        ShowMessage(TrError(e));
        return false;
    }
}

void JournalWindow::AskExport() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Экспорт журнала в CSV"), {},
                                                      tr("Файлы CSV (*.csv)"));
    // The file dialog returns an empty path when the user cancels.
    if (path.isEmpty()) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // ExportTo turns a std::exception into a message and false, so the cursor is restored after
    // such a failure as well. The result can be ignored because the message is already on screen.
    ExportTo(path);
    QApplication::restoreOverrideCursor();
}

// An empty text hides the label, so it takes no room in the layout; Apply uses this to remove the
// previous message after a successful read.
void JournalWindow::ShowMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

}  // namespace deln
