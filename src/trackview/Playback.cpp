/*
 * Holds the per-slot playback state and the free helpers for jumping, clamping typed times,
 * formatting times and stepping between marker crossings. A press sets the speed and the Playing
 * flag of one slot or of all slots. The caller's loop then calls startLoop once, advance for each
 * playing slot on each frame, and endLoop when it finishes. startLoop and advance share
 * PlayClockBase. A slot at speed 1 reads its position from the clock through that base, while any
 * other speed adds scaled elapsed time and re-anchors the base, so a return to speed 1 goes on
 * without a jump.
 */
#include "trackview/Playback.h"

#include "common/Numeric.h"
#include "core/RunStore.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace trackview {

PlaybackEngine::PlaybackEngine()
{
    // Every slot starts at real-time speed. The base is not a number, so advance adds up elapsed
    // time until startLoop anchors it to the clock.
    PlaySpeed.fill(1.0f);
    PlayClockBase.fill(std::numeric_limits<double>::quiet_NaN());
}

bool PlaybackEngine::press(PlayButton button, int32_t index, int32_t slotCount)
{
    // The count is held to 0..kSlotTables, so a large slotCount never reaches past the arrays.
    const int32_t count = std::clamp(slotCount, 0, kSlotTables);
    // This is read before any slot changes, so the return value says whether anything was playing
    // before this press.
    const bool wasPlaying = anyPlaying(count);
    const auto apply = [&](int32_t s) {
        float &speed = PlaySpeed[size_t(s)];
        switch (button) {
        case PlayButton::Play: speed = 1.0f; break;
        case PlayButton::SlowPlay: speed = 0.25f; break;
        // No limit either way: each press doubles the speed again.
        case PlayButton::FastForward: speed = speed > 0 ? 2 * speed : 2.0f; break;
        // This mirrors FastForward: from a forward speed the first press gives -2, then -4, then
        // -8.
        case PlayButton::Rewind: speed = speed < 0 ? 2 * speed : -2.0f; break;
        case PlayButton::Stop: speed = 1.0f; break;
        }
        Playing[size_t(s)] = button != PlayButton::Stop;
    };
    // A negative index changes no slot, and an index at or past count changes every slot
    // 0..count-1.
    if (index >= 0 && index < count)
        apply(index);
    else if (index >= count)
        for (int32_t s = 0; s < count; ++s)
            apply(s);
    return button != PlayButton::Stop && !wasPlaying;
}

bool PlaybackEngine::anyPlaying(int32_t slotCount) const
{
    const int32_t count = std::clamp(slotCount, 0, kSlotTables);
    return std::any_of(Playing.begin(), Playing.begin() + count, [](bool p) { return p; });
}

void PlaybackEngine::startLoop(double now, int32_t slotCount)
{
    for (int32_t s = 0; s < std::clamp(slotCount, 0, kSlotTables); ++s)
        PlayClockBase[size_t(s)] = now - PlaySeconds[size_t(s)];
}

int32_t PlaybackEngine::advance(int32_t slot, double now, double elapsed, int32_t length)
{
    if (!valid(slot))
        return 0;
    const size_t s = size_t(slot);
    double &seconds = PlaySeconds[s];
    // At speed 1 with an anchored base the position comes straight from the clock, so
    // frame-to-frame jitter in elapsed does not add up. Any other speed adds elapsed * speed and
    // moves the base to match.
    if (PlaySpeed[s] == 1.0f && std::isfinite(PlayClockBase[s])) {
        seconds = now - PlayClockBase[s];
    } else {
        seconds += elapsed * PlaySpeed[s];
        PlayClockBase[s] = now - seconds;
    }
    // For example, 1.237 s gives floor(123.7) = 123. The clamp keeps the int cast in range and
    // brings any position before the start down to -1 for the lower-end test.
    const double rows = std::floor(seconds * kRowsPerSecond);
    int32_t offset = static_cast<int32_t>(std::clamp(rows, -1.0, 2e9));
    // For an empty run length - 1 is -1, so the offset becomes -1 here and the next test then sets
    // it to 0 and stops the slot.
    if (offset >= length - 1) {
        offset = length - 1;
        seconds = offset / kRowsPerSecond;
        Playing[s] = false;
        PlaySpeed[s] = 1.0f;
    }
    if (offset < 0) {
        offset = 0;
        seconds = 0;
        Playing[s] = false;
        PlaySpeed[s] = 1.0f;
    }
    return offset;
}

void PlaybackEngine::endLoop(int32_t slotCount)
{
    std::fill(Playing.begin(), Playing.begin() + std::clamp(slotCount, 0, kSlotTables), false);
}

int32_t jumpOffset(double seconds, int32_t length)
{
    // This rounds to the nearer row, so 1.236 s gives floor(123.6 + 0.5) = 124. The upper bound
    // max(length - 1, 0) makes an empty run give 0.
    const double row = std::floor(seconds * kRowsPerSecond + 0.5);
    return static_cast<int32_t>(std::clamp(row, 0.0, double(std::max(length - 1, 0))));
}

double clampToRunTime(double typed, double firstTime, double lastTime)
{
    // When typed is not a number, both comparisons are false, so lastTime is returned.
    if (firstTime <= typed && typed <= lastTime)
        return typed;
    return typed < firstTime ? firstTime : lastTime;
}

QString playTimeText(double seconds)
{
    QLocale locale;
    // Without grouping, 1234.5 shows as 1234.50 and not with a thousands separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(seconds, 'f', 2);
}

namespace {

// Each crossing row of the run's path through a named marker, in list order.
template <class Each>
void forEachCrossing(const RunStore &store, int32_t run, Each &&each)
{
    // Marker entries 1..100 are scanned in order, and entry 0 is not read.
    for (int32_t m = 1; m <= 100; ++m) {
        const TrackMarker &marker = store.TrackMarkers[size_t(m)];
        if (marker.Name.isEmpty() || run < 0 || size_t(run) >= marker.Crossings.items.size())
            continue;
        const TrackMarkerCrossing &c = marker.Crossings.items[size_t(run)];
        const auto &rows = c.Samples.items;
        // Crossing rows are read from index 1, so the count is capped at size - 1. An empty
        // Samples list gives -1 and nothing is visited.
        const int32_t count = std::min<int64_t>(c.Count, int64_t(rows.size()) - 1);
        for (int32_t i = 1; i <= count; ++i)
            each(rows[size_t(i)]);
    }
}

} // namespace

int32_t previousCrossing(const RunStore &store, int32_t run, int32_t current, int32_t runStart)
{
    int32_t target = runStart;
    forEachCrossing(store, run, [&](int32_t x) {
        // The strict comparisons keep the current row itself from being chosen, so each press
        // moves off it.
        if (target < x && x < current)
            target = x;
    });
    return target;
}

int32_t nextCrossing(const RunStore &store, int32_t run, int32_t current, int32_t runEnd)
{
    int32_t target = runEnd;
    forEachCrossing(store, run, [&](int32_t x) {
        // This keeps the earliest crossing after current. With crossings at rows 40, 90 and 150,
        // current 90 and runEnd 300, the result is 150.
        if (current < x && x < target)
            target = x;
    });
    return target;
}

} // namespace trackview
