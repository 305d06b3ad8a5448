#pragma once

// "Журнал": the entries of the journal, newest first, filtered by meter, kind and date; the
// details of one entry; the parameter history of a meter; the filtered entries to CSV. It only
// reads: the journal is opened read-only and the file is never changed.

#include <QDialog>
#include <QString>
#include <optional>

#include "journal/journal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace deln {

class JournalEntriesModel;
class JournalHistoryModel;

class JournalWindow : public QDialog {
    Q_OBJECT

  public:
    // The newest entries the list shows at most.
    static constexpr int kShownEntries = 1000;

    JournalWindow(QString path, QWidget* parent = nullptr);
    ~JournalWindow() override;

    // The filter the fields state, without a limit.
    EntryFilter Filter() const;
    // Reads the entries the fields select again.
    void Apply();
    // Writes every entry of the last applied filter to `path`; false, with the message shown,
    // when it could not.
    bool ExportTo(const QString& path);
    // The history of the selected entry's meter on its tab.
    void ShowHistory();

  private:
    void BuildFilters();
    // Created in the order the Tab key goes through them, after the filters.
    void BuildViews();
    void BuildEntries();  // the list of entries, which shows the details of the current one
    QWidget* BuildHistoryPage();
    void BuildTabs(QWidget* entriesPage, QWidget* historyPage);
    void LayOut();
    void ShowDetails();
    void AskExport();
    void ShowMessage(const QString& text);
    const StoredEntry* Selected() const;

    QString path_;
    std::optional<Journal> journal_;
    EntryFilter applied_;

    QLineEdit* serial_ = nullptr;
    QLineEdit* meter_ = nullptr;
    QComboBox* kind_ = nullptr;
    QCheckBox* fromOn_ = nullptr;
    QDateEdit* from_ = nullptr;
    QCheckBox* toOn_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* history_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* note_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableView* entries_ = nullptr;
    JournalEntriesModel* model_ = nullptr;
    QTableWidget* details_ = nullptr;
    QLabel* historyTitle_ = nullptr;
    QTableView* historyTable_ = nullptr;
    JournalHistoryModel* historyModel_ = nullptr;
    std::optional<QString> historySerial_;  // whose history the tab shows
};

}  // namespace deln
