/*
 * Keeps two layers for each grid row: the text the meter reported and the engineer's pending edit
 * over it. Accept fills the first layer and takes away the edits its reply answers for; SetEdit
 * and DropEdit work on the second, and ValueText reads the edit before the held text. Signals
 * about replies and edits go out after the maps have changed, so a directly connected slot that
 * reads the line back sees the new state.
 */
#include "service/session/meter_line.h"

#include "link/registers.h"

namespace deln {

namespace {

std::optional<GridRow> RowOf(const ShowText& s) {
    switch (s.target) {
        case Target::ParameterCell:
            return GridRow{Grid::Parameters, s.row};
        case Target::CompositionCell:
            return GridRow{Grid::Composition, s.row};
        default:
            return std::nullopt;
    }
}

}  // namespace

const char* Placeholder(Grid grid) {
    return grid == Grid::Composition ? kShareNotRead : kNotRead;
}

MeterLine::MeterLine(PortRole role, const char* statusAtStart, QObject* parent)
    : QObject(parent), role_(role), status_{statusAtStart, {}} {}

void MeterLine::Accept(const DecodeResult& result, const ReplyOrigin& origin) {
    if (!result.accepted) {
        return;
    }
    answered_.set(result.reg);
    std::vector<GridRow> dropped;
    for (const ShowText& s : result.show) {
        if (const std::optional<GridRow> at = RowOf(s)) {
            held_[*at] = s.text;
            // An edit made after the request keeps its place over the answer.
            const auto edit = edits_.find(*at);
            // With an edit of serial 3, a reply whose editsBefore is 3 removes it, while one with
            // 2 leaves it, as the edit came after the request. Serials start at 1, so an
            // editsBefore of 0 removes nothing.
            if (edit != edits_.end() && edit->second.serial <= origin.editsBefore) {
                edits_.erase(edit);
                dropped.push_back(*at);
            }
        }
    }
    Q_EMIT replied(result, origin);
    // Announced only after the loop and after replied, so no slot runs while held_ and edits_ are
    // half updated.
    for (const GridRow& at : dropped) {
        Q_EMIT editChanged(at);
    }
    if (identityShown_ && (result.reg == reg::kSerialNumber || result.reg == reg::kVersion)) {
        Q_EMIT identityChanged();
    }
}

std::string MeterLine::HeldText(GridRow at) const {
    const auto it = held_.find(at);
    return it != held_.end() ? it->second : std::string(Placeholder(at.grid));
}

std::optional<std::string> MeterLine::HeldValue(GridRow at) const {
    const auto it = held_.find(at);
    return it != held_.end() ? std::optional<std::string>(it->second) : std::nullopt;
}

std::string MeterLine::ValueText(GridRow at) const {
    const auto it = edits_.find(at);
    return it != edits_.end() ? it->second.text : HeldText(at);
}

void MeterLine::SetEdit(GridRow at, const std::string& text, EditOrigin origin) {
    // Typed back to what the meter holds is no edit; a file's or the calibration's value is
    // one even where it agrees, so the engineer sees what Ctrl+F1 will send.
    if (origin == EditOrigin::Typed && text == HeldText(at)) {
        DropEdit(at);
        return;
    }
    const PendingEdit edit{text, origin, editSerial_ + 1};
    const auto it = edits_.find(at);
    // The comparison ignores the serial. Setting the same text and origin again keeps the first
    // serial, so a request asked for between the two still takes the edit away.
    if (it != edits_.end() && it->second == edit) {
        return;
    }
    edits_[at] = edit;
    ++editSerial_;
    Q_EMIT editChanged(at);
}

void MeterLine::DropEdit(GridRow at) {
    if (edits_.erase(at) > 0) {
        Q_EMIT editChanged(at);
    }
}

const PendingEdit* MeterLine::EditAt(GridRow at) const {
    const auto it = edits_.find(at);
    return it != edits_.end() ? &it->second : nullptr;
}

void MeterLine::BeginReadAll() {
    // Sent before the answers and the start time are replaced, so a directly connected slot can
    // still read those of the pass before.
    Q_EMIT readAllBegun();
    ForgetAnswers();
    readAllStarted_ = std::chrono::system_clock::now();
}

void MeterLine::ResetGrids() {
    held_.clear();
    edits_.clear();
    Q_EMIT gridsReset();
}

// The record and editSerial_ stay as they are. Starting the serials over would let a late reply
// with an older, higher editsBefore remove a new edit.
void MeterLine::Clear() {
    held_.clear();
    edits_.clear();
    ForgetAnswers();
    identityShown_ = false;
    Q_EMIT cleared();
}

void MeterLine::Restart() {
    Q_EMIT restarted();
}

void MeterLine::SetStatus(const MarkedText& text) {
    status_ = text;
    Q_EMIT statusChanged(text);
}

void MeterLine::ShowPoint(const std::string& speed, const std::string& overheat) {
    Q_EMIT pointShown(speed, overheat);
}

void MeterLine::SetProgress(int done, int total) {
    Q_EMIT progressChanged(done, total);
}

void MeterLine::ShowIdentity() {
    identityShown_ = true;
    Q_EMIT identityChanged();
}

}  // namespace deln
