#include "Tk40Encoder.h"

#include "GpsFrame.h"
#include "RunSummary.h"
#include "Scenario.h"
#include "runfiles/RunFileFormat.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace tk40 {

namespace {

// Magnitude in 1/256 g, at most 511 (a whole g in a separate bit).
long accelSteps(double g)
{
    return std::min(511L, std::lround(std::fabs(g) * 256));
}

// Digits of a whole number, zero-filled to width.
void appendDigits(QByteArray &out, long v, int width)
{
    char buf[24];
    int n = 0;
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i)
        out += '0';
    while (n)
        out += buf[--n];
}

// A non-negative number with a fixed number of decimals, zero-filled so that
// its whole part has wholeWidth digits.
void appendFixed(QByteArray &out, double v, int wholeWidth, int decimals)
{
    long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const long scaled = std::lround(std::fabs(v) * double(scale));
    appendDigits(out, scaled / scale, wholeWidth);
    out += '.';
    appendDigits(out, scaled % scale, decimals);
}

} // namespace

Record sampleRecord(const Sample &s)
{
    Record r{};
    r[0] = s.analogue1;
    r[1] = s.analogue2;
    const unsigned wheel = s.wheelCapture / 32, engine = s.engineCapture / 32; // 11 bits each
    r[2] = uint8_t((s.gpsFollows ? 0x01 : 0) | ((engine & 7) << 1) | ((wheel & 7) << 4) | (s.beacon ? 0x80 : 0));
    r[5] = uint8_t(wheel >> 3);
    r[6] = uint8_t(engine >> 3);

    r[7] = uint8_t((s.wheelPulses & 3) | ((s.enginePulses & 3) << 2));
    putAccelerations(r, s.accelLong, s.accelLat);
    return r;
}

void putAccelerations(Record &r, double longG, double latG)
{
    const long lon = accelSteps(longG), lat = accelSteps(latG);
    r[3] = uint8_t(lon & 0xFF);
    r[4] = uint8_t(lat & 0xFF);
    // The two sign bits run opposite ways.
    r[7] = uint8_t((r[7] & 0x0F) | (lon >= 256 ? 0x10 : 0) | (longG < 0 && lon > 0 ? 0x20 : 0) |
                   (lat >= 256 ? 0x40 : 0) | (latG > 0 && lat > 0 ? 0x80 : 0));
}

Record header(bool input1At12V, bool input2At12V)
{
    Record r{};
    r[4] = uint8_t((input1At12V ? 0x20 : 0) | (input2At12V ? 0x40 : 0));
    return r;
}

uint16_t pulseCapture(double fraction)
{
    const double ticks = kCaptureFirst + std::clamp(fraction, 0.0, 1.0) * kCaptureSpan;
    // Stored in steps of 32; keep inside the valid range after rounding.
    const long code = std::clamp(std::lround(ticks / 32), long((kCaptureFirst + 31) / 32), long(kCaptureLast / 32));
    return uint16_t(code * 32);
}

uint8_t analogueCode(double volts, double span)
{
    return uint8_t(std::clamp(std::lround(volts / span * 255), 0L, 255L));
}

QByteArray sentenceText(const Sentence &s)
{
    QByteArray t;
    t.reserve(kSentenceLength);
    const long secs = long(std::floor(s.utc)) % 86400;
    t += ',';
    appendDigits(t, secs / 3600, 2);
    appendDigits(t, secs / 60 % 60, 2);
    appendDigits(t, secs % 60, 2);
    t += ',';
    t += char('0' + std::clamp(s.satellites, 0, 16));
    t += ',';
    appendFixed(t, toDegreesMinutes(std::fabs(s.latitude)), 4, 4);
    t += s.latitude < 0 ? ",S," : ",N,";
    appendFixed(t, toDegreesMinutes(std::fabs(s.longitude)), 5, 4);
    t += s.longitude < 0 ? ",W," : ",E,";
    appendFixed(t, std::min(s.knots, 999.99), 3, 2);
    t += ',';
    appendDigits(t, s.day, 2);
    appendDigits(t, s.month, 2);
    appendDigits(t, s.year % 100, 2);
    while (t.size() < kSentenceLength)
        t += ' ';
    t.truncate(kSentenceLength);
    return t;
}

std::array<Record, 7> sentenceBlock(const QByteArray &text)
{
    std::array<Record, 7> block{};
    for (int i = 0; i < kSentenceLength && i < text.size(); ++i)
        block[6 - i / 8][i % 8] = uint8_t(text[i]);
    return block;
}

} // namespace tk40

namespace {

constexpr int kFixDelayRows = 90;       // the sentence arrives 0.9 s after its fix
constexpr double kSpan1 = 12.0, kSpan2 = 5.0;
constexpr double kKnot = 0.5144444;     // m/s
// One sample of the pulse timer in seconds: 46048 ticks of 1/4.608 MHz.
constexpr double kTimerSample = tk40::kCaptureSpan * 2.1701389e-7;

// The frequency a pulse timer reports for a train of pulses: the pulses of a
// sample over the time since the last pulse of the sample before that had
// any, measured in timer seconds. Without pulses the engine holds its value
// and the wheel falls to the bound the time since the last pulse allows.
struct PulseReading {
    bool decays = false;
    double lastPulse = 0; // run seconds
    double result = 0, lastFreq = 0;
    bool valid = false;

    double sample(int32_t row, int count, double lastFraction)
    {
        const double start = Scenario::timeOf(row);
        const double scale = kTimerSample / 0.01;
        if (count > 0) {
            const double t = start + lastFraction * 0.01;
            const double f = count / ((t - lastPulse) * scale);
            result = lastFreq = f;
            valid = true;
            lastPulse = t;
        } else if (decays && valid && start > lastPulse) {
            const double f = 1 / ((start - lastPulse) * scale);
            if (f < lastFreq)
                result = f;
        }
        return result;
    }
};

} // namespace

EncodedRun encodeTk40(const Scenario &sc)
{
    const CarParameters &car = sc.options.vehicle;
    const int32_t n = sc.rows;

    // Sentences go into the stream 0.9 s after their fix and stay clear of the
    // first and last records of the run, which are never read as sentences.
    std::vector<const GpsFix *> sentenceAt(size_t(n) + 1, nullptr);
    int blocks = 0;
    for (const GpsFix &f : sc.fixes) {
        const int32_t before = f.row + kFixDelayRows;
        if (before <= n - 10) {
            sentenceAt[size_t(before)] = &f;
            ++blocks;
        }
    }

    Rows<uint8_t> records;
    records.reserve(size_t(n + 7 * blocks) * 8);
    auto put = [&records](const tk40::Record &r) { records.insert(records.end(), r.begin(), r.end()); };
    const int utcDay = 14, utcMonth = 6, utcYear = 26;
    for (int32_t j = 0; j < n; ++j) {
        tk40::Sample s;
        s.analogue1 = tk40::analogueCode(0.5 + 4 * sc.throttle[j], kSpan1);
        s.analogue2 = tk40::analogueCode(0.5 + 4 * sc.brake[j], kSpan2);
        s.beacon = sc.beacon[j];
        s.wheelPulses = sc.wheelPulses[j];
        s.enginePulses = sc.enginePulses[j];
        s.wheelCapture = s.wheelPulses ? tk40::pulseCapture(sc.wheelLastPulse[j]) : 0;
        s.engineCapture = s.enginePulses ? tk40::pulseCapture(sc.engineLastPulse[j]) : 0;
        s.accelLong = sc.sensorLong[j];
        s.accelLat = sc.sensorLat[j];
        const GpsFix *fix = sentenceAt[size_t(j) + 1];
        s.gpsFollows = fix != nullptr;
        put(tk40::sampleRecord(s));
        if (fix) {
            tk40::Sentence g;
            g.utc = fix->utc;
            g.satellites = fix->satellites;
            g.latitude = fix->latitude;
            g.longitude = fix->longitude;
            g.knots = fix->speed / kKnot;
            g.day = utcDay;
            g.month = utcMonth;
            g.year = utcYear;
            for (const tk40::Record &r : tk40::sentenceBlock(tk40::sentenceText(g)))
                put(r);
        }
    }
    const int32_t recordCount = int32_t(records.size() / 8);

    EncodedRun out;
    out.file = runfile::encodeRecordRun(runfile::TK40Raw, tk40::header(true, false), records.data(), recordCount);

    // Truth: one row per sample record.
    Truth &t = out.truth;
    const double maxG = 511.0 / 256;
    const int cTime = t.addColumn("Time [s]", 2, 0.001, 0);
    const int cLong = t.addColumn("Accel Longitudinal [g]", 4, 0.0025, 0);
    const int cLat = t.addColumn("Accel Lateral [g]", 4, 0.0025, 0);
    const int cRpm = t.addColumn("Engine Speed [rpm]", 1, 1.0, 0.005);
    const int cMph = t.addColumn("GPS Speed [mph]", 3, 0.02, 0, -1);
    const int cKph = t.addColumn("GPS Speed [kph]", 3, 0.02, 0, -1);
    const int cWheel = t.addColumn("Wheel Speed [kph]", 3, 0.05, 0.005);
    const int cX = t.addColumn("Position X [m]", 3, 0.25, 0, 0);
    const int cY = t.addColumn("Position Y [m]", 3, 0.25, 0, 0);
    const int cAn1 = t.addColumn("Analogue Ch 1 [V]", 4, kSpan1 / 255 / 2 + 0.001, 0);
    const int cAn2 = t.addColumn("Analogue Ch 2 [V]", 4, kSpan2 / 255 / 2 + 0.001, 0);
    const int cDig = t.addColumn("Digital Ch 1 [-]", 0, 0.001, 0);
    const int cBeacon = t.addColumn("Track Side Beacon [-]", 0, 0.001, 0);
    const int cSats = t.addColumn("Sat Count [-]", 0, 0.001, 0, 0);
    t.setRows(n);

    PulseReading wheel, engine;
    wheel.decays = true;
    const double wheelToKph = car.rollingCircumference / car.wheelPulsesPerRev * 3.6;
    for (int32_t j = 0; j < n; ++j) {
        t.values(cTime)[j] = float(j / 100.0);
        t.values(cLong)[j] = float(std::clamp(double(sc.sensorLong[j]), -maxG, maxG));
        t.values(cLat)[j] = float(std::clamp(double(sc.sensorLat[j]), -maxG, maxG));
        t.values(cAn1)[j] = float(std::min(0.5 + 4 * sc.throttle[j], kSpan1));
        t.values(cAn2)[j] = float(std::min(0.5 + 4 * sc.brake[j], kSpan2));
        t.values(cDig)[j] = t.values(cBeacon)[j] = sc.beacon[j];
        if (sc.beacon[j])
            t.markRow(j);
        // The pulse timers start afresh at the run's second record; what the
        // first record reads depends on what was decoded before it.
        if (j >= 1) {
            const double w = wheel.sample(j, sc.wheelPulses[j], sc.wheelLastPulse[j]);
            const double e = engine.sample(j, sc.enginePulses[j], sc.engineLastPulse[j]);
            t.values(cWheel)[j] = float(w * wheelToKph);
            t.values(cRpm)[j] = float(e * 60 / car.enginePulsesPerRev);
        }
    }

    t.add("family", QByteArray("TK40"));
    t.add("type_code", int64_t(runfile::TK40Raw));
    t.add("rows", int64_t(n));
    t.add("records", int64_t(recordCount));

    // GPS: the first two sentences of a run and those without four satellites
    // give no position; the first usable one more than 90 rows in is the origin.
    int count = 0;
    double score = 0;
    bool haveOrigin = false;
    double originLat = 0, originLon = 0;
    const int32_t runEnd = n - 1;
    for (const GpsFix &f : sc.fixes) {
        // The row being filled when the sentence is read.
        const int32_t current = f.row + kFixDelayRows;
        if (current > n || sentenceAt[size_t(current)] != &f)
            continue;
        ++count;
        score = count < 2 ? double(f.satellites * f.satellites)
                          : (count - 1.0) / count * score + double(f.satellites * f.satellites) / count;
        t.markRow(f.row);
        const bool usable = f.satellites >= 4 && count >= 3 && current > kFixDelayRows;
        if (usable) {
            if (!haveOrigin) {
                haveOrigin = true;
                originLat = f.latitude;
                originLon = f.longitude;
                t.add("gps_origin_row", int64_t(f.row));
                t.add("gps_origin_latitude", toDegreesMinutes(originLat), 4);
                t.add("gps_origin_longitude", toDegreesMinutes(originLon), 4);
            }
            const double kph = f.speed * 3.6;
            t.values(cKph)[f.row] = t.values(cMph)[f.row] = float(kph);
            double x, y;
            mapXY(f.latitude, f.longitude, originLat, originLon, x, y);
            t.values(cX)[f.row] = float(x);
            t.values(cY)[f.row] = float(y);
        }
        if (current > kFixDelayRows && current < runEnd - 311)
            for (int32_t r = f.row + 1; r <= f.row + 220; ++r)
                t.values(cSats)[r] = float(f.satellites);
    }

    t.add("gps_blocks", int64_t(count));
    t.add("lock_score", int64_t(std::floor(score)));
    addScenarioSummary(t, sc);
    addVehicleOptions(t, carOptions(sc, Family::TK40));
    return out;
}

} // namespace synth
