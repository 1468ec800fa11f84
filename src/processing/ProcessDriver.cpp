#include "processing/ProcessDriver.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Lookups.h"
#include "core/Notices.h"
#include "core/Refresh.h"
#include "processing/Decoders.h"
#include "processing/GpsMaths.h"
#include "processing/PipelineSteps.h"
#include "processing/Tk40Decoder.h"
#include "processing/Tk7Packets.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Runs the given cleanup however the scope is left.
template <class F>
struct AtExit {
    F f;
    ~AtExit() { f(); }
};
template <class F>
AtExit(F) -> AtExit<F>;

void setAllMousePointers(AppContext &ctx, int16_t pointer)
{
    if (ctx.hooks.SetAllMousePointers)
        skipErrors([&] { ctx.hooks.SetAllMousePointers(ctx, pointer); });
}

// The run's vehicle options. Its car file is put in force by pointing the
// readers of the vehicle options file at it (the build's own file is never
// touched); a car file that cannot be read is forgotten. The KM60 build's
// CarFile names a vehicle stored in the meter instead.
//
// No remark on the options goes into Notes: every decoder starts Notes
// afresh, and a family still without its decoder would pile one remark on
// another at every reprocessing.
void chooseVehicleOptions(AppContext &ctx, RunRecord &run)
{
    if (ctx.flags.HardwareKM60)
        return;
    const QString defaults = QStringLiteral("Default Vehicle Options Used");
    if (run.CarFile.isEmpty()) {
        DispProg(ctx, defaults);
        return;
    }
    QString path = run.CarFile;
    if (FileExists(ctx, path) && FileReadable(ctx, path)) {
        DispProg(ctx, QStringLiteral("Specified Car File Used"));
        ctx.CarCfgOverride = path;
        return;
    }
    NormOkOnly(ctx, QStringLiteral("The desired car option file cannot be accessed, the default options will be "
                                   "used instead"));
    DispProg(ctx, defaults);
    run.CarFile.clear();
}

void decodeRun(AppContext &ctx, int32_t r)
{
    const BuildFlags &f = ctx.flags;
    if (f.HardwareKM60)
        ConvertRawToRunData_KM60(ctx, r);
    else if (f.HardwareTK40)
        ConvertRawToRunData_TK40(ctx, r);
    else if (f.HardwareTK7 || f.HardwareKW60)
        ConvertRawToRunData_TK7(ctx, r);
    else
        NormOkOnly(ctx, QStringLiteral("Hardware not specified!"));
}

// ReprocessAllRuns refreshes once after all runs instead of after each: a
// refresh between runs would see the runs not yet processed as all zeros and
// drop the track markers they cross.
void processRun(AppContext &ctx, int32_t r, bool refresh)
{
    trapErrors(ctx, "ConvertRawToRunData", [&] {
        RunStore &s = ctx.store;
        if (r < 1 || r > s.NumRuns) {
            ctx.DebugLog(QStringLiteral("There is no run ") + QString::number(r) + QStringLiteral(" to process"));
            return;
        }
        RunRecord &run = s.run(r);
        AtExit finish{[&ctx] {
            ctx.CarCfgOverride.clear(); // the build's vehicle options again
            setAllMousePointers(ctx, 0);
            HideNonModal(ctx);
            skipErrors([&ctx] { ctx.events().yield(); });
        }};

        setAllMousePointers(ctx, 11);
        ShowNonModal(ctx);
        SetProgressCaption(ctx, QStringLiteral("Processing: ") + run.Name);
        DispProg(ctx, QString());
        DispProg(ctx, QStringLiteral("Begin Processing....."));
        chooseVehicleOptions(ctx, run);

        if (run.Length < 1) {
            ctx.DebugLog(QStringLiteral("Run ") + QString::number(r) +
                         QStringLiteral(" has no rows, nothing to process"));
        } else {
            DispProg(ctx, QStringLiteral("Reset data vectors"));
            WipeRunData(ctx, r);
            DispProg(ctx, QStringLiteral("Device specific code"));
            decodeRun(ctx, r);
            DispProg(ctx, QStringLiteral("Calc derived variables"));
            ProcessDerivedVariables(ctx, r);
        }
        if (refresh) {
            DispProg(ctx, QStringLiteral("Check internal data"));
            CheckInternalDataStillValid(ctx);
        }
    });
}

// Moves the run's positions from its own origin onto the origin in force
// before it was decoded, when the two lie strictly within 20 km; the run's
// origin is then given up for the saved one.
void shiftOntoSavedOrigin(AppContext &ctx, const RunRecord &run)
{
    RunStore &s = ctx.store;
    const GpsOriginPoint own = s.GpsOrigin;
    const GpsOriginPoint saved = s.SavedGpsOrigin;
    double east = 0, north = 0;
    if (ctx.flags.HardwareTK40)
        CalcDistBetweenCoords(own.Latitude, own.Longitude, saved.Latitude, saved.Longitude, east, north);
    else
        CalcDistBetweenCoords_FractDegree(own.Latitude, own.Longitude, saved.Latitude, saved.Longitude, east, north);
    if (!(std::sqrt(east * east + north * north) < 20000.0))
        return;
    DispProg(ctx, QStringLiteral("Offset GPS information to correct origin"));
    SampleMatrix &m = s.RunData;
    float *x = m.column(ctx.vars.column(ch::PositionX));
    float *y = m.column(ctx.vars.column(ch::PositionY));
    const int32_t last = std::min(run.RunEnd, m.lastRow());
    for (int32_t i = std::max(run.RunStart, 0); i <= last; ++i) {
        x[i] = static_cast<float>(x[i] + east);
        y[i] = static_cast<float>(y[i] + north);
    }
    s.GpsOrigin = saved;
}

// Mapping modes 1 and 2: the track from beacons and wheel speed laid onto
// the reference lap; mode 1 feeds the wheel-speed method with GPS speed.
void mapFromBeacons(AppContext &ctx, int32_t r, bool gpsSpeed)
{
    RunStore &s = ctx.store;
    const RunRecord &run = s.run(r);
    DeleteVariableData(ctx, run.RunStart, run.RunEnd, ch::PositionX);
    DeleteVariableData(ctx, run.RunStart, run.RunEnd, ch::PositionY);

    SampleMatrix &m = s.RunData;
    const int32_t first = std::max(run.RunStart, 0);
    const int32_t last = std::min(run.RunEnd, m.lastRow());
    // The wheel speeds, kept aside while the GPS speed stands in for them.
    std::optional<ScratchColumns::Column> wheel;
    const size_t rows = first <= last ? size_t(last - first) + 1 : 0;
    if (gpsSpeed && ctx.vars.active(ch::WheelSpeedKph) && rows > 0) {
        const float *w = m.column(ctx.vars.column(ch::WheelSpeedKph));
        wheel.emplace(ctx.scratch.take(rows));
        std::copy(w + first, w + last + 1, wheel->data());
        CopyVariableData(ctx, run.RunStart, run.RunEnd, ch::SpeedKph, ch::WheelSpeedKph);
    }

    // The beacon matching measures the laps by "Distance [km]", which the
    // pipeline otherwise derives only after the map: derived here first
    // (from the wheel speed the mapping uses), and again in its place.
    CalcDistances(ctx, r);

    const bool reference = s.ReferenceLap.Run == r;
    if (reference) {
        DispProg(ctx, QStringLiteral("Calculate reference lap"));
        GenerateWSBReferenceLap(ctx, r);
    }
    DispProg(ctx, QStringLiteral("Overlay laps"));
    OverlayWSBTrackMap(ctx, r);
    if (reference && s.ReferenceLap.PointCount > 10)
        AddBeaconTrackMarkers(ctx);

    if (wheel && ctx.vars.active(ch::WheelSpeedKph))
        std::copy(wheel->data(), wheel->data() + rows, m.column(ctx.vars.column(ch::WheelSpeedKph)) + first);
}

void mapTrack(AppContext &ctx, int32_t r)
{
    const float mode = GetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("MappingMode"));
    if (mode == 0.0f) {
        if (!ctx.vars.active(ch::PositionX) || !ctx.vars.active(ch::PositionY))
            return;
        DispProg(ctx, QStringLiteral("Map Track From GPS Data"));
        TrackMapGps(ctx, r);
        shiftOntoSavedOrigin(ctx, ctx.store.run(r));
    } else if (mode == 1.0f || mode == 2.0f) {
        mapFromBeacons(ctx, r, mode == 1.0f);
    }
}

void autoPlaceLapMarker(AppContext &ctx, int32_t r)
{
    const QString &cfg = ctx.paths.AnalysisCfgPath;
    if (!(GetConfig(ctx, cfg, QStringLiteral("AutoPlaceLaps")) == 1.0f && ctx.vars.active(ch::PositionX) && r == 1 &&
          CheckForLapMarker(ctx) == -1))
        return;
    DispProg(ctx, QStringLiteral("Auto place lap marker"));
    float length = GetConfig(ctx, cfg, QStringLiteral("MarkerLengthTxt"));
    length = kv::FindMin(kv::FindMax(length, 2), 200);
    QString text = kv::configNumber(length); // the length as the options dialog holds it
    length = static_cast<float>(kv::GetVal(text));
    AutoAddLapMarker(ctx, 1, length / 2);
}

} // namespace

void DecodeRunOnly(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "DecodeRunOnly", [&] {
        WipeRunData(ctx, r);
        decodeRun(ctx, r);
    });
}

void ConvertRawToRunData(AppContext &ctx, int32_t run)
{
    processRun(ctx, run, true);
}

void ProcessDerivedVariables(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "ProcessDerivedVariables", [&] {
        RunRecord &run = ctx.store.run(r);
        const BuildFlags &f = ctx.flags;

        // Unset ambient conditions become 30 degC and 101 kPa, for good.
        if (run.AmbientTemperature == 0)
            run.AmbientTemperature = 30;
        if (run.AmbientPressure == 0)
            run.AmbientPressure = 101;

        auto step = [&](const char *progress, void (*body)(AppContext &, int32_t)) {
            DispProg(ctx, QString::fromLatin1(progress));
            body(ctx, r);
        };
        step("Process the accelerometer data", ProcessAccels);
        step("Filter variables (min/max/ROC)", SmartFilterVariables);
        if (f.HardwareKM60 || f.HardwareTK40 || f.HardwareTK7)
            step("Process GPS speeds", CalcSpeedGPS);
        mapTrack(ctx, r);
        step("Calculate Wheel Speeds", CalculateWheelSpeedMph);
        step("Calculate distances", CalcDistances);
        step("Calculate power and torque", CalcPower);
        step("Calculate gear ratios", CalcGearRatios);
        step("Calculate headings", CalculateHeadingVariables);
        step("Calculate user channels", CalculateUserChannels);
        step("Linear filter variables (time)", LinearFilterVariables);
        autoPlaceLapMarker(ctx, r);
        // Inactive channels' writes and the track subsystem's scratch values
        // end up in the shared no-data column.
        DispProg(ctx, QStringLiteral("Clear the no data vector"));
        DeleteVariableData(ctx, run.RunStart, run.RunEnd, ch::NoData);
    });
}

void ReprocessAllRuns(AppContext &ctx)
{
    trapErrors(ctx, "ReprocessAllRuns", [&] {
        RunStore &s = ctx.store;
        // The clear makes run 1 the reference run; the run chosen in the
        // reference lap options stays chosen while it is loaded, since this
        // reprocessing is what builds its reference lap.
        const int32_t chosen = s.ReferenceLap.Run;
        ClearCurrentRun(ctx, false);
        const int32_t n = s.NumRuns;
        if (chosen >= 1 && chosen <= n)
            s.ReferenceLap.Run = chosen;
        {
            // AllocateRunArray reserves rows for the last run counted.
            AtExit restore{[&s, n] { s.NumRuns = n; }};
            for (int32_t k = 1; k <= n; ++k) {
                s.NumRuns = k;
                if (!AllocateRunArray(ctx, k)) {
                    // The runs after it keep no rows rather than overlap others.
                    ctx.DebugLog(QStringLiteral("No rows for run ") + QString::number(k) +
                                 QStringLiteral(" and the runs after it"));
                    break;
                }
            }
        }
        const int32_t first = s.ReferenceLap.Run;
        if (first >= 1 && first <= n)
            processRun(ctx, first, false);
        for (int32_t k = 1; k <= n; ++k)
            if (k != first)
                processRun(ctx, k, false);
    });
    CheckInternalDataStillValid(ctx);
}

void installProcessingHooks(AppContext &ctx)
{
    ctx.hooks.ConvertRawToRunData = ConvertRawToRunData;
    ctx.hooks.ReprocessAllRuns = ReprocessAllRuns;
    ctx.hooks.streamLastSampleIndex = tk7LastSampleIndex;
    ctx.hooks.streamSamplePosition = tk7SamplePosition;
}
