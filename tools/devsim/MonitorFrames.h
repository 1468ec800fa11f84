#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace synth {
struct Scenario;
}

// The TK40 logger's side of its live stream: 16-byte frames written from the
// frame layout itself (it shares nothing with the monitor that reads them).
namespace devsim {

constexpr int kMonitorFrameBytes = 16;

// What one frame carries.
struct MonitorSample {
    int wheelPulses = 0, enginePulses = 0;  // 0 to 3
    int wheelCapture = 0, engineCapture = 0; // timer at the last pulse (19487 to 65535); 0 without a pulse
    double longG = 0, latG = 0;             // g, magnitudes up to 511/256
    double analogue1 = 0, analogue2 = 0;    // fractions of full scale, 0 to 255/256
    bool digital = false;
    QByteArray nmea;                        // up to 8 characters for bytes 8..15; "?" fills the rest
};

// byte 0: wheel pulses (bits 1..0), engine pulses (3..2), longitudinal whole
// g (4) and sign (5, set positive), lateral whole g (6) and sign (7, set
// positive); 1, 2: engine and wheel capture bits 15..8; 3, 4: lateral and
// longitudinal fraction in 1/256 g; 5: engine capture bits 7..5 in bits
// 3..1, wheel capture bits 7..5 in bits 6..4, the digital input in bit 7;
// 6, 7: analogue channels 2 and 1 in 1/256 of full scale; 8..15: NMEA.
QByteArray monitorFrame(const MonitorSample &s);

// The timer capture of a pulse at a fraction (0 to 1) of the frame, as the
// logger keeps it: in steps of 32 ticks within 19487..65535.
int frameCapture(double fraction);

// $GPRMC and $GPGGA of one fix, with their checksums and CR LF.
QByteArray nmeaBurst(double utcSeconds, double latitude, double longitude, double knots, double courseDegrees,
                     int satellites, double dilution, bool lock);

// The scenario's samples as frames, one per 10 ms row, with a burst of
// $GPRMC and $GPGGA for the latest fix every second, nmeaPerFrame
// characters a frame. Analogue channel 1 reads 0.5 + 4 x throttle volts,
// channel 2 0.5 + 4 x brake volts, at the full scales given.
std::vector<QByteArray> monitorFrames(const synth::Scenario &sc, int nmeaPerFrame, double span1Volts,
                                      double span2Volts);

} // namespace devsim
