/*
 * Checks the decoding of a 16-byte monitor frame. It covers the engine and wheel pulse counts and
 * captures, the rates derived across frames, accelerations held to 1 g, the two analogues with a
 * digital input, and GPS text from NMEA sentences. Only the timing structs carry state: they are
 * passed into each call so that a rate can run from an earlier frame's last pulse.
 */
#include "monitors/MonitorFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace monitors;

namespace {

using Frame = std::array<uint8_t, 16>;

// A frame of filler with the given pulse counts and captures (multiples of 32).
Frame pulses(int engineCount, int engineCapture, int wheelCount = 0, int wheelCapture = 0)
{
    Frame f;
    f.fill('?');
    // For 42496 (0xA600), byte 1 is 0xA6 and (42496 >> 5) & 7 is 0, so byte 5 stays clear.
    f[0] = uint8_t(wheelCount | engineCount << 2);
    f[1] = uint8_t(engineCapture >> 8);
    f[2] = uint8_t(wheelCapture >> 8);
    f[5] = uint8_t(((engineCapture >> 5) & 7) << 1 | ((wheelCapture >> 5) & 7) << 4);
    return f;
}

} // namespace

TEST(PulseRate, EnginePeriodRunsFromThePreviousFramesLastPulse)
{
    // A frame's ticks run from 19487 to 65535, 46048 in all. With no earlier pulse in e, the first
    // period is the pulse's 40513 ticks into its frame plus one whole frame, 86561 ticks.
    EngineTiming e;
    // The previous frame's last pulse at 60000 leaves 5535 ticks to its end;
    // two pulses by 42496 (23009 ticks in) give a period of 14272 ticks.
    EXPECT_NEAR(CalcEngineRpm(pulses(1, 60000).data(), e, 2), 1 / ((60000 - 19487 + 46048) * 2.1701389e-7) * 30, 0.5);
    // e now holds the pulse at 60000, so the 5535 + 23009 = 28544 ticks are shared by two pulses.
    EXPECT_NEAR(CalcEngineRpm(pulses(2, 42496).data(), e, 2), 9686, 1);
    EXPECT_NEAR(1 / (14272 * 2.1701389e-7) * 30, 9686, 1);
}

TEST(PulseRate, FallsWithoutPulsesAndIsZeroBeforeTheFirst)
{
    EngineTiming e;
    WheelTiming w;
    const Frame none = pulses(0, 0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(CalcEngineRpm(none.data(), e, 2), 0);
        EXPECT_EQ(CalcWheelRate(none.data(), w), 0);
    }
    // A capture below 19487 with pulses counted is no pulse.
    EXPECT_EQ(CalcEngineRpm(pulses(2, 19456).data(), e, 2), 0);

    // With one pulse at 42496 in each frame, the period after the first frame is exactly one
    // frame, 46048 ticks.
    for (int i = 0; i < 3; ++i) {
        CalcEngineRpm(pulses(1, 42496).data(), e, 2);
        CalcWheelRate(pulses(0, 0, 1, 42496).data(), w);
    }
    const float steadyRpm = e.Rate, steadyWheel = w.Rate;
    EXPECT_NEAR(steadyRpm, 1 / (46048 * 2.1701389e-7) * 30, 0.5);
    EXPECT_NEAR(steadyWheel, 1 / (46048 * 2.1701389e-7), 0.01);
    float last = steadyRpm;
    // Without pulses, the engine rate never rises and never reaches 0 within these 50 frames, yet
    // it ends below a twentieth of the steady rate.
    for (int i = 0; i < 50; ++i) {
        const float rpm = CalcEngineRpm(none.data(), e, 2);
        const float wheel = CalcWheelRate(none.data(), w);
        EXPECT_LE(rpm, last);
        EXPECT_LE(wheel, steadyWheel);
        last = rpm;
    }
    EXPECT_LT(last, steadyRpm / 20);
    EXPECT_GT(last, 0);
}

// Each capture is its high byte (byte 1 engine, byte 2 wheel) and bits 5-7
// from byte 5 (bits 1-3 engine, bits 4-6 wheel); the digital input in bit 7
// stays out of both.
TEST(FrameDecoding, TimerCapturesOfBothChannels)
{
    const struct {
        int engine, wheel;
    } cases[] = {{42496, 42496}, {60000, 19488}, {0xFFE0, 0x4C40}, {0x8020, 0xFFE0}, {0x1240, 0xA6A0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.engine) + " " + std::to_string(c.wheel));
        Frame f = pulses(1, c.engine, 2, c.wheel);
        // Bit 7 of byte 5 is the digital input; setting it shows it leaks into neither capture.
        // 0xFFE0 sets all three of the byte-5 capture bits.
        f[5] |= 0x80;
        EXPECT_EQ(enginePulses(f.data()).capture, c.engine);
        EXPECT_EQ(enginePulses(f.data()).count, 1);
        EXPECT_EQ(wheelPulses(f.data()).capture, c.wheel);
        EXPECT_EQ(wheelPulses(f.data()).count, 2);
    }
    // The wheel's rate from a capture with bits 5-7 set: the first pulse
    // after a frame without one.
    WheelTiming w;
    // This gives the same 86561-tick period as the engine's first frame above, without the factor
    // of 30.
    EXPECT_NEAR(CalcWheelRate(pulses(0, 0, 1, 60000).data(), w), 1 / ((60000 - 19487 + 46048) * 2.1701389e-7), 0.01);
}

TEST(FrameDecoding, AccelerationsAreHeldToOneG)
{
    const struct {
        uint8_t flags, lateralFraction, longFraction;
        float longitudinal, lateral;
    } cases[] = {
        {0x30, 0x00, 0x80, 1.0f, -0.0f}, // +1.5 g held to +1
        {0x10, 0x00, 0x80, -1.0f, -0.0f}, // bit 5 clear: negative
        {0x20, 0x00, 0x40, 0.25f, -0.0f},
        {0xC0, 0x80, 0x00, -0.0f, 1.0f},
        {0x80, 0x40, 0x00, -0.0f, 0.25f},
        {0x00, 0x40, 0x00, -0.0f, -0.25f},
    };
    // Byte 0's bit 4 adds 1 g to the longitudinal value and bit 5 makes it positive; bits 6 and 7
    // do the same for the lateral value. The values at 1.5 g come out as ±1.
    for (const auto &c : cases) {
        Frame f = pulses(0, 0);
        f[0] = c.flags;
        f[3] = c.lateralFraction;
        f[4] = c.longFraction;
        const Accelerations a = CalcAccelerations(f.data());
        EXPECT_FLOAT_EQ(a.longitudinal, c.longitudinal) << int(c.flags);
        EXPECT_FLOAT_EQ(a.lateral, c.lateral) << int(c.flags);
    }
}

TEST(FrameDecoding, AnaloguesAndTheDigitalInput)
{
    // Each analogue is its byte over 256: 128 on byte 7 gives 0.5 for channel 1, and 255 on byte 6
    // gives 0.99609375 for channel 2.
    Frame f = pulses(0, 0);
    f[6] = 0;   // channel 2
    f[7] = 128; // channel 1
    f[5] = 0x80;
    EXPECT_FLOAT_EQ(CalcAnalogues(f.data()).channel1, 0.5f);
    EXPECT_FLOAT_EQ(CalcAnalogues(f.data()).channel2, 0.0f);
    EXPECT_TRUE(digitalInput(f.data()));
    f[6] = 255;
    EXPECT_FLOAT_EQ(CalcAnalogues(f.data()).channel2, 0.99609375f);
}

TEST(ParseNmeaGps, ReadsTheFirstRmcAndGga)
{
    // The six texts are time, longitude, latitude, speed, satellites and dilution. Coordinates are
    // degrees plus minutes/60, so 11 + 31/60 = 11.5167. The speed of 22.4 knots times 1.852 is
    // 41.48, shown as 41.5.
    const QStringList texts =
        ParseNmeaGps(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                                    "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                                    "$GPRMC,999999,A,0000.000,N,00000.000,E,000.0,,,*00"))
            .texts(QLocale::c());
    // The time comes from the first RMC. The second RMC, with 999999, and the GGA's 123520 leave
    // it unchanged.
    EXPECT_EQ(texts, (QStringList{"12 35 19", "11.5167", "48.1173", "41.5", "8", "0.9"}));
    // The user's decimal separator on the screen.
    EXPECT_EQ(ParseNmeaGps(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4"))
                  .texts(QLocale(QLocale::German))
                  .value(2),
              QStringLiteral("48,1173"));
}

TEST(ParseNmeaGps, SouthAndWestAreNegative)
{
    // A lowercase 's' still counts as south, and the time's .00 is dropped. The coordinates work
    // out as 151 + 12.5/60 = 151.2083 and 33 + 51.1234/60 = 33.8521.
    const QStringList texts =
        ParseNmeaGps(QStringLiteral("$GPRMC,010203.00,A,3351.1234,s,15112.5000,W,5.0")).texts(QLocale::c());
    EXPECT_EQ(texts.value(0), QStringLiteral("01 02 03"));
    EXPECT_EQ(texts.value(1), QStringLiteral("-151.2083"));
    EXPECT_EQ(texts.value(2), QStringLiteral("-33.8521"));
}

TEST(ParseNmeaGps, MissingSentencesAndFieldsStayEmpty)
{
    // An RMC field that is present but empty reads as zero, while a field cut off by a short
    // sentence stays empty. A GGA without its satellite field gives nothing, and "x7" shows as 7.
    // "GPRMC$$$" counts as no sentence. A time longer than six digits keeps its extra digits in
    // the hours.
    const struct {
        const char *text;
        QStringList texts;
    } cases[] = {
        {"", {"", "", "", "", "", ""}},
        {"$GPGSV,3,1,11*7A", {"", "", "", "", "", ""}},
        {"$GPRMC,123519", {"12 35 19", "", "", "", "", ""}},
        {"$GPRMC,,V,,,,,,,,,N*53", {"00 00 00", "0.0000", "0.0000", "0.0", "", ""}},
        {"$GPGGA,1,2,3,4,5,6", {"", "", "", "", "", ""}},
        {"$GPGGA,1,2,3,4,5,6,x7,", {"", "", "", "", "7", "0.0"}},
        {"GPRMC$$$,,,", {"", "", "", "", "", ""}},
        {"$GPRMC,99999999999,A,12.,N", {"9999999 99 99", "", "0.0000", "", "", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseNmeaGps(QString::fromLatin1(c.text)).texts(QLocale::c()), c.texts) << c.text;
}
