#include "processing/Tk40Decoder.h"

#include "common/ColourRoutines.h"
#include "common/Cp1252.h"
#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/GpsTimeText.h"
#include "core/Notices.h"
#include "processing/DecoderSupport.h"
#include "processing/GpsMaths.h"

#include <algorithm>
#include <cmath>

namespace tk40 {

namespace {
constexpr double kG = 9.80665;
constexpr double kFastestPulses = 3 / kTick; // a second

// Shared by both pulse inputs: ticks from the sample's start to its last
// pulse and from that pulse to the sample's end; zero for an invalid capture.
struct PulseTimes {
    int32_t since = 0;
    int32_t remainder = 0;
    bool valid = false;
};

PulseTimes pulseTimes(int32_t capture)
{
    if (capture < kFirstTick || capture > kLastTick)
        return {};
    return {capture - kFirstTick, kLastTick - capture, true};
}

// Ticks between the last pulse before this sample and the sample's start.
void accumulate(double &accumulated, int32_t lastCount, int32_t lastRemainder)
{
    if (lastCount == 0)
        accumulated += kSampleTicks; // a whole sample without a pulse
    else
        accumulated = lastRemainder;
}

// The acceleration round trip of the logger's firmware: m/s2 in single
// precision and back to g.
float inG(double g)
{
    const float ms2 = static_cast<float>(g * kG);
    return static_cast<float>(ms2 / kG);
}
} // namespace

PulseCapture wheelCapture(const uint8_t *rec)
{
    return {(rec[5] * 8 + ((rec[2] >> 4) & 7)) * 32, rec[7] & 3};
}

PulseCapture engineCapture(const uint8_t *rec)
{
    return {(rec[6] * 8 + ((rec[2] >> 1) & 7)) * 32, (rec[7] >> 2) & 3};
}

double WheelTiming::CalcWheelSpeed(const uint8_t *record)
{
    const PulseCapture c = wheelCapture(record);
    // An invalid capture keeps the wheel's pulse count.
    const PulseTimes t = pulseTimes(c.capture);
    accumulate(accumulated, lastCount, lastRemainder);
    const double elapsed = t.since + accumulated;
    if (c.count > 0 && elapsed > 0) {
        valid = true;
        result = 1.0 / (elapsed / c.count * kTick);
        lastFrequency = result;
    } else if (elapsed > 0) {
        const double f = 1.0 / (elapsed * kTick);
        if (f < lastFrequency && valid)
            result = f;
    }
    lastRemainder = t.remainder;
    lastCount = c.count;
    return result;
}

double EngineTiming::CalcRpm(const uint8_t *record, int32_t useWheelForRpm, double pulsesPerRev)
{
    PulseCapture c = useWheelForRpm == 1 ? wheelCapture(record) : engineCapture(record);
    const PulseTimes t = pulseTimes(c.capture);
    if (!t.valid)
        c.count = 0; // unlike the wheel, the engine drops the pulses of an invalid capture
    accumulate(accumulated, lastCount, lastRemainder);
    if (c.count > 0) {
        valid = true;
        const double elapsed = t.since + accumulated;
        result = elapsed > 0 ? 60.0 / (elapsed / c.count * kTick) : 20000.0;
    }
    lastRemainder = t.remainder;
    lastCount = c.count;
    return pulsesPerRev > 0 ? result / pulsesPerRev : 0.0;
}

float ExtractLongAccel(const RawBytes &raw, int64_t i)
{
    if (i < 0 || i > raw.upper())
        return 0;
    const uint8_t *rec = raw.record(i);
    const double m = rec[3] / 256.0 + ((rec[7] & 0x10) ? 1 : 0);
    return inG((rec[7] & 0x20) ? -m : m);
}

float ExtractLatAccel(const RawBytes &raw, int64_t i)
{
    if (i < 0 || i > raw.upper())
        return 0;
    const uint8_t *rec = raw.record(i);
    const double m = rec[4] / 256.0 + ((rec[7] & 0x40) ? 1 : 0);
    // The lateral sign bit has the opposite sense to the longitudinal one.
    return inG((rec[7] & 0x80) ? m : -m);
}

} // namespace tk40

namespace {

using namespace tk40;

// One run's decoding: the record and row it has reached, the run's GPS
// state and the pulse timing, which starts afresh with every run so that a
// run decodes the same whichever run was decoded before it.
class Tk40Run {
public:
    Tk40Run(AppContext &ctx, int32_t r) : ctx(ctx), runNo(r), run(ctx.store.run(r)), raw(ctx.store.RawData) {}
    void decode();

private:
    void readOptions();
    void bindChannels();
    void ProcessGps();
    void ProcessNorm();

    AppContext &ctx;
    int32_t runNo;
    RunRecord &run;
    const RawBytes &raw;

    int64_t R = 0;
    int32_t row = 0;
    int32_t blockCount = 0;
    bool originSet = false;
    double lockScore = 0;
    WheelTiming wheel;
    EngineTiming engine;

    DecodeProgress progress{0};

    float span1 = 5, span2 = 5;
    int32_t useWheelForRpm = 0;
    double ignitionPulsesRev = 1;
    int32_t wheelPulsesRev = 1;
    double rollingCirc = 0;

    ChannelOut time, accLong, accLat, rpm, wheelKph, posX, posY, an1, an2, digital, beacon, sats;
    FixChannels fix;
};

void Tk40Run::readOptions()
{
    const QString &car = ctx.paths.CarCfgPath;
    auto whole = [](float v) {
        return static_cast<int32_t>(std::clamp(kv::RoundHalfEven(v), double(INT32_MIN), double(INT32_MAX)));
    };
    useWheelForRpm = whole(GetConfig(ctx, car, QStringLiteral("UseWheelForRpm")));
    ignitionPulsesRev = GetConfig(ctx, car, QStringLiteral("IgntionPulsesRev"));
    wheelPulsesRev = whole(GetConfig(ctx, car, QStringLiteral("WheelPulsesRev")));
    if (wheelPulsesRev < 1)
        wheelPulsesRev = 1;
    rollingCirc = GetConfig(ctx, car, QStringLiteral("DrivenRollingCircVal"));

    // An option with which the fastest pulses the timer can capture (three
    // in one tick) would give a speed no channel holds is treated as not
    // set, as 0 is: a channel never holds infinity.
    if (ignitionPulsesRev <= 0 || !kv::fitsSingle(kFastestPulses * 60 / ignitionPulsesRev))
        ignitionPulsesRev = 1;
    if (!kv::fitsSingle(kFastestPulses / wheelPulsesRev * rollingCirc * 3600.0 / 1000.0))
        rollingCirc = 0;

    // Header byte 5: bit 5 gives input 1 a 12 V span, bit 6 input 2.
    span1 = (run.RawHeader[4] & 0x20) ? 12.0f : 5.0f;
    span2 = (run.RawHeader[4] & 0x40) ? 12.0f : 5.0f;
}

void Tk40Run::bindChannels()
{
    auto bind = [&](int channel) { return ChannelOut::bind(ctx, channel); };
    time = bind(ch::Time);
    accLong = bind(ch::AccelLong);
    accLat = bind(ch::AccelLat);
    rpm = bind(ch::EngineSpeed);
    wheelKph = bind(ch::WheelSpeedKph);
    posX = bind(ch::PositionX);
    posY = bind(ch::PositionY);
    an1 = bind(ch::AnalogueCh1);
    an2 = bind(ch::AnalogueCh2);
    digital = bind(ch::DigitalCh1);
    beacon = bind(ch::Beacon);
    sats = bind(ch::SatCount);
    fix = FixChannels(ctx, 0);
}

void Tk40Run::ProcessNorm()
{
    trapErrors(ctx, "ProcessNorm", [&] {
        const uint8_t *rec = raw.record(R);
        const int32_t i = row;
        time.col[i] = static_cast<float>((row - run.RunStart) / 100.0);
        const float dig = (rec[2] & 128) ? 1.0f : 0.0f;
        if (digital.active)
            digital.col[i] = dig;
        beacon.col[i] = dig;
        if (an1.active)
            an1.col[i] = static_cast<float>(rec[0] / 255.0 * span1);
        if (an2.active)
            an2.col[i] = static_cast<float>(rec[1] / 255.0 * span2);
        if (accLat.active) {
            accLat.col[i] = ExtractLatAccel(raw, R);
            accLong.col[i] = ExtractLongAccel(raw, R);
        }
        if (rpm.active)
            rpm.col[i] = static_cast<float>(engine.CalcRpm(rec, useWheelForRpm, ignitionPulsesRev));
        wheelKph.col[i] =
            static_cast<float>(wheel.CalcWheelSpeed(rec) / wheelPulsesRev * rollingCirc * 3600.0 / 1000.0);
    });
}

void Tk40Run::ProcessGps()
{
    trapErrors(ctx, "ProcessGps", [&] {
        // The sentence is read where it lies, field by field, without
        // making strings of it: a one-hour run has 18,000 of them.
        char text[kGpsTextBytes];
        gpsBlockBytes(raw, R, text);
        const GpsFields f(text, kGpsTextBytes);
        const bool ok = f.count >= 9 && f[0].size == 0 && f[1].isNumber() && f[3].isNumber() &&
                        f[5].isNumber() && f[7].isNumber() && f[4].isOneOf('N', 'S') && f[6].isOneOf('E', 'W');
        if (ctx.logging())
            ctx.DebugLog((ok ? QStringLiteral("GPS string okay: ") : QStringLiteral("Illegal GPS string: ")) +
                         cp1252::decode(text, kGpsTextBytes));

        // An illegal sentence counts as one with "-1" satellites and no other field.
        static const char kNoSatellites[] = "-1";
        bool marked = false;
        const int32_t satCount = satelliteCount(ctx, ok ? f[2] : GpsField{kNoSatellites, 2}, marked);

        // The fix belongs 0.9 s before the row read after the block.
        const int32_t fixRow = row - kFixLag;
        bool usable = ok && f[3].size > 0 && satCount >= 4 && f[4].size > 0 && f[5].size > 0 && f[6].size > 0 &&
                      blockCount >= 3;
        if (usable && !isWellFormedFix(f)) {
            usable = false;
            if (ctx.logging())
                ctx.DebugLog(QStringLiteral("GPS string is not a fix: ") + cp1252::decode(text, kGpsTextBytes));
        }
        if (usable) {
            double lat = f[3].value();
            double lon = f[5].value();
            if (f[4].is('S'))
                lat = -lat;
            if (f[6].is('W'))
                lon = -lon;
            if (row > run.RunStart + kFixLag) {
                GpsOriginPoint &origin = ctx.store.GpsOrigin;
                if (!originSet) {
                    originSet = true;
                    origin = {lon, lat};
                    lockScore = 0;
                    run.Notes += QStringLiteral(" and was logged at ") + ExtractGPSTime(ctx, f[1].toString()) +
                                 QStringLiteral(". The run origin is ") + kv::configNumber(lat, 15) +
                                 QStringLiteral(" latitude and ") + kv::configNumber(lon, 15) +
                                 QStringLiteral(" longitude");
                }
                fix.putSpeed(fixRow, static_cast<float>(f[7].value() * 0.5144444 * 3600.0 / 1000.0));
                double x = 0, y = 0;
                GpsCoord(lat, lon, origin.Latitude, origin.Longitude, x, y);
                fix.putPosition(fixRow, x, y);
            }
        }

        if (row > run.RunStart + kFixLag && row < run.RunEnd - 311 && sats.active)
            std::fill(sats.col + fixRow + 1, sats.col + fixRow + 221, static_cast<float>(satCount));

        const double k = blockCount;
        const double squared = double(satCount) * satCount;
        lockScore = k < 2 ? squared : (k - 1) / k * lockScore + squared / k;
    });
}

void Tk40Run::decode()
{
    RunStore &s = ctx.store;
    run.Notes.clear();
    s.SavedGpsOrigin = s.GpsOrigin;
    if (s.DeviceSerialNumber > 0)
        run.Notes = QStringLiteral("Data was downloaded from device number ") + QString::number(s.DeviceSerialNumber) +
                    QLatin1Char('.');
    run.Notes += QStringLiteral("The run is ") + kv::configNumber(run.Length / 100.0, 15) +
                 QStringLiteral(" seconds long. ");

    readOptions();
    if (run.Length < 1 || run.RunStart < 1 || run.RunEnd > s.RunData.lastRow()) {
        ctx.DebugLog(QStringLiteral("Run ") + QString::number(runNo) + QStringLiteral(" has no rows to decode into"));
        return;
    }
    bindChannels();
    progress = DecodeProgress(run.Length);

    // The same window and block test as the row count of AllocateRunArray,
    // so that the decoder fills exactly the rows reserved for the run.
    const int64_t start = run.RawStart;
    const int64_t end = std::min<int64_t>(run.RawEnd, raw.upper());
    R = start;
    row = run.RunStart;
    while (R <= end && row <= run.RunEnd) {
        progress.show(ctx, R - start); // records against the marks of the run's rows
        if (tk40InGpsWindow(start, end, R)) {
            if (tk40GpsBlockStartsAt(raw, R)) {
                ++blockCount;
                ProcessGps();
                R += kGpsRecords;
            }
        } else if (row > run.RunStart) {
            posX.col[row] = posX.col[row - 1];
            posY.col[row] = posY.col[row - 1];
        }
        ProcessNorm();
        ++row;
        ++R;
    }
    if (row != run.RunEnd + 1 || R <= end)
        ctx.DebugLog(QStringLiteral("Run ") + QString::number(runNo) + QStringLiteral(" decoded into ") +
                     QString::number(row - run.RunStart) + QStringLiteral(" rows of ") + QString::number(run.Length));

    run.Notes += kv::SatCountText(static_cast<float>(kv::Int(lockScore)));
}

} // namespace

void ConvertRawToRunData_TK40(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "ConvertRawToRunData_TK40", [&] { Tk40Run(ctx, r).decode(); });
}
