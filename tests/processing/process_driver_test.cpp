/*
 * Runs ConvertRawToRunData over whole runs in a TestContext and checks five things: the order of
 * its pipeline steps, the ambient defaults it writes back into a run, whether runs share a GPS
 * origin, automatic lap markers, and per-run car files. Runs are appended to the store and
 * processed by 1-based run number. Hooks on the context stand in for track mapping, lap-marker and
 * beacon work, so each test can record when and with what they were called. Step names are read
 * back from the progress text, and option files are written and read directly to see what
 * processing leaves on disk.
 */
#include "processing/ProcessDriver.h"

#include "core/ChannelTable.h"
#include "processing/GpsMaths.h"
#include "processing/Tk40Decoder.h"
#include "support/TestContext.h"
#include "Tk40Runs.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The progress lines of the last processing, oldest first, without the
// decoder's percentages.
QStringList stepLines(TestContext &t)
{
    QStringList steps;
    // Each line's step name follows its first ":  ". Prepending turns the text's newest-first
    // order into the oldest-first list returned.
    for (const QString &line : t.services().progress.progressText.split("\r\n", Qt::SkipEmptyParts)) {
        const QString text = line.mid(line.indexOf(":  ") + 3);
        // Decoder percentages are skipped so only step names remain.
        if (!text.endsWith('%'))
            steps.prepend(text);
    }
    return steps;
}

// A run of n blank records (record layout) or bytes (stream layout).
void appendBlank(AppContext &ctx, int n)
{
    // Record-layout builds go through appendRun. Other builds get a run over raw bytes 0 to n-1.
    if (ctx.flags.recordLayout())
        return appendRun(ctx, plainRecords(n));
    // The hook makes the stream reader see n samples, the last at index n-1. For example, a
    // 200-byte run has samples 0 to 199.
    ctx.hooks.streamLastSampleIndex = [n](AppContext &, int32_t) { return int64_t(n - 1); };
    RunStore &s = ctx.store;
    // Run numbers are 1-based: NumRuns is raised first and the new run takes that slot.
    RunRecord &run = s.run(++s.NumRuns);
    run.RawStart = 0;
    run.RawEnd = n - 1;
    // ASSERT_TRUE in a void helper only returns from the helper. The calling test goes on, marked
    // failed.
    ASSERT_TRUE(PreserveRawData(ctx, run.RawEnd));
    ASSERT_TRUE(AllocateRunArray(ctx, s.NumRuns));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, so comparing it with expected content
    // fails rather than crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Latitude in ddmm.mmmm, `metres` north of 51 deg 30 min.
QByteArray latitudeNorthOf5130(double metres)
{
    // Metres over the radius give radians, then degrees, then minutes. For example, 19000 m gives
    // about 10.239 minutes, written as "5140.2390". This holds while the added minutes stay under
    // 60.
    const double minutes = metres / 6379137 / (2 * 3.141592654 / 360) * 60;
    return QByteArray::number(5130 + minutes, 'f', 4);
}

// A run whose third GPS block gives its first fix at the given latitude.
Records runWithFixAt(const QByteArray &lat)
{
    Records recs = plainRecords(600);
    // All three blocks carry the same sentence, at longitude 001 deg 00.0000 min east.
    for (size_t f : {100, 200, 300})
        putGpsBlock(recs, f, gpsSentence(lat, "N", "00100.0000", "E"));
    return recs;
}

int32_t firstFixRow(const AppContext &ctx, int32_t r)
{
    // SpeedKph holds -1 on rows without a fix, so the first other value marks the first fix. The
    // helper returns -1 when there is none.
    for (int32_t row = ctx.store.run(r).RunStart; row <= ctx.store.run(r).RunEnd; ++row)
        if (value(ctx, ch::SpeedKph, row) != -1.0f)
            return row;
    return -1;
}

} // namespace

TEST(ProcessDerivedVariables, StepsRunInTheirFixedOrderPerBuild)
{
    // Each build's expected list is this full list less its missing steps, in the same order.
    const QStringList head{"Begin Processing.....", "Default Vehicle Options Used", "Reset data vectors",
                           "Device specific code", "Calc derived variables", "Process the accelerometer data",
                           "Filter variables (min/max/ROC)", "Process GPS speeds", "Map Track From GPS Data",
                           "Offset GPS information to correct origin", "Calculate Wheel Speeds",
                           "Calculate distances", "Calculate power and torque", "Calculate gear ratios",
                           "Calculate headings", "Calculate user channels", "Linear filter variables (time)",
                           "Auto place lap marker", "Clear the no data vector", "Check internal data"};
    const struct { Family family; QStringList missing; } cases[] = {
        {Family::TK40, {}},
        {Family::TK7, {}},
        {Family::KW60, {"Process GPS speeds"}},
        {Family::KM60, {"Default Vehicle Options Used"}}, // its car file names a vehicle in the meter
    };
    for (const auto &c : cases) {
        TestContext t(c.family);
        // AutoPlaceLaps is set so the lap marker step belongs in every expected list.
        SetConfig(t.ctx(), t.ctx().paths.AnalysisCfgPath, "AutoPlaceLaps", 1);
        activate(t.ctx(), {"Position X [m]"});
        QStringList track;
        // One call, for run 1, is expected.
        t.ctx().hooks.TrackMapGps = [&](AppContext &, int32_t r) { track << QString::number(r); };
        appendBlank(t.ctx(), 200);
        ConvertRawToRunData(t.ctx(), 1);
        QStringList expected = head;
        for (const QString &m : c.missing)
            expected.removeAll(m);
        EXPECT_EQ(stepLines(t), expected) << familyPrefix(c.family).toStdString();
        EXPECT_EQ(track, QStringList{"1"});
        EXPECT_FALSE(t.services().progress.events.isEmpty());
        // Processing ends by hiding the progress display.
        EXPECT_EQ(t.services().progress.events.last(), "hide");
    }
}

TEST(ProcessDerivedVariables, UnsetAmbientConditionsGetDefaultsForGood)
{
    // A zero temperature or pressure counts as unset and becomes 30 or 101. Any other value,
    // negative included, is kept.
    const struct { float temperature, pressure, wantT, wantP; } cases[] = {
        {0, 0, 30, 101}, {15.5f, 99.5f, 15.5f, 99.5f}, {0, 95, 30, 95}, {-4, 0, -4, 101}};
    for (const auto &c : cases) {
        TestContext t;
        ClearCurrentRun(t.ctx(), true);
        appendRun(t.ctx(), plainRecords(50));
        RunRecord &run = t.ctx().store.run(1);
        run.AmbientTemperature = c.temperature;
        run.AmbientPressure = c.pressure;
        ConvertRawToRunData(t.ctx(), 1);
        EXPECT_EQ(run.AmbientTemperature, c.wantT);
        EXPECT_EQ(run.AmbientPressure, c.wantP);
    }
}

TEST(ProcessDerivedVariables, RunsWithin20kmAreShiftedOntoTheOriginBeforeThem)
{
    // The second run's fix lies `apart` metres north of the first. Within 20 km it keeps the first
    // origin and beyond that it gets its own. Without the Position channel the origin moves even
    // at 19 km.
    const struct { double apart; bool positions; bool shared; } cases[] = {
        {19000, true, true}, {21000, true, false}, {19000, false, false}};
    for (const auto &c : cases) {
        TestContext t;
        if (c.positions)
            activate(t.ctx(), {"Position X [m]"});
        else
            ClearCurrentRun(t.ctx(), true);
        appendRun(t.ctx(), runWithFixAt("5130.0000"));
        appendRun(t.ctx(), runWithFixAt(latitudeNorthOf5130(c.apart)));
        ConvertRawToRunData(t.ctx(), 1);
        const GpsOriginPoint first = t.ctx().store.GpsOrigin;
        // The origin holds the sentence's raw ddmm numbers: longitude 00100.0000 reads as 100,
        // latitude 5130.0000 as 5130.
        ASSERT_EQ(first, (GpsOriginPoint{100, 5130}));
        ConvertRawToRunData(t.ctx(), 2);
        const RunStore &s = t.ctx().store;
        EXPECT_EQ(s.GpsOrigin == first, c.shared) << c.apart << " " << c.positions;
        if (c.positions) {
            const int32_t fix = firstFixRow(t.ctx(), 2);
            ASSERT_GT(fix, 0);
            // On a shared origin the fix sits `apart` metres north, within 10 m. On its own origin
            // it sits at 0.
            EXPECT_NEAR(value(t.ctx(), ch::PositionY, fix), c.shared ? c.apart : 0.0, 10) << c.apart;
            EXPECT_NEAR(value(t.ctx(), ch::PositionX, fix), 0.0, 0.01);
        }
    }
}

TEST(ProcessDerivedVariables, AutomaticLapMarkerOnRunOneWithHalfTheClampedLength)
{
    // The half length is the marker length clamped to 2..200, then halved: 0 gives 1, 500 gives
    // 100, 2.5 gives 1.25. A half of -1 means no marker was placed.
    const struct { float length; int32_t existing; int32_t run; float half; } cases[] = {
        {0, -1, 1, 1}, {500, -1, 1, 100}, {50, -1, 1, 25}, {2.5f, -1, 1, 1.25f},
        {50, 3, 1, -1}, // a lap marker exists
        {50, -1, 2, -1}, // only run 1
    };
    for (const auto &c : cases) {
        TestContext t;
        AppContext &ctx = t.ctx();
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, "AutoPlaceLaps", 1);
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, "MarkerLengthTxt", c.length);
        activate(ctx, {"Position X [m]"});
        ctx.hooks.CheckForLapMarker = [&](AppContext &) { return c.existing; };
        float half = -1;
        int32_t onRun = 0;
        // The comma operator records both the run and the half length.
        ctx.hooks.AutoAddLapMarker = [&](AppContext &, int32_t r, float h) { onRun = r, half = h; };
        for (int r = 1; r <= c.run; ++r)
            appendRun(ctx, plainRecords(50));
        ConvertRawToRunData(ctx, c.run);
        EXPECT_EQ(half, c.half) << c.length << " " << c.existing << " " << c.run;
        EXPECT_EQ(onRun, c.half < 0 ? 0 : 1);
    }
}

TEST(ProcessDerivedVariables, BeaconMappingFeedsGpsSpeedAsWheelSpeedOnlyInModeOne)
{
    const struct { float mode; bool gpsSpeed; bool mapped; } cases[] = {
        {1, true, true}, // channel 8 stands in for channel 10
        {2, false, true},
        {3, false, false},
    };
    // A steady 0.25 g forwards, so that the GPS speed step gives a speed.
    Records accelerating = plainRecords(50);
    for (Record &r : accelerating)
        r[3] = 0x40;
    for (const auto &c : cases) {
        TestContext t;
        AppContext &ctx = t.ctx();
        ClearCurrentRun(ctx, true); // the channel table's option limits set mode 0
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, "MappingMode", c.mode);
        QStringList calls;
        float wheel = 99;
        // Only run 1 generates a reference lap, and the hook gives it a nonzero point count.
        ctx.hooks.GenerateWSBReferenceLap = [&](AppContext &x, int32_t r) {
            calls << "reference " + QString::number(r);
            x.store.ReferenceLap.PointCount = 11;
        };
        ctx.hooks.OverlayWSBTrackMap = [&](AppContext &x, int32_t r) {
            calls << "overlay " + QString::number(r);
            // Wheel speed is sampled during the overlay, while mode 1 has the GPS speed in its
            // place.
            wheel = value(x, ch::WheelSpeedKph, x.store.run(r).RunStart + 5);
        };
        ctx.hooks.AddBeaconTrackMarkers = [&](AppContext &) { calls << "beacons"; };
        appendRun(ctx, accelerating);
        appendRun(ctx, accelerating);
        ConvertRawToRunData(ctx, 1);
        ConvertRawToRunData(ctx, 2);
        const float gps = value(ctx, ch::SpeedKph, ctx.store.run(2).RunStart + 5);
        ASSERT_GT(gps, 0) << c.mode;
        const QStringList expected = c.mapped ? QStringList{"reference 1", "overlay 1", "beacons", "overlay 2"}
                                              : QStringList{};
        EXPECT_EQ(calls, expected) << c.mode;
        if (c.mapped) {
            EXPECT_EQ(wheel, c.gpsSpeed ? gps : 0.0f) << c.mode;
        }
        // After mapping, the wheel speed channel holds 0 again in every mode.
        EXPECT_EQ(value(ctx, ch::WheelSpeedKph, ctx.store.run(2).RunStart + 5), 0.0f) << "wheel speed put back";
    }
}

TEST(ConvertRawToRunData, RunsCarFileIsReadInPlaceOfTheBuildsAndNeverWritten)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activate(ctx, {"Position X [m]"});
    // The two option sets differ only in rolling circumference: 1 in the build's file, 3 in the
    // run's.
    const QByteArray buildOptions = "\"DrivenRollingCircVal\",\"1\"\r\n\"CarMass\",\"900\"\r\n";
    const QByteArray runOptions = "\"DrivenRollingCircVal\",\"3\"\r\n\"CarMass\",\"900\"\r\n";
    writeFile(ctx.paths.CarCfgPath, buildOptions);
    const QString carFile = t.write("cars/fast.car", runOptions);
    // While a run is processed a writer of vehicle options still writes the build's file.
    float readDuring = 0;
    // The hook reads the build's path but sees the run's file while run 1 is processed. Its Mass
    // write still lands in the build's file.
    ctx.hooks.TrackMapGps = [&](AppContext &x, int32_t r) {
        readDuring = GetConfig(x, x.paths.CarCfgPath, "DrivenRollingCircVal");
        SetConfig(x, x.paths.CarCfgPath, "Mass", 800);
    };

    Records recs(30, Record{0, 0, 0, 0, 0, 0x80, 0, 0x01}); // a wheel pulse every sample
    appendRun(ctx, recs);
    appendRun(ctx, recs);
    ctx.store.run(1).CarFile = carFile;
    ConvertRawToRunData(ctx, 1);
    EXPECT_EQ(readDuring, 3);
    ConvertRawToRunData(ctx, 2);
    EXPECT_EQ(readDuring, 1);

    // With one wheel pulse per sample, wheel speed is the sample rate times the circumference,
    // times 3.6 for km/h.
    const double hz = 1 / (46048 * tk40::kTick);
    EXPECT_FLOAT_EQ(value(ctx, ch::WheelSpeedKph, ctx.store.run(1).RunStart + 1), float(hz * 3 * 3.6));
    EXPECT_FLOAT_EQ(value(ctx, ch::WheelSpeedKph, ctx.store.run(2).RunStart + 1), float(hz * 1 * 3.6));
    // The run's file is unchanged, the build's file gains only the Mass line, and no override
    // remains.
    EXPECT_EQ(readFile(carFile), runOptions);
    EXPECT_EQ(readFile(ctx.paths.CarCfgPath), buildOptions + "\"Mass\",\"800\"\r\n");
    EXPECT_TRUE(ctx.CarCfgOverride.isEmpty());
    EXPECT_EQ(ctx.store.run(1).CarFile, carFile);
    EXPECT_TRUE(t.prompts().shown.isEmpty());
}

TEST(ConvertRawToRunData, UnreadableCarFileIsForgottenAfterOneNotice)
{
    TestContext t;
    ClearCurrentRun(t.ctx(), true);
    writeFile(t.ctx().paths.CarCfgPath, "\"CarMass\",\"900\"\r\n"); // no other notice
    appendRun(t.ctx(), plainRecords(50));
    t.ctx().store.run(1).CarFile = t.root() + "/gone.car";
    // Processing twice shows the notice comes once, because the first pass clears the run's
    // CarFile.
    ConvertRawToRunData(t.ctx(), 1);
    ConvertRawToRunData(t.ctx(), 1);
    EXPECT_EQ(t.prompts().texts(),
              QStringList{"The desired car option file cannot be accessed, the default options will be used instead"});
    EXPECT_TRUE(t.ctx().store.run(1).CarFile.isEmpty());
    // Falling back to defaults creates no file at the missing path.
    EXPECT_FALSE(QFile::exists(t.root() + "/gone.car"));
    EXPECT_TRUE(stepLines(t).contains("Default Vehicle Options Used"));
}

TEST(ConvertRawToRunData, RunWithoutRowsIsNeitherDecodedNorProcessed)
{
    TestContext t;
    ClearCurrentRun(t.ctx(), true);
    appendRun(t.ctx(), Records{});
    const RunRecord &run = t.ctx().store.run(1);
    ASSERT_EQ(run.Length, 0);
    ConvertRawToRunData(t.ctx(), 1);
    EXPECT_FALSE(stepLines(t).contains("Device specific code"));
    EXPECT_FALSE(stepLines(t).contains("Calc derived variables"));
    // Ambient conditions stay 0 because processing never reached the defaulting step.
    EXPECT_EQ(run.AmbientTemperature, 0);
    EXPECT_EQ(t.ctx().store.RunData.at(0, t.ctx().vars.column(ch::SpeedKph)), 0.0f) << "row 0 untouched";
}

TEST(ConvertRawToRunData, WithoutAHardwareFlagSaysSoAndStillRunsThePipeline)
{
    TestContext t;
    ClearCurrentRun(t.ctx(), true);
    writeFile(t.ctx().paths.CarCfgPath, "\"CarMass\",\"900\"\r\n");
    appendRun(t.ctx(), plainRecords(50));
    // Family::None is set after the run is appended, so only processing sees no hardware flag.
    t.ctx().flags.setFamily(Family::None);
    ConvertRawToRunData(t.ctx(), 1);
    EXPECT_EQ(t.prompts().texts(), QStringList{"Hardware not specified!"});
    EXPECT_TRUE(stepLines(t).contains("Clear the no data vector"));
    // A pressure of 101 shows the ambient defaults still ran.
    EXPECT_EQ(t.ctx().store.run(1).AmbientPressure, 101);
}
