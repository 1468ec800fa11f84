#pragma once

#include <cstdint>

class WindowRegistry;
class ManagedWindow;

// The windows one cursor position passes between (the track map, the XY
// graphs, the mini map and the value table), as each implements beside
// ManagedWindow. Every position passed is a row of the whole sample matrix;
// the sender holds it within the slot's or series' run and the receiver
// checks it against the matrix before it reads anything there.
namespace graphs {

// What UpDateGraphAni of a graph draws besides the cursor.
enum CursorMode : int32_t {
    CursorEraseLabels = 0, // cursor, and the value labels printed in white
    CursorWithLabels = 1,  // cursor and value labels in the series' colour
    CursorOnly = 2,
};

// An XY graph window.
class GraphCursorWindow {
public:
    virtual ~GraphCursorWindow() = default;
    // Toggles the playback cursor at a row on the series of that run, in the
    // colour of `slot`.
    virtual void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot, int32_t mode) = 0;
};

// The track map window, as a graph reaches it.
class PlaybackCursorSource {
public:
    virtual ~PlaybackCursorSource() = default;
    // Draws the playback frame again, which puts the cursor back on every
    // graph (a graph calls it after it has painted itself).
    virtual void UpdateRunAnimation() = 0;
    // The display slots in use; an index of that count stops every slot.
    virtual int32_t runSlotCount() const = 0;
    virtual void StopButton_Click(int32_t index) = 0;
    // Toggles the pick cursor at a row in the colour of `slot`.
    virtual void UpDateGraphAni(int32_t sample, int32_t slot) = 0;
};

// The mini map window.
class MiniMapWindow {
public:
    virtual ~MiniMapWindow() = default;
    // Shows `run` (redrawn when it is another) and toggles its mark at a row.
    virtual void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot) = 0;
    // The track map's pick: marks a row of `run` in place of the last pick's
    // mark, and the mark stays when the pick ends.
    virtual void showPick(int32_t sample, int32_t run, int32_t slot) = 0;
};

// The value table window.
class ValueTableWindow {
public:
    virtual ~ValueTableWindow() = default;
    // Every active channel's value at a row into value column `column` of
    // `columns`, in the colour of `slot`.
    virtual void UpDateMultiVarTable(int32_t sample, int32_t column, int32_t columns, int32_t slot) = 0;
};

// The loaded window of each kind, or nullptr (also for a loaded window that
// does not take cursor positions).
PlaybackCursorSource *trackMapWindow(const WindowRegistry &windows);
MiniMapWindow *miniMapWindow(const WindowRegistry &windows);
ValueTableWindow *valueTableWindow(const WindowRegistry &windows);
// The graph window in slot i of the graph list while it is in use.
GraphCursorWindow *graphWindow(const WindowRegistry &windows, int32_t i);

} // namespace graphs
