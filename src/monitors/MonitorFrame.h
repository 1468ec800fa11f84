#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The TK40 logger's live stream (monitor mode): a 16-byte MonitorFrame about
// every 10 ms, and what the monitor reads from it.
//
//   byte 0   bits 1..0 wheel pulses in this frame, 3..2 engine pulses;
//            bit 4 longitudinal whole g, bit 5 its sign (set = positive);
//            bit 6 lateral whole g, bit 7 its sign (set = positive)
//   1, 2     engine and wheel timer capture, bits 15..8
//   3, 4     lateral and longitudinal acceleration, fraction in 1/256 g
//   5        bits 3..1 engine capture bits 7..5, bits 6..4 wheel capture
//            bits 7..5, bit 7 the digital input (bit 0 unused)
//   6, 7     analogue channels 2 and 1 in 1/256 of their full scale
//   8..15    NMEA characters passed through from the GPS receiver, "?" in
//            every byte that carries none
namespace monitors {

constexpr int kFrameBytes = 16;
constexpr char kNoNmea = '?';

// The pulse timer counts a 4.608 MHz clock from 19487 to 65535 within one
// frame; a capture (the count at the frame's last pulse, its five lowest
// bits always 0) below 19487 means the frame has no timing for its channel.
constexpr double kTickSeconds = 2.1701389e-7;
constexpr int32_t kCaptureFirst = 19487;
constexpr int32_t kCaptureLast = 65535;
constexpr int32_t kFrameTicks = 46048;

// Frames are read where they lie: 16 bytes from `frame`.
struct PulseInput {
    int32_t capture = 0;
    int32_t count = 0;
};
PulseInput enginePulses(const uint8_t *frame);
PulseInput wheelPulses(const uint8_t *frame);

// The timing of one pulse channel across frames, zero at start and kept for
// the life of the program. The engine's counts and ticks are held in double
// precision, the wheel's in single.
template <typename Number>
struct PulseTimingState {
    bool Seen = false;         // a frame with pulses has come
    Number PreviousCount = 0;  // pulses of the previous frame
    Number LastRemainder = 0;  // ticks from the previous frame's last pulse to its end
    Number TicksSincePulse = 0; // ticks from the last pulse before this frame to its start
    float Rate = 0;            // engine rpm, wheel pulses per second
};
using EngineTiming = PulseTimingState<double>;
using WheelTiming = PulseTimingState<float>;

// Each must see every frame, in order. Without pulses the rate falls to the
// bound the time since the last pulse allows and never rises; before the
// first pulse it stays 0.
float CalcEngineRpm(const uint8_t *frame, EngineTiming &state, float pulsesPerRev);
float CalcWheelRate(const uint8_t *frame, WheelTiming &state);

// Longitudinal and lateral acceleration in g, held to -1..+1 (the frame
// carries up to 1.996 g).
struct Accelerations {
    float longitudinal = 0;
    float lateral = 0;
};
Accelerations CalcAccelerations(const uint8_t *frame);

// Analogue channels 1 and 2 as fractions of full scale, 0 to 0.996.
struct Analogues {
    float channel1 = 0;
    float channel2 = 0;
};
Analogues CalcAnalogues(const uint8_t *frame);
bool digitalInput(const uint8_t *frame);

// True when bytes 8 to 15 carry no NMEA character.
bool nmeaIdle(const uint8_t *frame);

// What one burst of NMEA sentences gives: the time, position and speed of
// its first $GPRMC, the satellites and dilution of its first $GPGGA. A value
// whose sentence or field is missing stays unset (an empty text).
struct NmeaReadout {
    std::optional<double> time; // hhmmss as a whole number
    std::optional<double> longitude, latitude; // decimal degrees, west and south negative
    std::optional<double> speedKph;
    std::optional<double> satellites;
    std::optional<double> dilution;

    // The six readout texts: time ("12 35 19"), longitude and latitude
    // ("0.0000"), speed and dilution ("0.0") in the locale's way of writing
    // numbers, satellites as a plain number.
    QStringList texts(const QLocale &locale = QLocale()) const;
};
NmeaReadout ParseNmeaGps(const QString &text);

// "00 00 00": the digits of a whole number in pairs from the right, the
// leftmost group taking what is over.
QString timeText(double hhmmss);

} // namespace monitors
