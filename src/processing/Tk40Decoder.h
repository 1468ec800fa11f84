#pragma once

#include <QString>
#include <cstdint>

class AppContext;
class RawBytes;

// The TK40 logger's record: 8 bytes per 10 ms sample, offsets 0 to 7.
//   0, 1   analogue inputs 1 and 2, 0..255 of the input's span (5 V or 12 V)
//   2      bit 0 GPS block flag (the next seven records are GPS text),
//          bits 3..1 engine capture low bits, 6..4 wheel capture low bits,
//          bit 7 digital input 1 (the track-side beacon)
//   3, 4   longitudinal and lateral acceleration, fraction in 1/256 g
//   5, 6   wheel and engine capture, high 8 bits
//   7      bits 1..0 wheel pulses, 3..2 engine pulses in this sample;
//          bit 4 longitudinal whole g, bit 5 its sign (set = negative);
//          bit 6 lateral whole g, bit 7 its sign (set = positive)
namespace tk40 {

// Timer of the pulse captures: 4.608 MHz, counting from 19487 to 65535 in
// each sample. A capture outside that range is no pulse time.
constexpr double kTick = 2.1701389e-7; // seconds
constexpr int32_t kFirstTick = 19487;
constexpr int32_t kLastTick = 65535;
constexpr int32_t kSampleTicks = 46048; // ticks in one sample
constexpr int kGpsRecords = 7;          // records of one GPS text block
constexpr int kFixLag = 90;             // rows a fix lies before the row read after its block

// A pulse capture (the 11-bit time times 32, in ticks) and the pulses counted.
struct PulseCapture {
    int32_t capture = 0;
    int32_t count = 0;
};
PulseCapture wheelCapture(const uint8_t *record);
PulseCapture engineCapture(const uint8_t *record);

// Wheel pulse frequency from record to record; cleared at each run's start.
struct WheelTiming {
    double result = 0; // pulses per second
    bool valid = false;
    double accumulated = 0; // ticks since the last pulse, before this sample
    int32_t lastCount = 0;
    int32_t lastRemainder = 0;
    double lastFrequency = 0;

    // Pulses per second after this sample. Without a pulse the figure can
    // only fall, to the bound the time since the last pulse allows.
    double CalcWheelSpeed(const uint8_t *record);
};

// Engine speed from record to record; cleared at each run's start. Without
// pulses it holds its last value.
struct EngineTiming {
    double result = 0; // pulses per minute
    bool valid = false;
    double accumulated = 0;
    int32_t lastCount = 0;
    int32_t lastRemainder = 0;

    // Revolutions per minute; useWheelForRpm 1 takes the wheel's pulses.
    double CalcRpm(const uint8_t *record, int32_t useWheelForRpm, double pulsesPerRev);
};

// Accelerations of record i in g; 0 for an index outside the raw data.
float ExtractLongAccel(const RawBytes &raw, int64_t i);
float ExtractLatAccel(const RawBytes &raw, int64_t i);

// The 56 characters of the GPS block in records i to i + 6: the last record
// first, each record from offset 0 to 7.
constexpr int kGpsTextBytes = 8 * kGpsRecords;
void gpsBlockBytes(const RawBytes &raw, int64_t i, char (&text)[kGpsTextBytes]);
QString gpsBlockText(const RawBytes &raw, int64_t i);

// One field of the GPS sentence: bytes between commas, read where they lie.
struct GpsField {
    const char *text = nullptr;
    int size = 0;

    bool is(char c) const { return size == 1 && text[0] == c; }
    bool isOneOf(char a, char b) const { return is(a) || is(b); }
    // Only digits, '-' and '.' (an empty field too), as kv::ValidNumber.
    bool isNumber() const;
    // The number as kv::GetVal_NI reads the same text, to the last bit.
    double value() const;
    QString toString() const;
};

// The sentence split at its commas as QString::split would split it: count
// fields, of which the first nine are kept (the rest are never read).
struct GpsFields {
    static constexpr int kKept = 9;
    GpsField fields[kKept];
    int count = 0;

    GpsFields(const char *text, int n);
    GpsField operator[](int k) const { return k < count && k < kKept ? fields[k] : GpsField{}; }
};

// Whether a sentence that passed the checks holds a fix as the receiver
// writes one: time (hhmmss, a fraction allowed), latitude (ddmm.mmmm),
// longitude (dddmm.mmmm) and speed made of digits and at most one point, a
// time of day, minutes below 60, at most 90 degrees of latitude and 180 of
// longitude. A sentence damaged on the way can pass the checks and still put
// the car hundreds of degrees away.
bool isWellFormedFix(const GpsFields &f);

// The satellite field read as ExtractSatCount reads it (with its debug log
// line): the count, -1 when unknown; marked when its first byte is 129 or more.
int32_t satelliteCount(const AppContext &ctx, GpsField field, bool &marked);

} // namespace tk40

// Decodes run r's records into its base channels and rebuilds its Notes.
// Runs after WipeRunData; fills exactly the rows AllocateRunArray reserved.
void ConvertRawToRunData_TK40(AppContext &ctx, int32_t run);
