/*
 * Maps a run or display slot number to one of ten fixed colours. Any other number gives grey and a
 * debug-log line. With inverted set, the chosen colour is flipped before it is returned.
 */
#include "core/SlotColours.h"

#include "common/ColourRoutines.h"
#include "core/AppContext.h"

#include <array>

uint32_t KvColorIndex(const AppContext &ctx, int32_t index, bool inverted)
{
    static constexpr std::array<uint32_t, 10> slotColours = {
        kv::rgbColour(0, 0, 0),     kv::rgbColour(255, 0, 0),   kv::rgbColour(255, 0, 255),
        kv::rgbColour(0, 0, 255),   kv::rgbColour(128, 127, 0), kv::rgbColour(0, 255, 0),
        kv::rgbColour(255, 255, 0), kv::rgbColour(0, 255, 255), kv::rgbColour(0, 128, 127),
        kv::rgbColour(127, 0, 0),
    };
    uint32_t colour;
    if (index >= 0 && index < static_cast<int32_t>(slotColours.size())) {
        colour = slotColours[static_cast<size_t>(index)];
    } else {
        colour = kv::rgbColour(128, 128, 128);
        ctx.DebugLog(QStringLiteral("Cursor Color Out Of Bounds!"));
    }
    // Exclusive-or with 0xFFFFFF turns each 8-bit component c into 255 - c. For example, red
    // 0x0000FF becomes 0xFFFF00, which is cyan.
    return inverted ? colour ^ 0xFFFFFFu : colour;
}
