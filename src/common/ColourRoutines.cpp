/*
 * Maps a level onto the colour ramp used for track drawing, and puts a GPS lock score into the
 * sentence that classifies it.
 */
#include "common/ColourRoutines.h"

#include "common/NumberText.h"

#include <algorithm>

namespace kv {

uint32_t GraphColorGen2(int32_t &level)
{
    level = std::clamp(level, 0, 767);
    const auto l = static_cast<uint32_t>(level);
    // Each of the three bands ramps one channel up while the earlier ones stay full. Level 300,
    // for example, falls in the second band and gives red 255, green 44, blue 0.
    if (l <= 255)
        return rgbColour(l, 0, 0);
    if (l <= 511)
        return rgbColour(255, l - 256, 0);
    return rgbColour(255, 255, l - 512);
}

QString SatCountText(float score)
{
    // Only an exact zero takes this wording; any other score, negative ones included, gets the
    // score sentence.
    if (score == 0.0f)
        return QStringLiteral(" The run does not contain any GPS information.");

    // Thresholds are the squares of 10, 8, 7, 6, 5, 4 and 3, each tested as
    // "above", from the top.
    static const struct { float above; const char *wording; } classes[] = {
        {100, "excellent."},
        {64, "good."},
        {49, "satisfactory."},
        {36, "satisfactory, but could be improved."},
        {25, "poor and may contain some inaccuracies."},
        {16, "poor and will be inaccurate for at least some of the run."},
        {9, "very poor and likely to be inaccurate."},
    };
    QString text = QStringLiteral(" The satelite lock score for this run is ") + configNumber(score);
    // The first threshold the score exceeds picks the wording. A score of 9 or less gets the
    // number with no classification after it.
    for (const auto &c : classes) {
        if (score > c.above) {
            text += QStringLiteral(" ,the GPS data is therefore classified as ") + QLatin1String(c.wording);
            break;
        }
    }
    return text;
}

} // namespace kv
