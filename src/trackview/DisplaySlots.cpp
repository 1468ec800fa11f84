/*
 * Turns the text of the slot count box and of each slot's run box into clamped numbers, and gives
 * the twip positions of the playback rows below the map. Every function is pure.
 */
#include "trackview/DisplaySlots.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"

#include <algorithm>

namespace trackview {

namespace {

double valueOf(QString text) { return kv::GetVal(text); }

} // namespace

QString validRunsDisplayed(const QString &text)
{
    // The number goes through kv::Int before the range checks, so "10.9" yields 10 and stays
    // within range.
    const double n = kv::Int(valueOf(text));
    if (n > kMaxSlots)
        return QStringLiteral("10");
    if (n < 1)
        return QStringLiteral("1");
    return QString::number(static_cast<int32_t>(n));
}

int32_t slotCountOf(const QString &text)
{
    // The same range as validRunsDisplayed, given as a number for the rebuild.
    return static_cast<int32_t>(std::clamp(kv::Int(valueOf(text)), 1.0, double(kMaxSlots)));
}

QString wrapRunNumber(const QString &text, int32_t numRuns)
{
    // With no run loaded numRuns is 0, so the last run is taken as 1.
    const int32_t last = std::max(numRuns, 1);
    QString out = text;
    // With 4 runs, "5" becomes "1" and "0" becomes "4"; other text comes back unchanged, fractions
    // included.
    if (valueOf(out) > last)
        out = QStringLiteral("1");
    if (valueOf(out) < 1)
        out = QString::number(last);
    return out;
}

int32_t slotRunOf(const QString &text)
{
    // Clamped to ±1e9 before the cast so any value fits an int32.
    return static_cast<int32_t>(std::clamp(kv::Int(valueOf(text)), -1e9, 1e9));
}

int32_t playbackPanelHeight(int32_t count)
{
    // One slot gives 255, raised to 710; three give 765 + 455 = 1220.
    return std::max(count * 255 + (count > 1 ? 455 : 0), 710);
}

// Rows are 255 twips apart from 60; slot 2 starts at 570.
float slotRowTop(int32_t slot) { return static_cast<float>(slot * 255 + 60); }

// The all-slots row follows the last slot row with a 60 twip gap; with 3 slots it starts at 885.
float allSlotsRowTop(int32_t count) { return static_cast<float>(count * 255 + 120); }

} // namespace trackview
