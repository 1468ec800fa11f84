#pragma once

#include "trackview/DisplaySlots.h"

#include <QString>
#include <array>
#include <cstdint>
#include <limits>

class RunStore;

// Playback of the track map's display slots against a clock: the state of
// each slot and how the buttons and the clock move it. It knows no window
// and no clock of its own; the track map's loop reads the clock and hands
// the readings in.
namespace trackview {

// Rows are 0.01 s apart.
constexpr double kRowsPerSecond = 100;
// The loop draws at most this many frames a second of the clock, and a wait
// for events never blocks for longer than one frame.
constexpr double kFrameSeconds = 0.02;

// The buttons of a playback row.
enum class PlayButton { Play, SlowPlay, FastForward, Rewind, Stop };

class PlaybackEngine {
public:
    PlaybackEngine();

    // Per display slot 0..10 (10: the all-slots row's element).
    std::array<bool, kSlotTables> Playing{};
    // 1 is real time, negative plays backwards; 1 after a stop and at either end.
    std::array<float, kSlotTables> PlaySpeed{};
    // The position in seconds from the first row of the slot's run.
    std::array<double, kSlotTables> PlaySeconds{};
    // The clock reading at which PlaySeconds would have been 0; not a number
    // until a loop sets it. A slot at normal speed follows the clock from it.
    std::array<double, kSlotTables> PlayClockBase{};

    // A button of row `index`: that slot, or every slot 0..slotCount-1 when
    // index is past the last. Returns true when no slot was playing before,
    // that is when the caller must start the loop (never for Stop).
    bool press(PlayButton button, int32_t index, int32_t slotCount);
    bool anyPlaying(int32_t slotCount) const;

    // The loop starts at clock reading `now`: every slot's base is set, so
    // the slots at normal speed keep their offsets while it runs.
    void startLoop(double now, int32_t slotCount);
    // One step of a playing slot at clock reading `now`, `elapsed` seconds
    // after the previous step. Returns the new row offset in its run of
    // `length` rows; at either end the slot stops there at speed 1.
    int32_t advance(int32_t slot, double now, double elapsed, int32_t length);
    // The loop has ended: no slot plays.
    void endLoop(int32_t slotCount);

private:
    static bool valid(int32_t slot) { return slot >= 0 && slot < kSlotTables; }
};

// The row offset of a jump to `seconds`: the nearer row, held within a run
// of `length` rows.
int32_t jumpOffset(double seconds, int32_t length);
// A typed time held within the run's first and last times.
double clampToRunTime(double typed, double firstTime, double lastTime);
// A time as the slots' time boxes show it: two decimals with the decimal
// point of the user's settings, no grouping.
QString playTimeText(double seconds);

// The marker crossings of a run's path around row `current`: the latest one
// strictly between runStart and current (runStart when there is none), and
// the earliest strictly between current and runEnd (runEnd when there is
// none). Markers without a name are passed over.
int32_t previousCrossing(const RunStore &store, int32_t run, int32_t current, int32_t runStart);
int32_t nextCrossing(const RunStore &store, int32_t run, int32_t current, int32_t runEnd);

} // namespace trackview
