#include "track/CalculateTimeSlip.h"

#include "TableRuns.h"
#include "support/TestContext.h"
#include "track/TrackHooks.h"

#include <gtest/gtest.h>
#include <vector>
#include <ostream>

using namespace track;

namespace {

// A stretch driven at one speed: its seconds and kilometres (0 km: standing).
struct Stretch {
    double seconds;
    double km;
};

// Runs written row by row from stretches at 100 rows a second, the lap
// marker "#L" crossed where each lap begins and where the last one ends.
struct SlipRuns {
    TestContext t;
    AppContext &ctx = t.ctx();
    std::vector<std::vector<int32_t>> lapRows; // per run, rows from the run's start

    explicit SlipRuns(const std::vector<int> &channels = {ch::TimeSlip, ch::TimeSlipRate})
    {
        SetAvailableVars(ctx);
        for (int c : channels)
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
        activateTrackChannels(ctx);
    }

    // A run of a lead-in, the laps (each one or more stretches) and a
    // lead-out, the leads at 120 km/h.
    int32_t addRun(const std::vector<std::vector<Stretch>> &laps)
    {
        std::vector<Stretch> all{{2, 2.0 / 30}};
        std::vector<int32_t> crossings;
        int32_t rows = 200;
        for (const auto &lap : laps) {
            crossings.push_back(rows);
            for (const Stretch &s : lap) {
                all.push_back(s);
                rows += int32_t(s.seconds * 100 + 0.5);
            }
        }
        crossings.push_back(rows);
        all.push_back({2, 2.0 / 30});
        rows += 200;

        const int32_t r = ::addRun(ctx, rows + 1);
        const int32_t b = ctx.store.run(r).RunStart;
        float *T = col(ctx, ch::Time), *V = col(ctx, ch::SpeedKph), *D = col(ctx, ch::DistanceKm);
        int32_t j = 0;
        double km = 0;
        T[b] = 0;
        V[b] = 120;
        for (const Stretch &s : all) {
            const int32_t n = int32_t(s.seconds * 100 + 0.5);
            for (int32_t k = 0; k < n; ++k) {
                ++j;
                km += s.km / n;
                T[b + j] = float(j / 100.0);
                V[b + j] = float(s.km / s.seconds * 3600);
                D[b + j] = float(km);
            }
        }
        lapRows.push_back(crossings);
        setCrossings(ctx, 1, QStringLiteral("#L"), lapRows);
        return r;
    }

    void sector(int e, const QString &from, const QString &to)
    {
        ctx.store.MeasurementDefs[size_t(e)] = {QStringLiteral("Sector"), QStringLiteral("Time [s]"), from, to};
    }
    float at(int channel, int32_t r, int32_t row) { return col(ctx, channel)[ctx.store.run(r).RunStart + row]; }
    // The slip one row before the run's k-th lap-marker crossing (from 0).
    float slipBefore(int32_t r, size_t k) { return at(ch::TimeSlip, r, lapRows[size_t(r - 1)][k] - 1); }
};

std::vector<Stretch> lapOf(double seconds, double km = 1.0) { return {{seconds, km}}; }

} // namespace

// Each run's laps, the slip expected one row before the end of each lap,
// and the rate expected over each lap (NAN: not checked).
struct SlipCase {
    const char *name;
    std::vector<std::vector<std::vector<Stretch>>> runs;
    std::vector<std::vector<float>> slipAtLapEnd; // per run, per lap
};

void PrintTo(const SlipCase &c, std::ostream *os) { *os << c.name; }

class TimeSlipCases : public ::testing::TestWithParam<SlipCase> {};

// A sector from the lap marker to itself compares whole laps with the
// fastest: the fastest keeps rate 0, a slower one loses its extra time by
// its end, a lap 5 % longer is scaled to the fastest's length, a lap 12 %
// longer is left out, a standing vehicle loses exactly the time it stands,
// and the fastest lap may lie in either run.
TEST_P(TimeSlipCases, LapsAgainstTheFastest)
{
    const SlipCase &c = GetParam();
    SlipRuns s;
    for (const auto &laps : c.runs)
        s.addRun(laps);
    s.sector(90, "#L", "#L");
    RecalcTimeSlip(s.ctx);

    for (int32_t r = 1; r <= s.ctx.store.NumRuns; ++r) {
        const auto &expected = c.slipAtLapEnd[size_t(r - 1)];
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("run " + std::to_string(r) + ", lap " + std::to_string(k + 1));
            EXPECT_NEAR(s.slipBefore(r, k + 1), expected[k], 0.02);
            EXPECT_EQ(s.at(ch::TimeSlip, r, s.lapRows[size_t(r - 1)][k + 1]), 0.0f) << "back to 0 on the line";
            if (expected[k] == 0) { // the reference, or a lap left out
                for (int32_t row = s.lapRows[size_t(r - 1)][k] + 1; row < s.lapRows[size_t(r - 1)][k + 1]; ++row)
                    ASSERT_EQ(s.at(ch::TimeSlipRate, r, row), 0.0f) << row;
            }
        }
        // Nothing before the first crossing, nothing after the last.
        EXPECT_EQ(s.at(ch::TimeSlip, r, 150), 0.0f);
        EXPECT_EQ(s.at(ch::TimeSlip, r, s.ctx.store.run(r).Length - 1), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RecalcTimeSlip, TimeSlipCases,
    ::testing::Values(SlipCase{"OneSecondSlower", {{lapOf(30), lapOf(31)}}, {{0, -1.0f}}},
                      SlipCase{"FasterLapComesSecond", {{lapOf(31), lapOf(30), lapOf(30.5)}}, {{-1.0f, 0, -0.5f}}},
                      SlipCase{"PassTwelvePerCentLongerLeftOut", {{lapOf(30), lapOf(31, 1.12)}}, {{0, 0}}},
                      SlipCase{"StandingTwoSeconds",
                               {{lapOf(30), {{10, 1.0 / 3}, {2, 0}, {20, 2.0 / 3}}}},
                               {{0, -2.0f}}},
                      // 32,400 rows: the distance search's first stride, 4096
                      // rows, would meet the run's end from the fastest lap.
                      SlipCase{"FastestLapNearTheRunsEnd",
                               {{lapOf(31), lapOf(31), lapOf(31), lapOf(31), lapOf(31), lapOf(31), lapOf(31),
                                 lapOf(31), lapOf(31), lapOf(30)}},
                               {{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 0}}},
                      // A pass 5 % longer, at the reference's speed over its
                      // first half and slower over its second: each sample is
                      // compared with the reference at the same share of the
                      // sector, so the change of speed meets the change of speed.
                      SlipCase{"LongerPassAgainstAReferenceOfChangingSpeed",
                               {{{{10, 0.5}, {20, 0.5}}, {{10.5, 0.525}, {22, 0.525}}}},
                               {{0, -1.0f}}},
                      SlipCase{"ReferenceFromTheSecondRun",
                               {{lapOf(31), lapOf(32)}, {lapOf(30), lapOf(31.5)}},
                               {{-1.0f, -2.0f}, {0, -1.5f}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecalcTimeSlip, StandingLosesExactlyTheElapsedTime)
{
    SlipRuns s;
    s.addRun({lapOf(30), {{10, 1.0 / 3}, {2, 0}, {20, 2.0 / 3}}});
    s.sector(90, "#L", "#L");
    RecalcTimeSlip(s.ctx);
    // Rows 3200 + 1000 onwards: the car stands for 200 rows.
    const int32_t standing = s.lapRows[0][1] + 1000 + 1;
    for (int32_t row = standing; row < standing + 200; ++row)
        ASSERT_NEAR(s.at(ch::TimeSlipRate, 1, row), -100.0f, 0.1f) << row;
    EXPECT_NEAR(s.at(ch::TimeSlip, 1, standing + 199) - s.at(ch::TimeSlip, 1, standing - 1), -2.0f, 0.001f);
}

// Two laps of equal time, the first the quicker over its first half: the
// first of equal fastest passes is the reference. Half way along, the second
// lap is 5 s down on it (were the second the reference, the first would be
// 5 s up there).
TEST(RecalcTimeSlip, FirstOfEqualFastestPassesIsTheReference)
{
    SlipRuns s;
    s.addRun({{{10, 0.5}, {20, 0.5}}, {{15, 0.5}, {15, 0.5}}});
    s.sector(90, "#L", "#L");
    RecalcTimeSlip(s.ctx);
    const std::vector<int32_t> &laps = s.lapRows[0];
    EXPECT_EQ(s.at(ch::TimeSlip, 1, laps[0] + 1000), 0.0f) << "the first lap at 0.5 km";
    EXPECT_NEAR(s.at(ch::TimeSlip, 1, laps[1] + 1500), -5.0f, 0.02) << "the second lap at 0.5 km";
}

// The last row of a pass has its rate too; no later pass writes it when the
// pass is the run's last lap.
TEST(RecalcTimeSlip, RateOnTheClosingRowOfTheLastLap)
{
    SlipRuns s;
    s.addRun({lapOf(30), lapOf(31)});
    s.sector(90, "#L", "#L");
    RecalcTimeSlip(s.ctx);
    EXPECT_NEAR(s.at(ch::TimeSlipRate, 1, s.lapRows[0][2]), -100.0f / 31, 0.05) << "1 s lost over 3100 rows";
}

// Without sectors, or with sectors that name no marker, both channels are
// rewritten as 0 on every row, whatever they held.
TEST(RecalcTimeSlip, WithoutUsableSectorsBothChannelsAreZero)
{
    SlipRuns s;
    s.addRun({lapOf(30), lapOf(31)});
    const auto fill = [&] {
        for (int c : {ch::TimeSlip, ch::TimeSlipRate})
            std::fill_n(col(s.ctx, c), s.ctx.store.RunData.lastRow() + 1, 5.0f);
    };
    const auto allZero = [&](int c) {
        const RunRecord &run = s.ctx.store.run(1);
        for (int32_t row = run.RunStart; row <= run.RunEnd; ++row)
            if (col(s.ctx, c)[row] != 0)
                return false;
        return true;
    };
    for (const MeasurementDef &d : {MeasurementDef{}, MeasurementDef{"Gone", "Time [s]", "Gone", "#L"},
                                    MeasurementDef{"Half", "Time [s]", "#L", ""}}) {
        SCOPED_TRACE(d.Kind.toStdString());
        s.ctx.store.MeasurementDefs[95] = d;
        fill();
        RecalcTimeSlip(s.ctx);
        EXPECT_TRUE(allZero(ch::TimeSlip));
        EXPECT_TRUE(allZero(ch::TimeSlipRate));
    }
}

// With one of the two channels off its column is the shared no-data
// column, which the computation runs through; with both off nothing is
// computed and the no-data column keeps what it holds.
TEST(RecalcTimeSlip, ChannelsSwitchedOff)
{
    struct Case {
        std::vector<int> on;
        bool slipShown, rateShown;
    };
    for (const Case &c : {Case{{ch::TimeSlip}, true, false}, Case{{ch::TimeSlipRate}, false, true}, Case{{}, false, false}}) {
        SlipRuns s(c.on);
        s.addRun({lapOf(30), lapOf(31)});
        s.sector(90, "#L", "#L");
        float *noData = s.ctx.store.RunData.column(s.ctx.vars.noDataColumn());
        std::fill_n(noData, s.ctx.store.RunData.lastRow() + 1, 7.0f);
        RecalcTimeSlip(s.ctx);
        const int32_t lastOfLap2 = s.lapRows[0][2] - 1;
        EXPECT_EQ(s.ctx.vars.active(ch::TimeSlip), c.slipShown);
        if (c.slipShown) {
            EXPECT_NEAR(s.slipBefore(1, 2), -1.0f, 0.02);
            // The reference lap: the old contents of the shared column feed nothing.
            EXPECT_EQ(s.slipBefore(1, 1), 0.0f);
        }
        if (c.rateShown) {
            EXPECT_NEAR(s.at(ch::TimeSlipRate, 1, lastOfLap2), -100.0f / 31, 0.05) << "1 s lost over 3100 rows";
        }
        if (c.on.empty()) {
            EXPECT_EQ(noData[s.ctx.store.run(1).RunStart + lastOfLap2], 7.0f) << "the no-data column is left alone";
        }
    }
}

// Crossing lists are read within their own Count and their run's rows: a
// list claiming more crossings than it holds, a crossing past the last row
// of the matrix, and lists for runs that are not loaded are passed over.
TEST(RecalcTimeSlip, DamagedCrossingListsAreReadWithinTheirRuns)
{
    SlipRuns s;
    s.addRun({lapOf(30), lapOf(31)});
    s.addRun({lapOf(30), lapOf(31)});
    s.sector(90, "#L", "#L");
    TrackMarker &m = s.ctx.store.TrackMarkers[1];
    m.Crossings.items[1].Count = 50; // holds 3
    m.Crossings.items[2].Samples.items[3] = s.ctx.store.RunData.lastRow() + 100000;
    m.Crossings.items.resize(6); // lists for runs 3 to 5
    m.Crossings.items[3] = m.Crossings.items[1];
    RecalcTimeSlip(s.ctx);
    EXPECT_NEAR(s.slipBefore(1, 2), -1.0f, 0.02);
    EXPECT_NEAR(s.slipBefore(2, 1), 0.0f, 0.02) << "run 2's first lap is one of two equal fastest";
    EXPECT_EQ(s.at(ch::TimeSlip, 2, s.lapRows[1][2] - 1), s.at(ch::TimeSlip, 2, s.lapRows[1][1] + 10))
        << "run 2's second lap ends nowhere: no pass";
}

// The refresh hook recomputes the slip through the track hooks, writing the
// debug log's lines as it goes.
TEST(RecalcTimeSlip, RunsInTheRefreshAndLogsItsSteps)
{
    SlipRuns s;
    s.t.setDebug(true);
    installTrackHooks(s.ctx);
    ASSERT_TRUE(s.ctx.hooks.RecalcTimeSlip);
    s.addRun({lapOf(30), lapOf(31)});
    s.sector(90, "#L", "#L");
    s.ctx.hooks.RecalcTimeSlip(s.ctx);
    EXPECT_NEAR(s.slipBefore(1, 2), -1.0f, 0.02);
    const QString log = QString::fromLatin1(s.t.debugLog());
    qsizetype at = 0;
    for (const char *line : {"Recalculate the rate of time slip", "calculate the rate of time slip for sector index 90",
                             "calculate the rate of time slip for sector index 100",
                             "add up the rate of time slip to get the total time slip", "time slip completed"}) {
        at = log.indexOf(QLatin1String(line), at);
        EXPECT_GE(at, 0) << line;
    }
}
