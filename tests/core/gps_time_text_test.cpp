/*
 * Checks ExtractGPSTime, which turns an hhmmss GMT string into local-time text using the bias in
 * minutes taken from the scripted system service, and writes its steps to the debug log in debug
 * mode. Local time is GMT minus the bias, so a bias of -60 adds an hour.
 */
#include "core/AppContext.h"
#include "core/GpsTimeText.h"
#include "core/ScriptedServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(ExtractGPSTime, MovesTheHourByTheTimeZoneBias)
{
    // Hours wrap around 24 both ways: 02 minus 300/60 gives -3, shown as 21, and 23 plus 2 gives
    // 25, shown as 01. A 330-minute bias splits into 5 hours and 30 minutes, so minute 45 plus 30
    // shows as 75, and a bias of 210 gives 10 minus 30, shown as -20.
    const struct { const char *gmt; int bias; const char *text; } cases[] = {
        {"023015", -60, "03:30:15 local time (02:30:15 gmt) "},
        {"023015", 300, "21:30:15 local time (02:30:15 gmt) "}, // five hours west, back a day
        {"023015", 0, "02:30:15 local time (02:30:15 gmt) "},
        {"230000", -120, "01:00:00 local time (23:00:00 gmt) "}, // forward past midnight
        {"000000", -1440, "00:00:00 local time (00:00:00 gmt) "},
        // Half-hour zones move the minute without a carry into the hour.
        {"124500", -330, "17:75:00 local time (12:45:00 gmt) "},
        {"121000", 210, "09:-20:00 local time (12:10:00 gmt) "},
        // Short or odd text: missing fields read as 0.
        {"0915", 0, "09:15:00 local time (09:15:00 gmt) "},
        {"", -60, "01:00:00 local time (00:00:00 gmt) "},
    };
    for (const auto &c : cases) {
        ScriptedServices services;
        services.system.biasMinutes = c.bias;
        AppContext ctx(services.services());
        EXPECT_EQ(ExtractGPSTime(ctx, QString::fromLatin1(c.gmt)).toStdString(), c.text)
            << c.gmt << " bias " << c.bias;
    }
}

TEST(ExtractGPSTime, WritesItsWorkToTheDebugLog)
{
    ScriptedServices services;
    services.system.biasMinutes = -60;
    AppContext ctx(services.services());
    TempDir dir;
    ctx.flags.DebugMode = true;
    ctx.paths.DebugLogPath = dir.file(QStringLiteral("Analysis.log"));

    ExtractGPSTime(ctx, QStringLiteral("023015"));
    EXPECT_EQ(TempDir::read(ctx.paths.DebugLogPath),
              QByteArray("calculating local time from GMT\r\n03:30:15 local time (02:30:15 gmt) \r\n"));
}
