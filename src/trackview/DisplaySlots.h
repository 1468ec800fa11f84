#pragma once

#include <QString>
#include <cstdint>

// The display slots of the track map: how many there are, which run each
// shows, and where the rows of playback controls lie below the map.
namespace trackview {

// Display slots 0..9; the per-slot tables have one entry more (10), for the
// row of buttons acting on every slot.
constexpr int32_t kMaxSlots = 10;
constexpr int32_t kSlotTables = kMaxSlots + 1;

// The count box's text corrected: its whole number held within 1 to 10
// ("3.7" gives "3", text that is no number "1").
QString validRunsDisplayed(const QString &text);
// The count a text stands for, as the rebuild reads it (within 1 to 10).
int32_t slotCountOf(const QString &text);

// A slot's run number text wrapped into 1..numRuns: above the last run gives
// "1", below 1 gives the last run. With no run loaded the slot shows run 1.
QString wrapRunNumber(const QString &text, int32_t numRuns);
// The run a slot's number text names (its whole part), as drawing reads it.
int32_t slotRunOf(const QString &text);

// Twips kept below the map for `count` slot rows (and the all-slots row with more
// than one slot), at least 710.
int32_t playbackPanelHeight(int32_t count);
// Top of slot row s, and of the all-slots row when there are `count` slots.
float slotRowTop(int32_t slot);
float allSlotsRowTop(int32_t count);

} // namespace trackview
