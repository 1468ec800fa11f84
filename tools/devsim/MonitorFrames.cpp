/*
 * Encodes simulated monitor samples as fixed-size frames. monitorFrames() walks a scenario row by
 * row, fills a MonitorSample from its pulses, accelerations, analogue inputs and beacon, and packs
 * it with monitorFrame(). GPS fixes become RMC and GGA sentences from nmeaBurst(), which are
 * queued and trickled out a few characters per frame, so one burst spans many frames.
 */
#include "MonitorFrames.h"

#include "Scenario.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <deque>

namespace devsim {

namespace {

constexpr int kCaptureFirst = 19487;
constexpr int kCaptureLast = 65535;
constexpr double kKnot = 0.5144444; // m/s

// A magnitude in 1/256 g, at most 511: the whole g in a bit of its own.
int accelSteps(double g) { return int(std::min(511L, std::lround(std::fabs(g) * 256))); }

// Scales 0 to 1 onto a byte, with 0.5 giving 128; larger values saturate at 255 and negative ones
// at 0.
int analogueByte(double fraction) { return int(std::clamp(std::lround(fraction * 256), 0L, 255L)); }

// ddmm.mmmm (width 4 before the point) or dddmm.mmmm (width 5) of a
// magnitude in degrees.
QByteArray degreesMinutes(double degrees, int wholeWidth)
{
    const double a = std::fabs(degrees);
    int d = int(a);
    // Minutes are kept in ten-thousandths. When they round up to a full 60, the degree carries, so
    // 51.99999999 gives 5200.0000 rather than 5160.0000.
    long tenThousandths = std::lround((a - d) * 60 * 10000);
    if (tenThousandths >= 600000) {
        ++d;
        tenThousandths -= 600000;
    }
    const long value = long(d) * 100 * 10000 + tenThousandths;
    return QByteArray::number(double(value) / 10000, 'f', 4).rightJustified(wholeWidth + 5, '0');
}

QByteArray timeOfDay(double utc)
{
    // Wraps at a day; 3661.5 s gives "010101.50".
    const long hundredths = std::lround(std::fmod(utc, 86400) * 100);
    const long s = hundredths / 100;
    return QString::asprintf("%02ld%02ld%02ld.%02ld", s / 3600, s / 60 % 60, s % 60, hundredths % 100).toLatin1();
}

QByteArray sentence(const QByteArray &body)
{
    uint8_t check = 0;
    for (char c : body)
        check ^= uint8_t(c);
    // The check is the XOR of every character between '$' and '*', written as two upper-case hex
    // digits.
    return '$' + body + '*' + QByteArray::number(check, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

} // namespace

QByteArray monitorFrame(const MonitorSample &s)
{
    // Every byte starts as '?', so the NMEA slots with no character pending stay '?'.
    QByteArray f(kMonitorFrameBytes, '?');
    const int lon = accelSteps(s.longG), lat = accelSteps(s.latG);
    // Pulse counts keep only their low two bits. Bits 4 and 6 carry the whole g of the 9-bit
    // magnitudes, and bits 5 and 7 are set for values that are not negative.
    f[0] = char((s.wheelPulses & 3) | ((s.enginePulses & 3) << 2) | (lon >= 256 ? 0x10 : 0) |
                (s.longG >= 0 ? 0x20 : 0) | (lat >= 256 ? 0x40 : 0) | (s.latG >= 0 ? 0x80 : 0));
    f[1] = char((s.engineCapture >> 8) & 0xFF);
    f[2] = char((s.wheelCapture >> 8) & 0xFF);
    f[3] = char(lat & 0xFF);
    f[4] = char(lon & 0xFF);
    // Bits 5 to 7 of each capture go here, so bytes 1, 2 and 5 together hold its top 11 bits.
    // frameCapture keeps the low 5 bits zero, so nothing is lost.
    f[5] = char((((s.engineCapture >> 5) & 7) << 1) | (((s.wheelCapture >> 5) & 7) << 4) | (s.digital ? 0x80 : 0));
    f[6] = char(analogueByte(s.analogue2));
    f[7] = char(analogueByte(s.analogue1));
    for (int i = 0; i < 8 && i < s.nmea.size(); ++i)
        f[8 + i] = s.nmea[i];
    return f;
}

int frameCapture(double fraction)
{
    const double ticks = kCaptureFirst + std::clamp(fraction, 0.0, 1.0) * (kCaptureLast - kCaptureFirst);
    // Rounds to a multiple of 32 inside the range: fraction 0 gives 19488 and fraction 1 gives
    // 65504.
    const long code = std::clamp(std::lround(ticks / 32), long((kCaptureFirst + 31) / 32), long(kCaptureLast / 32));
    return int(code * 32);
}

QByteArray nmeaBurst(double utcSeconds, double latitude, double longitude, double knots, double courseDegrees,
                     int satellites, double dilution, bool lock)
{
    const QByteArray time = timeOfDay(utcSeconds);
    const QByteArray position = degreesMinutes(latitude, 4) + (latitude < 0 ? ",S," : ",N,") +
                                degreesMinutes(longitude, 5) + (longitude < 0 ? ",W" : ",E");
    const QByteArray rmc = "GPRMC," + time + (lock ? ",A," : ",V,") + position + ',' +
                           QByteArray::number(std::max(knots, 0.0), 'f', 1) + ',' +
                           QByteArray::number(std::fmod(courseDegrees + 360, 360), 'f', 1) + ",140626,,";
    const QByteArray gga = "GPGGA," + time + ',' + position + (lock ? ",1," : ",0,") +
                           QString::asprintf("%02d", std::clamp(satellites, 0, 99)).toLatin1() + ',' +
                           QByteArray::number(dilution, 'f', 1) + ",100.0,M,47.0,M,,";
    return sentence(rmc) + sentence(gga);
}

std::vector<QByteArray> monitorFrames(const synth::Scenario &sc, int nmeaPerFrame, double span1Volts,
                                      double span2Volts)
{
    const int perFrame = std::clamp(nmeaPerFrame, 1, 8);
    std::vector<QByteArray> frames;
    frames.reserve(size_t(sc.rows));
    std::deque<char> nmea;
    size_t nextFix = 0;
    for (int32_t j = 0; j < sc.rows; ++j) {
        // Once a second the latest fix goes out as a burst.
        while (nextFix < sc.fixes.size() && sc.fixes[nextFix].row <= j)
            ++nextFix;
        // At row 50 of every 100, the latest fix at or before this row goes out, but only once the
        // previous burst has drained. If the queue is still draining, that second's fix is
        // skipped.
        if (j % 100 == 50 && nextFix > 0 && nmea.empty()) {
            const synth::GpsFix &f = sc.fixes[nextFix - 1];
            const QByteArray burst = nmeaBurst(f.utc, f.latitude, f.longitude, f.speed / kKnot, sc.heading[f.row],
                                               f.satellites, std::clamp(f.posAccuracy / 2.5, 0.5, 99.9), f.lock);
            nmea.insert(nmea.end(), burst.begin(), burst.end());
        }
        MonitorSample s;
        s.wheelPulses = std::min<int>(sc.wheelPulses[j], 3);
        s.enginePulses = std::min<int>(sc.enginePulses[j], 3);
        s.wheelCapture = s.wheelPulses ? frameCapture(sc.wheelLastPulse[j]) : 0;
        s.engineCapture = s.enginePulses ? frameCapture(sc.engineLastPulse[j]) : 0;
        s.longG = sc.sensorLong[j];
        s.latG = sc.sensorLat[j];
        // A fraction of the span: throttle 0.5 with span 5 gives (0.5 + 2) / 5 = 0.5, which is
        // byte 128. A span of 0 or less leaves the input at 0.
        s.analogue1 = span1Volts > 0 ? (0.5 + 4 * sc.throttle[j]) / span1Volts : 0;
        s.analogue2 = span2Volts > 0 ? (0.5 + 4 * sc.brake[j]) / span2Volts : 0;
        s.digital = sc.beacon[j];
        for (int i = 0; i < perFrame && !nmea.empty(); ++i) {
            s.nmea.append(nmea.front());
            nmea.pop_front();
        }
        frames.push_back(monitorFrame(s));
    }
    return frames;
}

} // namespace devsim
