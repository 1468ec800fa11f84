#include "processing/PipelineSteps.h"

#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "support/TestContext.h"
#include "StreamRuns.h"
#include "Tk40Runs.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr double kC = 0.3530394; // km/h gained in a row at 1 g

struct Case {
    const char *why;
    int rows;
    std::function<float(int)> accel; // g at each row
    std::map<int, float> samples;    // GPS speeds in km/h by row
    std::vector<std::pair<int, double>> expect;
};

// The speed channels of a TK7 run of the given rows after the GPS speed step.
class GpsSpeedTest : public ::testing::Test {
protected:
    TestContext t{Family::TK7};
    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        SetAvailableVars(ctx());
        SetConfig(ctx(), ctx().paths.AnalysisCfgPath, ctx().vars.entry(ch::SpeedMph).Name, -1);
        ClearCurrentRun(ctx(), true);
        appendStream(ctx(), Bytes(3, 0)); // a run before it, without rows
    }
    int32_t run(const Case &c)
    {
        const int rows = c.rows;
        if (ctx().store.NumRuns >= 9) // the store holds 10 runs
            SetUp();
        ctx().hooks.streamLastSampleIndex = [rows](AppContext &, int32_t) { return int64_t(rows - 1); };
        appendStream(ctx(), Bytes(3, 0));
        const int32_t r = ctx().store.NumRuns;
        WipeRunData(ctx(), r);
        const int32_t start = ctx().store.run(r).RunStart;
        SampleMatrix &m = ctx().store.RunData;
        for (int k = 0; k < rows; ++k)
            m.at(start + k, ctx().vars.column(ch::AccelLong)) = c.accel(k);
        for (auto [row, v] : c.samples)
            m.at(start + row, ctx().vars.column(ch::SpeedKph)) = v;
        CalcSpeedGPS(ctx(), r);
        return start;
    }
};

} // namespace

TEST_F(GpsSpeedTest, FillsEveryRowFromSparseSamples)
{
    auto steady = [](float g) { return [g](int) { return g; }; };
    const Case cases[] = {
        {"no sample: integrated from 0", 11, steady(0.5f), {}, {{0, 0}, {10, 5 * kC}}},
        {"only a first-row sample: integrated forwards, clipped at 0", 100, steady(-1), {{0, 20}},
         {{0, 20}, {10, 20 - 10 * kC}, {99, 0}}},
        {"before the first sample: backwards with each later row's acceleration", 10, steady(1), {{0, 99}, {5, 10}},
         {{0, 10 - 5 * kC}, {5, 10}, {6, 10 + kC}}},
        {"between samples: bent to meet them", 31, steady(0), {{10, 10}, {20, 12}},
         {{0, 10}, {10, 10}, {15, 11}, {20, 12}, {30, 12}}},
        // The look-ahead sample at 30 comes after a hard push, so the
        // correction would take the first section below zero.
        {"a correction below zero is not made", 41, [](int k) { return k >= 20 && k <= 30 ? 5.0f : 0.0f; },
         {{10, 5}, {20, 5}, {30, 5}}, {{10, 5}, {15, 5}, {20, 5}}},
        {"a sample of 0 is a sample", 21, steady(0.5f), {{10, 0}}, {{0, 0}, {9, 0}, {20, 5 * kC}}},
        {"the correction is at most 10 km/h a row", 20, steady(0), {{5, 0}, {6, 100}}, {{6, 10}, {19, 10}}},
        {"a single row keeps its sample", 1, steady(3), {{0, 7}}, {{0, 7}}},
        // Samples every row: the section ending at row 20 already looks 10
        // samples ahead, to row 30 (8 ahead would see no change yet).
        {"the look-ahead is 10 samples", 61, steady(0), [] {
             std::map<int, float> m;
             for (int k = 10; k <= 60; ++k)
                 m[k] = k < 30 ? 10.0f : 20.0f;
             return m;
         }(),
         {{19, 10}, {20, 10 + 10.0 / 11}}},
        {"backwards, each row takes the acceleration of the row after it", 20,
         [](int k) { return k == 5 ? 1.0f : 0.0f; }, {{10, 10}}, {{5, 10}, {4, 10 - kC}}},
        // The acceleration of the look-ahead sample's own row counts in the
        // drift: the section is bent down by one row's gain at 1 g.
        {"the drift sums the accelerations up to the look-ahead row", 25,
         [](int k) { return k == 20 ? 1.0f : 0.0f; }, {{10, 10}, {20, 10}}, {{20, 10 - kC}, {21, 10}}},
        // Uncorrected, the speed falls below 0 and is held at 0 row by row,
        // so the push after it starts from 0.
        {"the uncorrected section is clipped as it is written", 31,
         [](int k) { return k >= 10 && k < 15 ? -1.0f : k >= 15 && k < 20 ? 1.0f : 0.0f; }, {{10, 1}, {20, 1}},
         {{12, 1 - 2 * kC}, {13, 0}, {15, 0}, {16, kC}, {20, 5 * kC}}},
        {"a single row without one has 0", 1, steady(3), {}, {{0, 0}}},
    };
    for (const Case &c : cases) {
        const int32_t start = run(c);
        for (auto [row, kph] : c.expect) {
            EXPECT_NEAR(value(ctx(), ch::SpeedKph, start + row), kph, 1e-4) << c.why << ", row " << row;
            EXPECT_NEAR(value(ctx(), ch::SpeedMph, start + row), kph * 0.621371192, 1e-4) << c.why << ", row " << row;
        }
    }
}
