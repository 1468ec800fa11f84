#include "processing/Decoders.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "processing/DecoderSupport.h"
#include "processing/GpsMaths.h"
#include "processing/Tk7Packets.h"
#include "processing/UserChannels.h"

#include <algorithm>
#include <vector>

namespace {

using namespace tk7;

// GPS packets belong to the row of the time pulse's last rising edge when
// they arrive 1 to 39 rows after it; the accuracies stand for 250 rows.
constexpr int64_t kGpsWindow = 39;
constexpr int64_t kAccuracyHold = 250;
constexpr float kUsableAccuracy = 150;       // m: a position at or above it is no fix
constexpr float kUsableSpeedAccuracy = 1.8f; // m/s

// Channels of the analogue ids 20 to 27, in id order; stored runs depend on
// this wiring.
constexpr int kAdcChannels[] = {ch::PowerSupply,   ch::Analogue1 + 5, ch::Analogue1 + 6, ch::Analogue1 + 4,
                                ch::Analogue1 + 3, ch::Analogue1 + 1, ch::Analogue1 + 2, ch::Analogue1};

// Every channel the decoder writes.
constexpr int kDecodedChannels[] = {
    ch::Time, ch::AccelLong, ch::AccelLat, ch::EngineSpeed, ch::SpeedMph, ch::SpeedKph, ch::PositionX, ch::PositionY,
    ch::Analogue1, ch::Analogue1 + 1, ch::Analogue1 + 2, ch::Analogue1 + 3, ch::Analogue1 + 4, ch::Analogue1 + 5,
    ch::Analogue1 + 6, ch::PowerSupply, ch::Frequency1, ch::Frequency1 + 1, ch::Frequency1 + 2, ch::Frequency1 + 3,
    ch::Beacon, ch::GpsSpeedAcc, ch::GpsPosAcc, ch::GpsTimeOfWeek, ch::SerialBytes};

// One run's decoding. Rows are counted from RunStart; a row outside the
// run's rows (a stamp older than the first) is never written.
class Tk7Run {
public:
    Tk7Run(AppContext &ctx, int32_t r) : ctx(ctx), runNo(r), run(ctx.store.run(r)) {}
    void decode();

private:
    // A channel's column from the run's first row (the no-data column when
    // the channel is inactive).
    using Out = float *;

    void bindChannels();
    void timeStamp(const uint8_t *payload, int64_t pos);
    void holdFromRowBefore();
    void plainSpeedChannels();
    void packet(const PacketWalker::Step &step, const uint8_t *payload);
    bool markerValid() const { return markerRow > 0 && row - markerRow >= 1 && row - markerRow <= kGpsWindow; }
    void position(const uint8_t *payload);
    void gpsSpeed(const uint8_t *payload);
    void timeOfWeek(const uint8_t *payload);
    // Rows after the marker row, up to 250 on and the run's last, take the
    // marker row's value.
    void holdAfterMarker(Out out);
    void put(Out out, float v)
    {
        if (rowInRun)
            out[row] = v;
        else
            ++dropped;
    }

    AppContext &ctx;
    int32_t runNo;
    RunRecord &run;
    bool tk7Build = false;
    float pulsesPerRev = 1;

    TimeStepState timeState;
    int64_t last = 0; // the run's last row
    int64_t row = 0;
    bool rowInRun = true;
    int64_t markerRow = -1;
    int32_t pulseState = 0;
    bool originSet = false;
    int64_t dropped = 0;

    DecodeProgress progress{0};

    Out time{}, accLong{}, accLat{}, rpm{}, mph{}, kph{}, beacon{}, speedAcc{}, posAcc{}, tow{}, serialBytes{};
    FixChannels fix;
    Out frequency[4]{};
    Out adc[8]{};
    std::vector<float *> held; // the columns written here, but the no-data one
    QString identity;          // for Notes
};

void Tk7Run::bindChannels()
{
    auto bind = [&](int channel) { return ChannelOut::bind(ctx, channel, run.RunStart).col; };
    for (auto [out, channel] : {std::pair{&time, ch::Time}, {&accLong, ch::AccelLong}, {&accLat, ch::AccelLat},
                                {&rpm, ch::EngineSpeed}, {&mph, ch::SpeedMph}, {&kph, ch::SpeedKph}})
        *out = bind(channel);
    fix = FixChannels(ctx, run.RunStart);
    beacon = bind(ch::Beacon);
    speedAcc = bind(ch::GpsSpeedAcc);
    posAcc = bind(ch::GpsPosAcc);
    tow = bind(ch::GpsTimeOfWeek);
    serialBytes = bind(ch::SerialBytes);
    for (int k = 0; k < 4; ++k)
        frequency[k] = bind(ch::Frequency1 + k);
    for (int k = 0; k < 8; ++k)
        adc[k] = bind(kAdcChannels[k]);
    // Only the decoder's channels can be non-zero while it runs (the
    // others were cleared with the run's rows), so only they can carry.
    std::vector<int32_t> columns;
    for (int channel : kDecodedChannels)
        columns.push_back(ctx.vars.column(channel));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (int32_t c : columns)
        if (c != ctx.vars.noDataColumn())
            held.push_back(ctx.store.RunData.column(c) + run.RunStart);
}

// A row's channels that no packet of its sample has written yet are
// still 0 and carry the row before's values.
void Tk7Run::holdFromRowBefore()
{
    for (float *c : held)
        if (c[row] == 0)
            c[row] = c[row - 1];
}

// Clearing a run's rows marks every speed row -1 for the GPS speed step,
// which does not follow this decoder in KW60 builds: there the speed input
// is the speed, so its rows start at 0 and hold from the row before as every
// other channel's do. Otherwise a row whose speed packet was damaged would
// show -1 km/h.
void Tk7Run::plainSpeedChannels()
{
    for (Out out : {kph, mph})
        std::replace(out, out + last + 1, -1.0f, 0.0f);
}

void Tk7Run::timeStamp(const uint8_t *payload, int64_t pos)
{
    const TimeStep t = ManageTimeStep(ctx, timeState, DecodeU24(payload), pos, row);
    row = t.row;
    rowInRun = row >= 0 && row <= last;
    switch (t.kind) {
    case TimeStep::InStep:
    case TimeStep::Compressed:
        if (!rowInRun)
            break;
        time[row] = static_cast<float>(row / 100.0);
        // A sample after a long gap takes the next row and carries like any
        // other: once the stamps are 10 or more ahead of the count they stay
        // so, and without the carry every channel sent less often than each
        // sample would read 0 between its packets for the rest of the run.
        if (row > 0)
            holdFromRowBefore();
        break;
    case TimeStep::Filled:
        for (int64_t r = std::max<int64_t>(t.fillFrom, 0); r <= std::min(row, last); ++r)
            time[r] = static_cast<float>(r / 100.0);
        break;
    case TimeStep::Reused:
    case TimeStep::Ignored:
        break;
    }
    if (rowInRun)
        progress.show(ctx, row);
    else
        ++dropped;
}

void Tk7Run::holdAfterMarker(Out out)
{
    const int64_t end = std::min(markerRow + kAccuracyHold, last);
    for (int64_t r = markerRow + 1; r <= end; ++r)
        out[r] = out[r - 1];
}

void Tk7Run::position(const uint8_t *payload)
{
    if (!markerValid())
        return;
    const GpsPosition p = DecodeGpsPosition(payload);
    posAcc[markerRow] = p.accuracy;
    if (!(p.accuracy < kUsableAccuracy))
        return;
    GpsOriginPoint &origin = ctx.store.GpsOrigin;
    if (!originSet) {
        originSet = true;
        origin = {p.longitude, p.latitude};
    }
    double x = 0, y = 0;
    GpsCoord_FractDegree(p.latitude, p.longitude, origin.Latitude, origin.Longitude, x, y);
    fix.putPosition(markerRow, x, y);
    posAcc[markerRow] = std::min(p.accuracy / 2, 1000.0f);
    holdAfterMarker(posAcc);
}

void Tk7Run::gpsSpeed(const uint8_t *payload)
{
    if (!markerValid())
        return;
    const GpsSpeed s = DecodeGpsSpeed(payload);
    speedAcc[markerRow] = std::min(s.accuracy, 1000.0f);
    // The KW60 takes its speed from the speed input alone.
    if (tk7Build && s.accuracy < kUsableSpeedAccuracy)
        fix.putSpeed(markerRow, static_cast<float>(s.speed * 3600.0 / 1000.0));
    holdAfterMarker(speedAcc);
}

// The time of week belongs to the marker row; it is spread, 10 ms a row,
// from the last row before that holds one (or the run's first row) to four
// rows after the marker.
void Tk7Run::timeOfWeek(const uint8_t *payload)
{
    if (!markerValid())
        return;
    const float ms = ExtractU32(payload);
    int64_t from = markerRow;
    while (from > 0 && tow[from] == 0)
        --from;
    for (int64_t r = from; r <= std::min(markerRow + 4, last); ++r)
        tow[r] = static_cast<float>(ms + (r - markerRow) * 10.0);
}

void Tk7Run::packet(const PacketWalker::Step &step, const uint8_t *payload)
{
    const uint8_t i = step.id;
    if (i >= id::FirstAdc && i <= id::LastAdc) {
        put(adc[i - id::FirstAdc], DecodeAdc(payload));
        return;
    }
    if (i >= id::Frequency1 && i < id::Engine) {
        put(frequency[i - id::Frequency1], DecodeFreq(payload));
        return;
    }
    switch (i) {
    case id::TimeStamp:
        timeStamp(payload, step.pos);
        break;
    case id::Identity: {
        const Identity who = DecodeSerialNumber(payload);
        ctx.store.DeviceSerialNumber = who.serial;
        identity += QStringLiteral(" Downloaded from logger serial #") + QString::number(who.serial) +
                     QStringLiteral(", using firmware version ") + QString::number(who.versionA) +
                     QLatin1Char('-') + QString::number(who.versionB) + QLatin1Char('.');
        break;
    }
    case id::Accel: {
        const Accelerations a = DecodeAccelerometer(payload);
        put(accLat, a.lateral);
        put(accLong, a.longitudinal);
        break;
    }
    case id::Beacon:
        put(beacon, DecodeDigital(payload));
        break;
    case id::Engine:
        put(rpm, static_cast<float>(DecodeFreq(payload) * 60.0f / pulsesPerRev));
        break;
    case id::SpeedPulse: {
        const float kmh = DecodeSpeedPulse(payload);
        put(kph, kmh);
        put(mph, static_cast<float>(kmh * 0.621371192));
        break;
    }
    case id::Serial:
        put(serialBytes, payload[0]);
        break;
    case id::TimePulse: {
        const int32_t state = DecodeDigital(payload) == 1.0f ? 1 : 0;
        if (pulseState == 0 && state == 1 && row > 0 && rowInRun)
            markerRow = row;
        pulseState = state;
        break;
    }
    case id::Position:
        position(payload);
        break;
    case id::Speed:
        gpsSpeed(payload);
        break;
    case id::TimeOfWeek:
        timeOfWeek(payload);
        break;
    default:
        break;
    }
}

void Tk7Run::decode()
{
    RunStore &s = ctx.store;
    run.Notes.clear();
    s.SavedGpsOrigin = s.GpsOrigin;
    tk7Build = ctx.flags.HardwareTK7;
    pulsesPerRev = kv::FindMin(kv::FindMax(GetConfig(ctx, ctx.paths.CarCfgPath, QStringLiteral("IgntionPulsesRev")),
                                           0.1f),
                               20.0f);
    const bool hasRows = run.Length >= 1 && run.RunStart >= 1 && run.RunEnd <= s.RunData.lastRow();
    if (hasRows) {
        bindChannels();
        last = int64_t(run.RunEnd) - run.RunStart;
        progress = DecodeProgress(run.Length);
        if (!tk7Build)
            plainSpeedChannels();
    } else {
        ctx.DebugLog(QStringLiteral("Run ") + QString::number(runNo) + QStringLiteral(" has no rows to decode into"));
        last = -1; // every row is outside: the stream is only counted
    }
    rowInRun = last >= 0;

    // The walker is the pre-scan's, so the counts are the ones the scan
    // gives and this one pass serves for both.
    PacketWalker walker(ctx, s.RawData, run.RawStart, run.RawEnd);
    PacketWalker::Step step;
    while (walker.next(step)) {
        if (step.kind == PacketWalker::Kind::Packet)
            packet(step, walker.payload(step));
        else if (step.kind == PacketWalker::Kind::UnknownId && ctx.logging())
            ctx.DebugLog(QStringLiteral("No match for channel: ") + QString::number(step.id));
    }
    run.Notes = QStringLiteral("Run Contains ") + QString::number(walker.packets()) +
                QStringLiteral(" individual data samples, and ") + QString::number(walker.errors()) +
                QStringLiteral(" data formatting errors.") + identity;
    if (!hasRows)
        return;

    if (row < last) {
        ctx.DebugLog(QStringLiteral("the run array hasn't been filed to the end.. so extending time vector ") +
                     QString::number(run.RunStart + row) + QLatin1Char(' ') + QString::number(run.RunEnd));
        for (int64_t r = std::max<int64_t>(row + 1, 0); r <= last; ++r)
            time[r] = static_cast<float>(r / 100.0);
    }
    if (dropped > 0)
        ctx.DebugLog(QString::number(dropped) + QStringLiteral(" time stamps and packets of run ") +
                     QString::number(runNo) + QStringLiteral(" fell outside its rows and were dropped"));

    if (tk7Build)
        CalculateFormulaWheelSpeed(ctx, runNo);
}

} // namespace

void ConvertRawToRunData_TK7(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "ConvertRawToRunData_TK7", [&] { Tk7Run(ctx, r).decode(); });
}
