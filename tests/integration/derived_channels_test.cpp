// The derived channels of each device family against what the simulated car
// did: a run of tools/synthrun is loaded and processed as File > Load Run
// Data does in a car build with every channel on, and the processed
// channels are compared with the car's own state (BASE.state.csv) within the
// tolerances that docs/synthrun.md states.
//
// A check needs the steps before it: a family's decoder, the GPS speed step
// that fills the rows between fixes, the track map that gives a position to
// every row, the wheel speed. Each of those is required first: a step that
// fills nothing fails the test, naming the step, rather than letting the
// checks after it pass over empty columns.
#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "processing/ProcessDriver.h"
#include "track/TrackHooks.h"
#include "runfiles/LoadDataOps.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QFile>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr float kNoValue = NAN;

// The car's state, one value per row of the run (NaN where it claims nothing).
struct CarStateTable {
    std::map<QString, std::vector<float>> columns;

    const std::vector<float> &operator[](const char *name) const { return columns.at(QString::fromLatin1(name)); }
};

CarStateTable readState(const QString &path)
{
    CarStateTable t;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    const QList<QByteArray> names = lines.value(0).split(',');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        if (cells.size() != names.size())
            continue;
        const size_t row = size_t(cells[0].toLong());
        for (qsizetype c = 1; c < names.size(); ++c) {
            std::vector<float> &column = t.columns[QString::fromLatin1(names[c])];
            column.resize(std::max(column.size(), row + 1), kNoValue);
            column[row] = cells[c].isEmpty() ? kNoValue : cells[c].toFloat();
        }
    }
    return t;
}

// One family's run of the shared scenario, loaded and processed.
class ProcessedRun {
public:
    explicit ProcessedRun(Family family) : family(family), t(family, Vehicle::Car)
    {
        synth::SynthRequest request;
        request.scenario.seed = 3;
        request.scenario.timedLaps = 2;
        request.scenario.gpsHz = 10;
        request.families = {family};
        request.outDir = dir.path();
        const synth::SynthResult written = synth::writeRuns(request);
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        base = dir.file(synth::familyKey(family) + "_seed3");
        state = readState(base + ".state.csv");

        AppContext &c = ctx();
        SetAvailableVars(c);
        for (int k = 1; k < ch::Count; ++k)
            if (c.vars.entry(k).Available)
                SetConfig(c, c.paths.AnalysisCfgPath, c.vars.entry(k).Name, -1);
        // The vehicle options the run was made with, as its car file holds
        // them (Car > Load Car Options copies the file whole).
        QFile::remove(c.paths.CarCfgPath);
        EXPECT_TRUE(QFile::copy(base + ".car", c.paths.CarCfgPath));
        installRunFileHooks(c);
        installProcessingHooks(c);
        installTrackHooks(c);
        ClearCurrentRun(c, true); // the build's option limits, as at start-up
        t.prompts().defaultAnswer = Answer::Yes;
        LoadDataFromFile(c, base + ".run");
        EXPECT_EQ(c.store.NumRuns, 1) << t.prompts().texts().join('\n').toStdString();
        EXPECT_TRUE(t.prompts().texts().isEmpty()) << "no notice: " << t.prompts().texts().join('\n').toStdString();
    }

    AppContext &ctx() { return t.ctx(); }
    const RunRecord &run() { return ctx().store.run(1); }
    int32_t rows() { return std::min<int32_t>(run().Length, int32_t(state["Time [s]"].size())); }
    bool has(int channel) { return ctx().vars.active(channel); }
    // Channel value at row k of the run.
    float at(int channel, int32_t k) { return ctx().store.RunData.at(run().RunStart + k, ctx().vars.column(channel)); }

    // What the checks need from the steps before them.
    bool decoded() { return run().Length > 1 && at(ch::Time, run().Length - 1) > 0; }
    bool speedEveryRow()
    {
        for (int32_t k = 0; k < run().Length; ++k)
            if (at(ch::SpeedKph, k) == -1.0f)
                return false;
        return decoded();
    }
    bool positionEveryRow()
    {
        // Between fixes a track map moves the car on at every row.
        int32_t moving = 0, moved = 0;
        for (int32_t k = 1; k < rows(); ++k) {
            if (!(state["Speed [kph]"][size_t(k)] > 20))
                continue;
            ++moving;
            moved += at(ch::PositionX, k) != at(ch::PositionX, k - 1) || at(ch::PositionY, k) != at(ch::PositionY, k - 1);
        }
        return moving > 0 && moved > moving * 9 / 10;
    }

    Family family;
    TempDir dir;
    TestContext t;
    QString base;
    CarStateTable state;
};

// Mean of v over the 25 rows from k (a quarter of a second), which leaves the
// sensors' noise out of the comparison.
double quarterSecond(const std::function<double(int32_t)> &v, int32_t k)
{
    double sum = 0;
    for (int32_t i = k; i < k + 25; ++i)
        sum += v(i);
    return sum / 25;
}

struct Worst {
    double error = 0;
    int32_t row = -1;
    int32_t checked = 0;
    void see(double e, int32_t k)
    {
        ++checked;
        if (e > error)
            error = e, row = k;
    }
};

// The processed accelerations are the car's, less the mounting angles, with
// the body-motion factors of a car (the KM60's meter vehicle has none) and
// a small bias the GPS comparison leaves.
void checkAccelerations(ProcessedRun &p)
{
    const bool km60 = p.family == Family::KM60;
    const double latFactor = km60 ? 1 : 0.95, longFactor = km60 ? 1 : 0.975, coupling = km60 ? 0 : -0.1;
    Worst lat, lon;
    for (int32_t k = 0; k + 25 < p.rows(); k += 25) {
        const double wantLat = quarterSecond([&](int32_t i) { return latFactor * p.state["Accel Lateral [g]"][size_t(i)]; }, k);
        const double gotLat = quarterSecond([&](int32_t i) { return p.at(ch::AccelLat, i); }, k);
        lat.see(std::fabs(gotLat - wantLat), k);
        const double wantLong = quarterSecond(
            [&](int32_t i) {
                return (longFactor + coupling * std::fabs(p.at(ch::AccelLat, i))) * p.state["Accel Longitudinal [g]"][size_t(i)];
            },
            k);
        const double gotLong = quarterSecond([&](int32_t i) { return p.at(ch::AccelLong, i); }, k);
        lon.see(std::fabs(gotLong - wantLong), k);
    }
    EXPECT_LE(lat.error, 0.01) << "lateral, worst at row " << lat.row;
    EXPECT_LE(lon.error, 0.02) << "longitudinal, worst at row " << lon.row;
    EXPECT_GT(lat.checked, 100);
}

void checkSpeed(ProcessedRun &p)
{
    Worst w;
    for (int32_t k = 0; k < p.rows(); ++k) {
        const double want = p.state["Speed [kph]"][size_t(k)];
        w.see(std::fabs(p.at(ch::SpeedKph, k) - want) / (1 + 0.01 * want), k);
    }
    EXPECT_LE(w.error, 1.0) << "speed beyond 1 km/h + 1 %, worst at row " << w.row;
}

void checkDistance(ProcessedRun &p, const char *source)
{
    Worst w;
    for (int32_t k = 0; k < p.rows(); ++k) {
        const double want = p.state["Distance [m]"][size_t(k)];
        w.see(std::fabs(p.at(ch::DistanceKm, k) * 1000 - want) / (2 + 0.005 * want), k);
    }
    EXPECT_LE(w.error, 1.0) << "distance from " << source << " beyond 2 m + 0.5 %, worst at row " << w.row;
}

// Away from gear changes (the gear held for 0.3 s either side) and above
// 20 km/h, the gear is the car's.
void checkGear(ProcessedRun &p)
{
    const std::vector<float> &gear = p.state["Gear [-]"];
    int32_t checked = 0, wrong = 0, firstWrong = -1;
    for (int32_t k = 30; k + 30 < p.rows(); ++k) {
        if (!(p.state["Speed [kph]"][size_t(k)] > 20) || gear[size_t(k - 30)] != gear[size_t(k)] ||
            gear[size_t(k + 30)] != gear[size_t(k)])
            continue;
        ++checked;
        if (p.at(ch::Gear, k) != gear[size_t(k)] && wrong++ == 0)
            firstWrong = k;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_LE(wrong, checked / 200) << "gear, first wrong at row " << firstWrong;
}

// Heading and corner radius where the car has held one radius (a straight
// or one corner) and more than 20 km/h for 1.5 s either side: the heading
// is smoothed over about three seconds, which rounds it off where corners
// begin and end, and a car standing still points nowhere.
void checkHeading(ProcessedRun &p)
{
    const std::vector<float> &r = p.state["Corner Radius [m]"];
    const std::vector<float> &speed = p.state["Speed [kph]"];
    // held[k]: rows since the radius last changed or the car was slower.
    std::vector<int32_t> since(size_t(p.rows()), 0), until(size_t(p.rows()), 0);
    auto same = [&](int32_t a, int32_t b) { return r[size_t(a)] == r[size_t(b)] && speed[size_t(b)] > 20; };
    for (int32_t k = 1; k < p.rows(); ++k)
        since[size_t(k)] = same(k - 1, k) ? since[size_t(k) - 1] + 1 : 0;
    for (int32_t k = p.rows() - 2; k >= 0; --k)
        until[size_t(k)] = same(k + 1, k) ? until[size_t(k) + 1] + 1 : 0;

    Worst heading, radius;
    for (int32_t k = 0; k < p.rows(); ++k) {
        if (since[size_t(k)] < 150 || until[size_t(k)] < 150 || !(speed[size_t(k)] > 20))
            continue;
        const double d = std::fmod(p.at(ch::Heading, k) - p.state["Heading [Deg]"][size_t(k)] + 3600 * 360 + 180, 360.0) - 180;
        heading.see(std::fabs(d), k);
        if (r[size_t(k)] < 2000)
            radius.see(std::fabs(p.at(ch::CornerRadius, k) - r[size_t(k)]) / r[size_t(k)], k);
    }
    EXPECT_LE(heading.error, 4.0) << "heading, worst at row " << heading.row;
    EXPECT_LE(radius.error, 0.10) << "corner radius, worst at row " << radius.row;
    EXPECT_GT(heading.checked, 1000);
    EXPECT_GT(radius.checked, 100);
}

// The inputs of each check, then the check.
void expectCarsState(Family family)
{
    ProcessedRun p(family);
    ASSERT_TRUE(p.decoded()) << "the decoder gave the run no time";
    checkAccelerations(p);
    ASSERT_TRUE(p.speedEveryRow()) << "the GPS speed step left rows without a speed";
    checkSpeed(p);
    checkDistance(p, "the speed");
    // Where the family has a wheel speed, the gear and the distance from it
    // need it filled.
    const bool wheelSpeed = p.has(ch::WheelSpeedKph);
    if (wheelSpeed)
        ASSERT_NE(p.at(ch::WheelSpeedKph, p.rows() / 2), 0) << "the decoder gave no wheel speed";
    if (p.has(ch::Gear))
        checkGear(p);
    ASSERT_TRUE(p.positionEveryRow()) << "the track map gave the moving car no position between fixes";
    checkHeading(p);

    // Distance from the wheel speed too (an option the build's limits hide,
    // but the step has it).
    if (wheelSpeed) {
        SetConfig(p.ctx(), p.ctx().paths.AnalysisCfgPath, "DistanceMode", 0);
        ConvertRawToRunData(p.ctx(), 1);
        checkDistance(p, "the wheel speed");
    }
}

} // namespace

TEST(DerivedChannels, TK40ComesToTheCarsState) { expectCarsState(Family::TK40); }
TEST(DerivedChannels, TK7ComesToTheCarsState) { expectCarsState(Family::TK7); }
TEST(DerivedChannels, KW60ComesToTheCarsState) { expectCarsState(Family::KW60); }
TEST(DerivedChannels, KM60ComesToTheCarsState) { expectCarsState(Family::KM60); }

// Vehicle options at the limits of a single put infinity and NaN into
// channels (accelerations, then positions, heading, speed, distance, power):
// an option no channel could hold is treated as not set.
TEST(DerivedChannels, OptionsAtTheLimitsOfASingleLeaveEveryChannelFinite)
{
    const QString huge = "34" + QString(37, '0'), tiny = "0." + QString(37, '0') + "1";
    const struct {
        Family family;
        const char *key;
        QString value;
    } cases[] = {
        {Family::TK40, "DrivenRollingCircVal", huge}, {Family::TK40, "IgntionPulsesRev", tiny},
        {Family::KM60, "Car0RollFactor", huge},       {Family::KM60, "Car0TiltFactor", "-" + huge},
        {Family::KM60, "Car0RollFactor", "-" + huge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.toStdString());
        ProcessedRun p(c.family);
        AppContext &ctx = p.ctx();
        SetConfigString(ctx, ctx.paths.CarCfgPath, c.key, c.value);
        ConvertRawToRunData(ctx, 1);
        for (int k = 1; k < ch::Count; ++k) {
            if (!ctx.vars.active(k))
                continue;
            int32_t bad = 0;
            for (int32_t i = 0; i < p.run().Length; ++i)
                bad += !std::isfinite(p.at(k, i));
            EXPECT_EQ(bad, 0) << ctx.vars.entry(k).Name.toStdString();
        }
    }
}
