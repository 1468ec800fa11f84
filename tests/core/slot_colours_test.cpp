/*
 * Tests KvColorIndex: slots 0 to 9 map to fixed colours, the inverted flag flips all 24 colour
 * bits, and any other slot gives grey and logs a line. LoggingContext turns on DebugMode and
 * points the debug log into a temporary folder so the test can read what was logged.
 */
#include "common/ColourRoutines.h"
#include "core/AppContext.h"
#include "core/ScriptedServices.h"
#include "core/SlotColours.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct LoggingContext {
    ScriptedServices services;
    AppContext ctx{services.services()};
    TempDir dir;
    LoggingContext()
    {
        ctx.flags.DebugMode = true;
        ctx.paths.DebugLogPath = dir.file(QStringLiteral("Analysis.log"));
    }
    QByteArray log() const { return TempDir::read(ctx.paths.DebugLogPath); }
};

} // namespace

TEST(KvColorIndex, GivesEachSlotItsColour)
{
    LoggingContext t;
    const uint32_t expected[10] = {
        kv::rgbColour(0, 0, 0),     kv::rgbColour(255, 0, 0),   kv::rgbColour(255, 0, 255),
        kv::rgbColour(0, 0, 255),   kv::rgbColour(128, 127, 0), kv::rgbColour(0, 255, 0),
        kv::rgbColour(255, 255, 0), kv::rgbColour(0, 255, 255), kv::rgbColour(0, 128, 127),
        kv::rgbColour(127, 0, 0),
    };
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(KvColorIndex(t.ctx, i, false), expected[i]) << i;
        // Inverting is an exclusive-or with 0xFFFFFF, so black becomes white.
        EXPECT_EQ(KvColorIndex(t.ctx, i, true), expected[i] ^ 0xFFFFFFu) << i;
    }
    // Red encodes as 0x0000FF, so rgbColour puts red in the low byte.
    EXPECT_EQ(KvColorIndex(t.ctx, 1, false), 0x0000FFu);
    EXPECT_EQ(KvColorIndex(t.ctx, 1, true), kv::rgbColour(0, 255, 255));
    EXPECT_TRUE(t.log().isEmpty());
}

TEST(KvColorIndex, OutOfRangeGivesGreyAndSaysSo)
{
    LoggingContext t;
    EXPECT_EQ(KvColorIndex(t.ctx, 10, false), kv::rgbColour(128, 128, 128));
    EXPECT_EQ(KvColorIndex(t.ctx, -1, false), kv::rgbColour(128, 128, 128));
    // Grey 128 inverted is 255 - 128 = 127 in each channel.
    EXPECT_EQ(KvColorIndex(t.ctx, 10, true), kv::rgbColour(127, 127, 127));
    // One line per out-of-range call: three calls give three lines.
    EXPECT_EQ(t.log(), QByteArray("Cursor Color Out Of Bounds!\r\n").repeated(3));
}
