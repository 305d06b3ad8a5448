#pragma once

// One meter line as the session holds it, with no widgets: the record of what the meter last
// reported and the texts its grid rows show, the engineer's pending edits with where each came
// from, which registers have answered since the read-all pass, and the line's status. The meter
// panel observes it through its signals; whatever states what the meter holds reads the held
// texts, and whatever writes takes the held texts overlaid with the pending edits.

#include <QObject>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/decode.h"
#include "link/device_data.h"
#include "link/register_table.h"

namespace deln {

// Where a pending edit came from.
enum class EditOrigin : std::uint8_t {
    Typed,    // typed into the grid
    Loaded,   // loaded from a configuration file
    Applied,  // applied from the calibration's suggestion
};

struct PendingEdit {
    std::string text;
    EditOrigin origin = EditOrigin::Typed;
    // Which edit of the line's this is, counted from 1: a reply takes away only the edits made
    // before its request was asked for.
    std::uint64_t serial = 0;

    // The same edit whenever it was made.
    bool operator==(const PendingEdit& other) const {
        return text == other.text && origin == other.origin;
    }
};

// Where a reply stands on its line: the pass that had last begun when it arrived, how many
// frames had been started on the line by then, and the last edit made before that pass was
// asked for. A reply no pass asked for takes away no edit.
struct ReplyOrigin {
    std::uint64_t pass = 0;
    std::uint64_t frames = 0;
    std::uint64_t editsBefore = 0;
};

// A value row of one of a meter's two grids.
struct GridRow {
    Grid grid = Grid::Parameters;
    int row = 0;

    auto operator<=>(const GridRow&) const = default;
};

class MeterLine : public QObject {
    Q_OBJECT

  public:
    MeterLine(PortRole role, const char* statusAtStart, QObject* parent = nullptr);

    PortRole Role() const { return role_; }
    // The record the decoder writes into; the calibration keeps its point count and capture
    // flag there too.
    DeviceData& Record() { return record_; }
    const DeviceData& Record() const { return record_; }

    // A reply that DecodeReply accepted into Record(): the rows it fills hold its texts and lose
    // their pending edits made before its request, and the reply is announced.
    void Accept(const DecodeResult& result, const ReplyOrigin& origin);
    // A reply to a request asked for now, outside any pass.
    void Accept(const DecodeResult& result) { Accept(result, ReplyOrigin{0, 0, editSerial_}); }
    // The serial of the last edit made: a pass asked for now answers for the edits up to it.
    std::uint64_t EditSerial() const { return editSerial_; }

    // The row's text as the meter last reported it since the grids were reset, else the
    // placeholder ("Неизвестно", "0%"). Never a pending edit.
    std::string HeldText(GridRow at) const;
    // The row's text as the meter last reported it, if it has since the grids were reset.
    std::optional<std::string> HeldValue(GridRow at) const;
    // What a write or the analysis takes for the row: its pending edit, else its held text.
    std::string ValueText(GridRow at) const;

    // An edit of the engineer's; the held text typed back is no edit.
    void SetEdit(GridRow at, const std::string& text, EditOrigin origin);
    void DropEdit(GridRow at);
    const PendingEdit* EditAt(GridRow at) const;
    // In grid and row order.
    const std::map<GridRow, PendingEdit>& Edits() const { return edits_; }

    // Whether the meter has answered for `reg` since the last read-all pass began, and when that
    // was.
    bool Answered(std::uint8_t reg) const { return answered_.test(reg); }
    std::chrono::system_clock::time_point ReadAllStarted() const { return readAllStarted_; }
    void BeginReadAll();
    // What the views show is no longer the last pass's.
    void ForgetAnswers() { answered_.reset(); }

    // Both grids back to their start texts: the held texts and the edits go.
    void ResetGrids();
    // The whole view back to its start, the grids included: after "Разорвать связь".
    void Clear();
    // The last point, the flows and the clock back to their start texts, before a new read.
    void Restart();

    // The status line's text, a marked source text.
    void SetStatus(const char* text) { SetStatus(MarkedText{text, {}}); }
    // A status with parts: a stopped pass says what it did not do.
    void SetStatus(const MarkedText& text);
    const MarkedText& Status() const { return status_; }
    // The texts of the last measured point's edits.
    void ShowPoint(const std::string& speed, const std::string& overheat);
    // Step `done` of a read-all pass of `total` requests.
    void SetProgress(int done, int total);
    // The identity caption follows the record from the end of a read-all pass until a clear.
    void ShowIdentity();
    bool IdentityShown() const { return identityShown_; }

  Q_SIGNALS:
    void replied(const deln::DecodeResult& result, const deln::ReplyOrigin& origin);
    void editChanged(deln::GridRow at);
    void gridsReset();
    void cleared();
    void restarted();
    void statusChanged(const deln::MarkedText& text);
    void pointShown(const std::string& speed, const std::string& overheat);
    void progressChanged(int done, int total);
    void identityChanged();
    // A read-all pass begins; the answers of the one before are about to be forgotten.
    void readAllBegun();

  private:
    PortRole role_;
    DeviceData record_{};
    std::map<GridRow, std::string> held_;
    std::map<GridRow, PendingEdit> edits_;
    std::uint64_t editSerial_ = 0;
    std::bitset<256> answered_;
    std::chrono::system_clock::time_point readAllStarted_{};
    MarkedText status_;
    bool identityShown_ = false;
};

// The placeholder a grid row shows before its value comes.
const char* Placeholder(Grid grid);

}  // namespace deln
