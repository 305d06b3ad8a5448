// A recording read from its file into a trend of its own.

#include <QFileInfo>
#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/trend/trend_view.h"
#include "service/text/texts.h"
#include "trend/recording.h"

namespace deln {

// An exception from ReadRecording leaves before any window exists. The returned view deletes
// itself when closed, so a caller must not keep the plain pointer beyond that.
TrendView* OpenRecording(const QString& path, QWidget* parent) {
    const Recording recording =
        ReadRecording(std::filesystem::path(path.toStdU16String()),
                      [](std::string_view t) { return Tr(t).toStdString(); });
    // Sized to the recording, one place for each sample; an empty recording still asks for 1
    // rather than 0.
    auto samples = std::make_unique<SeriesBuffer>(
        kTrendSeriesTitles.size(), std::max<std::size_t>(1, recording.samples.size()));
    QStringList notes;
    for (const MarkedText& note : recording.notes) {
        notes << Tr(note);
    }
    std::size_t refused = 0;
    for (const RecordedSample& s : recording.samples) {
        // The column count is tested first, so Append is not called with a wrong number of values.
        // Either failure skips just that sample and adds to the count in the note.
        if (s.values.size() != kTrendSeriesTitles.size() || !samples->Append(s.time, s.values)) {
            ++refused;
        }
    }
    if (refused > 0) {
        notes << Tr(DELN_TR_NOOP("deln",
                                 "Строк не показано: %1 (время в них идёт назад или "
                                 "столбцы не те)"))
                     .arg(refused);
    }
    // The buffer moves into the view here; `samples` is empty afterwards.
    auto* view = new TrendView(std::move(samples), QFileInfo(path).fileName(), parent);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->status->setText(notes.join(QLatin1Char('\n')));
    return view;
}

}  // namespace deln
