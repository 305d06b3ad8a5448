/*
 * Saves the device's record to a file, loads a file into the device's line, and compares a file
 * with the record. The three commands first require a completed read, then ask for a path, where
 * an empty answer ends the command silently; Load and Compare share these steps in ChooseFile.
 * Refusals leave as exceptions, and the recorder hears of a file after the work on it has
 * succeeded. marked_ lives from one comparison to the next, so that old marks can be taken off
 * before new ones are set.
 */
#include "app/dialogs/configuration_files.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/widgets/fonts.h"
#include "app/widgets/form_builders.h"
#include "app/widgets/string_grid.h"
#include "config/config_file.h"
#include "link/register_table.h"
#include "service/session/meter_configuration.h"
#include "service/session/meter_line.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"

namespace deln {

using form::Q;

namespace {

// Marked for translation here but translated at use, so it follows the language in force when the
// dialog opens.
constexpr const char* kFilter =
    DELN_TR_NOOP("deln", "Конфигурация прибора (*.json);;Все файлы (*)");

// The switch has no default, so a compiler can warn when a new command lacks a caption.
QString Caption(ConfigCommand command) {
    switch (command) {
        case ConfigCommand::Save:
            return Tr(DELN_TR_NOOP("deln", "Сохранить конфигурацию"));
        case ConfigCommand::Load:
            return Tr(DELN_TR_NOOP("deln", "Загрузить конфигурацию"));
        case ConfigCommand::Compare:
            return Tr(DELN_TR_NOOP("deln", "Сравнить с прибором"));
    }
    return {};
}

// The suggested name matters for a save alone. The save dialog accepts a file that does not exist
// yet, the open dialog wants an existing one, and both return an empty string on cancel.
QString AskWithDialog(QWidget* window, ConfigCommand command, const QString& suggested) {
    if (command == ConfigCommand::Save) {
        return QFileDialog::getSaveFileName(window, Caption(command), suggested, Tr(kFilter));
    }
    return QFileDialog::getOpenFileName(window, Caption(command), {}, Tr(kFilter));
}

// Composition rows carry their unit in the name: "N2" is listed as "N2, %", while a parameter's
// name stays as it is.
QString RowName(const ConfigDifference& d) {
    return d.grid == Grid::Composition ? Q(d.name) + QStringLiteral(", %") : Q(d.name);
}

// The differences as a table: parameter, the file's value, the meter's value.
void FillList(QDialog& list, const QString& file, int serialNumber,
              const std::vector<ConfigDifference>& differences) {
    list.setObjectName(QStringLiteral("ConfigDifferences"));
    list.setWindowTitle(Tr(DELN_TR_NOOP("deln", "Сравнение с прибором")));
    list.setFont(WindowFont());
    auto* layout = new QVBoxLayout(&list);
    auto* heading = new QLabel(Tr(DELN_TR_NOOP("deln", "Файл: %1\nПрибор №%2, отличий: %3"))
                                   .arg(file)
                                   .arg(serialNumber)
                                   .arg(differences.size()),
                               &list);
    heading->setObjectName(QStringLiteral("Heading"));
    layout->addWidget(heading);

    auto* table = new QTableWidget(static_cast<int>(differences.size()), 3, &list);
    table->setObjectName(QStringLiteral("Differences"));
    table->setAccessibleName(Tr(DELN_TR_NOOP("deln", "Отличия файла от прибора")));
    table->setHorizontalHeaderLabels({Tr(DELN_TR_NOOP("deln", "Параметр")),
                                      Tr(DELN_TR_NOOP("deln", "В файле")),
                                      Tr(DELN_TR_NOOP("deln", "В приборе"))});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < table->rowCount(); ++r) {
        const ConfigDifference& d = differences[static_cast<std::size_t>(r)];
        const QStringList texts = {RowName(d), Q(d.fileText), Q(d.meterText)};
        for (int c = 0; c < texts.size(); ++c) {
            table->setItem(r, c, new QTableWidgetItem(texts[c]));
        }
    }
    // Sizes are settled before the sums below, which read the row heights and the header's length.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // Room for every row up to a screenful; more rows scroll.
    constexpr int kRowsShown = 16;
    // 3 differences give room for 3 rows, 40 give room for 16.
    const int rows = std::min(table->rowCount(), kRowsShown);
    // Header, both frame edges, then the rows: a header of 24, a frame of 1 and three rows of 30
    // make 24 + 2 + 90 = 116.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int r = 0; r < rows; ++r) {
        height += table->rowHeight(r);
    }
    // The scroll bar's width is reserved, or the bar would take room from the columns once the
    // rows have to scroll.
    table->setMinimumSize(table->horizontalHeader()->length() + 2 * table->frameWidth() +
                              table->verticalScrollBar()->sizeHint().width(),
                          height);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &list);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->button(QDialogButtonBox::Close)->setText(Tr(DELN_TR_NOOP("deln", "Закрыть")));
    // A Close button has the reject role, so it raises rejected and never accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &list, &QDialog::reject);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Close)->setFocus();
    // Just round the list; the engineer may make it larger.
    list.resize(list.minimumSizeHint());
}

}  // namespace

// The window, the line and both grids are held but not owned, so they must outlive this object.
// The default chooser and presenter set here block until the user answers.
ConfigurationFiles::ConfigurationFiles(QWidget* window, MeterLine& device, StringGrid* parameters,
                                       StringGrid* composition,
                                       std::function<void(const QString&)> show)
    : window_(window),
      device_(device),
      parameters_(parameters),
      composition_(composition),
      show_(std::move(show)),
      choosePath_([window](ConfigCommand command, const QString& suggested) {
          return AskWithDialog(window, command, suggested);
      }),
      presentList_([](QDialog& list) { list.exec(); }) {}

bool ConfigurationFiles::MeterRead() const {
    return HoldsConfiguration(device_);
}

// `refused` is untranslated marked text naming what was not done; it travels as an argument of the
// common refusal and is marked as translatable itself.
void ConfigurationFiles::RequireRead(const char* refused) const {
    if (!MeterRead()) {
        throw TextError(MarkedText{text::kNotReadRefusalText, {TextArg::Marked(refused)}});
    }
}

StringGrid* ConfigurationFiles::GridOf(const ConfigDifference& difference) const {
    return difference.grid == Grid::Composition ? composition_ : parameters_;
}

void ConfigurationFiles::Save() {
    // Checked before the path is asked for, so nobody picks a file for a command that cannot run.
    RequireRead(DELN_TR_NOOP("deln", "Конфигурация не сохранена"));
    const QString path = choosePath_(ConfigCommand::Save, ConfigurationFileName(device_));
    if (path.isEmpty()) {
        return;
    }
    // The document is complete before the file is touched, so a failure while building it leaves
    // an existing file as it was.
    const QByteArray document = SaveConfiguration(device_.Record(), ReadAt(device_));
    WriteConfigurationFile(path, document);
    Record(ConfigCommand::Save, path, document);
}

void ConfigurationFiles::Record(ConfigCommand command, const QString& path,
                                const QByteArray& bytes) const {
    if (record_) {
        // Made absolute, so the recorded path does not depend on the working directory.
        record_(command, QFileInfo(path).absoluteFilePath(), bytes);
    }
}

std::optional<ConfigurationFiles::ChosenFile> ConfigurationFiles::ChooseFile(
    ConfigCommand command, const char* refused) const {
    RequireRead(refused);
    const QString path = choosePath_(command, {});
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The native form is for messages; the path as chosen is what gets opened and recorded.
    return ChosenFile{QDir::toNativeSeparators(path), path, ReadConfigurationFile(path)};
}

void ConfigurationFiles::Load() {
    const auto chosen =
        ChooseFile(ConfigCommand::Load, DELN_TR_NOOP("deln", "Конфигурация не загружена"));
    if (!chosen) {
        return;
    }
    const QString& file = chosen->name;
    const LoadedConfiguration loaded =
        LoadIntoLine(device_, chosen->document, file.toStdString(), form::DecimalSeparator());
    // Reached if loading did not throw, so a refused file is not recorded as loaded.
    Record(ConfigCommand::Load, chosen->path, chosen->document);
    // Both texts go in through one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    show_(Tr(DELN_TR_NOOP("deln",
                          "Параметры из файла %1 внесены в таблицу; в прибор их записывает "
                          "Ctrl+F1.\n\n%2"))
              .arg(file, Q(ChangeSummary(loaded.changes))));
}

void ConfigurationFiles::Compare() {
    const auto chosen =
        ChooseFile(ConfigCommand::Compare, DELN_TR_NOOP("deln", "Сравнение не выполнено"));
    if (!chosen) {
        return;
    }
    const QString& file = chosen->name;
    // Compared before any mark is touched: a file refused here leaves the previous comparison's
    // marks in place.
    const std::vector<ConfigDifference> differences = CompareConfiguration(
        chosen->document, file.toStdString(), device_.Record(), form::DecimalSeparator());
    Record(ConfigCommand::Compare, chosen->path, chosen->document);
    // Old marks go first. A cell that differs in both comparisons would otherwise lose its new
    // mark to this cleanup.
    for (const auto& [grid, row] : marked_) {
        grid->markDifferent(1, row, {});
    }
    marked_.clear();
    for (const ConfigDifference& d : differences) {
        GridOf(d)->markDifferent(1, d.row,
                                 Tr(DELN_TR_NOOP("deln", "В файле: %1")).arg(Q(d.fileText)));
        marked_.emplace_back(GridOf(d), d.row);
    }
    // With no differences a message replaces the list; the old marks are already gone by now.
    if (differences.empty()) {
        show_(Q(ChangeSummary(differences)));
        return;
    }
    // The dialog lives on the stack, so a presenter must be finished with it when it returns.
    QDialog list(window_);
    FillList(list, file, device_.Record().serialNumber, differences);
    presentList_(list);
}

}  // namespace deln
