// The track map's playback: the buttons of the playback rows and the loop
// that moves the playing slots with the clock.

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "graphs/CursorWindows.h"
#include "trackview/TrackMap.h"

#include <cmath>

namespace trackview {

namespace {

const float *timeColumn(const AppContext &ctx) { return ctx.store.RunData.column(ctx.vars.column(ch::Time)); }

} // namespace

void TrackMap::startButton(PlayButton button, int32_t index)
{
    // A loop that is already running takes the slot up at its next step.
    if (play.press(button, index, RunSlotCount))
        SyncedPlay();
}

void TrackMap::PlayButton_Click(int32_t index)
{
    m_ctx.DebugLog(QStringLiteral("play button clicked"));
    trapErrors(m_ctx, "PlayButton_Click", [&] { startButton(PlayButton::Play, index); });
}

void TrackMap::SlowPlayButton_Click(int32_t index)
{
    m_ctx.DebugLog(QStringLiteral("slow motion button clicked"));
    trapErrors(m_ctx, "SlowPlayButton_Click", [&] { startButton(PlayButton::SlowPlay, index); });
}

void TrackMap::FForwardButton_Click(int32_t index)
{
    m_ctx.DebugLog(QStringLiteral("ff button clicked"));
    trapErrors(m_ctx, "FForwardButton_Click", [&] { startButton(PlayButton::FastForward, index); });
}

void TrackMap::RewindButton_Click(int32_t index)
{
    m_ctx.DebugLog(QStringLiteral("rw button clicked"));
    trapErrors(m_ctx, "RewindButton_Click", [&] { startButton(PlayButton::Rewind, index); });
}

void TrackMap::StopButton_Click(int32_t index)
{
    m_ctx.DebugLog(QStringLiteral("stop button clicked"));
    play.press(PlayButton::Stop, index, RunSlotCount);
}

void TrackMap::SyncedPlay()
{
    m_ctx.DebugLog(QStringLiteral("syned play called in track map form"));
    bool open = false;
    try {
        open = playLoop();
    } catch (...) {
        // A failing step ends the loop; no slot may be left marked playing
        // with no loop to move it, or no start button would start one again.
        play.endLoop(RunSlotCount);
        throw;
    }
    if (open)
        play.endLoop(RunSlotCount);
}

bool TrackMap::playLoop()
{
    const Clock &clock = m_ctx.clock();
    WindowRegistry &w = m_ctx.windows;
    double last = clock.monotonic();
    play.startLoop(last, RunSlotCount);
    bool playing = play.anyPlaying(RunSlotCount);
    while (playing) {
        // Wait until the clock has moved on.
        double now = clock.monotonic();
        while (now - last <= 0) {
            if (!m_view.letEventsRunFor(kFrameSeconds))
                return false;
            now = clock.monotonic();
        }
        const double elapsed = now - last;
        last = now;

        const int32_t n = slotsInUse();
        graphs::ValueTableWindow *table = w.ValueTableShown() ? graphs::valueTableWindow(w) : nullptr;
        for (int32_t s = 0; s < n; ++s) {
            if (!play.Playing[size_t(s)])
                continue;
            const graphs::Rows rows = slotRows(s);
            w.LastAnimationIndex[size_t(s)] = w.AnimationIndex[size_t(s)];
            w.AnimationIndex[size_t(s)] = play.advance(s, now, elapsed, rows.last - rows.first + 1);
            // Also for a slot that has just stopped at an end: the table
            // shows its last row.
            if (table)
                table->UpDateMultiVarTable(slotDataRow(s), s + 1, n, s);
        }
        UpdateRunAnimation();

        // At most one frame per frame time of the clock; the wait lets the
        // user's buttons, repaints and the window's closing run.
        for (;;) {
            const double left = kFrameSeconds - (clock.monotonic() - now);
            if (left <= 0)
                break;
            if (!m_view.letEventsRunFor(left))
                return false;
        }
        playing = play.anyPlaying(RunSlotCount);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Jumps

void TrackMap::jumpTo(int32_t slot, double seconds)
{
    const graphs::Rows rows = slotRows(slot);
    const int32_t length = rows.last - rows.first + 1;
    const int32_t offset = jumpOffset(seconds, length);
    // A time outside the run (a time channel that does not start at 0 with
    // the run) lands on the run's end row, and the position with it.
    const bool inside = std::floor(seconds * kRowsPerSecond + 0.5) == offset;
    play.PlaySeconds[size_t(slot)] = inside ? seconds : offset / kRowsPerSecond;
    m_ctx.windows.AnimationIndex[size_t(slot)] = offset;
}

void TrackMap::JumpButton_Click(int32_t slot)
{
    m_ctx.DebugLog(QStringLiteral("jump button clicked"));
    if (slot < 0 || slot >= kMaxSlots)
        return;
    trapErrors(m_ctx, "JumpButton_Click", [&] {
        const graphs::Rows rows = slotRows(slot);
        if (rows.empty())
            return;
        QString text = this->rows[size_t(slot)].JumpToTime;
        const float *time = timeColumn(m_ctx);
        jumpTo(slot, clampToRunTime(kv::GetVal(text), time[rows.first], time[rows.last]));
        UpdateRunAnimation();
    });
    m_view.showState();
}

void TrackMap::JumpToTime_LostFocus(int32_t slot)
{
    m_ctx.DebugLog(QStringLiteral("jump to time lostfocus event"));
    if (slot < 0 || slot >= kMaxSlots)
        return;
    trapErrors(m_ctx, "JumpToTime_LostFocus", [&] {
        const graphs::Rows rows = slotRows(slot);
        if (rows.empty())
            return;
        QString &text = this->rows[size_t(slot)].JumpToTime;
        QString typed = text;
        const float *time = timeColumn(m_ctx);
        text = playTimeText(clampToRunTime(kv::GetVal(typed), time[rows.first], time[rows.last]));
    });
    m_view.showState();
}

void TrackMap::markerJump(int32_t index, bool forward)
{
    if (index < 0)
        return;
    // One slot, or each slot in turn with a frame after each.
    const int32_t n = slotsInUse();
    const bool one = index < n;
    for (int32_t s = one ? index : 0; s <= (one ? index : n - 1); ++s) {
        trapErrors(m_ctx, forward ? "ForwardToMarker_Click" : "RewindToMarker_Click", [&] {
            m_ctx.DebugLog(forward ? QStringLiteral("Jump to next track marker")
                                   : QStringLiteral("Jump back to last track marker"));
            const graphs::Rows rows = slotRows(s);
            if (rows.empty())
                return;
            const double at = play.PlaySeconds[size_t(s)] * kRowsPerSecond + rows.first;
            const auto current = static_cast<int32_t>(std::clamp(kv::RoundHalfEven(at), -2e9, 2e9));
            const int32_t run = slotRun(s);
            const int32_t target = forward ? nextCrossing(m_ctx.store, run, current, rows.last)
                                           : previousCrossing(m_ctx.store, run, current, rows.first);
            m_ctx.DebugLog(QStringLiteral("jumping to the next track marker at index: ") + QString::number(target));
            // A crossing list may name rows outside the run it is filed under.
            const int32_t row = std::clamp(target, rows.first, rows.last);
            jumpTo(s, timeColumn(m_ctx)[row]);
            UpdateRunAnimation();
        });
    }
    m_view.showState();
}

void TrackMap::RewindToMarker_Click(int32_t index) { markerJump(index, false); }

void TrackMap::ForwardToMarker_Click(int32_t index) { markerJump(index, true); }

} // namespace trackview
