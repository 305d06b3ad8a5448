#pragma once

// The meter's configuration as a file, from the window: save what the last read brought, load a
// file's parameters into the parameter grid for Ctrl+F1 to write, and compare a file with the
// meter. What the file holds and how its values become texts is config/config_file.h; here a
// file is chosen, cells are filled and marked, and the differences are listed.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QWidget;

namespace deln {

class MeterLine;
class StringGrid;
struct ConfigDifference;

enum class ConfigCommand { Save, Load, Compare };

class ConfigurationFiles {
  public:
    // The file for a command; `suggested` is the name offered for a save. Empty: cancelled.
    using PathChooser = std::function<QString(ConfigCommand command, const QString& suggested)>;
    // Shows the list of differences until the engineer closes it.
    using ListPresenter = std::function<void(QDialog& list)>;

    // `parameters` and `composition` are the device's grids; `show` shows a message.
    ConfigurationFiles(QWidget* window, MeterLine& device, StringGrid* parameters,
                       StringGrid* composition, std::function<void(const QString&)> show);

    // Told of each file saved, loaded or compared: the command, the file and its bytes.
    using FileRecorder =
        std::function<void(ConfigCommand command, const QString& path, const QByteArray& bytes)>;
    void SetRecorder(FileRecorder recorder) { record_ = std::move(recorder); }

    // The program asks with file dialogs and a modal list; tests replace both.
    void SetPathChooser(PathChooser chooser) { choosePath_ = std::move(chooser); }
    void SetListPresenter(ListPresenter presenter) { presentList_ = std::move(presenter); }

    // Whether every value a file holds has come from the meter since its last read began.
    bool MeterRead() const;

    // Each throws TextError when nothing was read yet, ConfigError with the text to show when
    // the file is refused; then nothing has changed.
    void Save();
    void Load();
    void Compare();

  private:
    // A file named for loading or comparing: its name as messages give it, and its bytes.
    struct ChosenFile {
        QString name;
        QString path;
        QByteArray document;
    };

    // Throws TextError (text::kNotReadRefusalText) while nothing was read.
    void RequireRead(const char* refused) const;
    // Nothing when the engineer cancelled.
    std::optional<ChosenFile> ChooseFile(ConfigCommand command, const char* refused) const;
    StringGrid* GridOf(const ConfigDifference& difference) const;

    QWidget* window_;
    MeterLine& device_;
    StringGrid* parameters_;
    StringGrid* composition_;
    std::function<void(const QString&)> show_;
    PathChooser choosePath_;
    ListPresenter presentList_;
    FileRecorder record_;
    void Record(ConfigCommand command, const QString& path, const QByteArray& bytes) const;
    // The cells the last comparison marked.
    std::vector<std::pair<StringGrid*, int>> marked_;
};

}  // namespace deln
