#include "processing/ChannelFilters.h"
#include "processing/PipelineSteps.h"
#include "StepRuns.h"

#include <gtest/gtest.h>

namespace {

const char *const kAnalogue = "Analogue Ch 1 [V]";

void filterKeys(StepContext &s, const char *channel, float time, float rate, float minimum, float maximum)
{
    const QString name = QString::fromLatin1(channel);
    const QString &file = s.ctx().paths.AnalysisCfgPath;
    SetConfig(s.ctx(), file, "TimeFilt_" + name, time);
    SetConfig(s.ctx(), file, "RateFilt_" + name, rate);
    SetConfig(s.ctx(), file, "MinPos_" + name, minimum);
    SetConfig(s.ctx(), file, "MaxPos_" + name, maximum);
}

// A ramp of 0.1 a row (10 a second) with a spike of 99 at row 150.
double spiked(int32_t k) { return k == 150 ? 99 : k * 0.1; }

} // namespace

TEST(ChannelFilters, EachFilterRunsOnlyWhenItsKeysSwitchItOn)
{
    const struct { bool active; const char *channel; float time, rate, minimum, maximum; bool smoothed, bridged; } cases[] = {
        {true, kAnalogue, 0, 0, 0, 0, false, false},     // no keys
        {true, kAnalogue, 0.05f, 0, 0, 0, true, false},
        {true, kAnalogue, -0.05f, 0, 0, 0, false, false},
        {true, kAnalogue, 0, 20, 0, 0, false, false},    // maximum not above minimum
        {true, kAnalogue, 0, 20, 5, 4, false, false},
        {true, kAnalogue, 0, 20, -1, 100, false, true},
        {true, kAnalogue, 0, -20, -1, 100, false, false},
        {false, kAnalogue, 0.05f, 20, -1, 100, false, false}, // channel switched off
        {true, "Time [s]", 0.05f, 20, -1, 100, false, false}, // never filtered
    };
    for (const auto &c : cases) {
        StepContext s(c.active ? std::initializer_list<const char *>{kAnalogue} : std::initializer_list<const char *>{});
        filterKeys(s, c.channel, c.time, c.rate, c.minimum, c.maximum);
        const int32_t r = s.addRun(300);
        const int channel = s.ctx().vars.FindVar(c.channel);
        if (channel != ch::Time)
            s.fill(r, channel, spiked);
        const std::vector<float> before = s.values(r, channel);
        SmartFilterVariables(s.ctx(), r);
        const bool bridged = s.values(r, channel) != before;
        LinearFilterVariables(s.ctx(), r);
        const std::string label = std::string(c.channel) + " " + std::to_string(c.time) + " " + std::to_string(c.rate);
        EXPECT_EQ(bridged, c.bridged) << label;
        EXPECT_EQ(s.values(r, channel) != before && !bridged, c.smoothed) << label;
        const QString line = QStringLiteral("Linear Filter: ") + c.channel;
        EXPECT_EQ(s.t.services().progress.progressText.contains(line), c.smoothed) << label;
    }
}

TEST(IntelligentRocFilter, BridgesASpikeFromTheRowBeforeIt)
{
    // Row 149 is the last plausible one before the spike and row 151 the next:
    // rows 149 to 151 are redrawn from row 148 with the slope from 149 to 151.
    StepContext s({kAnalogue});
    const int32_t r = s.addRun(300);
    const int column = s.ctx().vars.column(ch::AnalogueCh1);
    s.fill(r, ch::AnalogueCh1, [](int32_t k) { return k == 150 ? 99 : k < 150 ? k * 0.1 : k * 0.2 - 15; });
    EXPECT_EQ(IntelligentRocFilter(s.ctx(), r, column, 30, -1, 100), 1);
    EXPECT_FLOAT_EQ(s.at(r, ch::AnalogueCh1, 148), 14.8f);
    EXPECT_FLOAT_EQ(s.at(r, ch::AnalogueCh1, 149), 14.8f + 0.15f);
    EXPECT_FLOAT_EQ(s.at(r, ch::AnalogueCh1, 150), 14.8f + 0.30f);
    EXPECT_FLOAT_EQ(s.at(r, ch::AnalogueCh1, 151), 14.8f + 0.45f);
    EXPECT_FLOAT_EQ(s.at(r, ch::AnalogueCh1, 152), 152 * 0.2f - 15);
}

TEST(IntelligentRocFilter, KeepsTheStartTheEndAndShortRuns)
{
    const struct { int32_t rows; int32_t spike; bool changed; } cases[] = {
        {100, 50, false}, // 100 rows or fewer are not filtered
        {101, 50, true},
        {300, 20, false}, // rows up to the one before the reference row
        {300, 22, true},
        {300, 299, false}, // the last row
        {300, 298, false}, // the search ends there, so nothing lies between
        {300, 297, true},
    };
    for (const auto &c : cases) {
        StepContext s({kAnalogue});
        const int32_t r = s.addRun(c.rows);
        s.fill(r, ch::AnalogueCh1, [&](int32_t k) { return k == c.spike ? 99 : 1; });
        const std::vector<float> before = s.values(r, ch::AnalogueCh1);
        IntelligentRocFilter(s.ctx(), r, s.ctx().vars.column(ch::AnalogueCh1), 20, -1, 50);
        EXPECT_EQ(s.values(r, ch::AnalogueCh1) != before, c.changed) << c.rows << " " << c.spike;
        if (c.changed) {
            EXPECT_FLOAT_EQ(s.at(r, ch::AnalogueCh1, c.spike), 1.0f) << c.rows << " " << c.spike;
        }
    }
}

TEST(IntelligentRocFilter, ValuesBelowTheMinimumAreBridged)
{
    // GPS speed markers (-1) between samples, as the channel stands early in
    // the pipeline: a minimum above -1 draws lines between the samples, and
    // the low rows at the start are passed over to the first sample.
    StepContext s;
    const int32_t r = s.addRun(200);
    s.fill(r, ch::SpeedKph, [](int32_t k) { return k >= 40 && (k % 10 == 0 || k == 41) ? 50 + k / 10.0 : -1.0; });
    IntelligentRocFilter(s.ctx(), r, s.ctx().vars.column(ch::SpeedKph), 100, 0, 300);
    EXPECT_FLOAT_EQ(s.at(r, ch::SpeedKph, 30), -1.0f);
    EXPECT_FLOAT_EQ(s.at(r, ch::SpeedKph, 40), 54.0f);
    EXPECT_NEAR(s.at(r, ch::SpeedKph, 45), 54.5f, 1e-5);
    EXPECT_NEAR(s.at(r, ch::SpeedKph, 151), 65.1f, 1e-4);
}

TEST(LinearFilterVar, WindowOfFiveRowsReachesOneBackAndThreeAhead)
{
    // 0.05 s: row i becomes the mean of rows i - 1 to i + 3 of the unfiltered
    // values; the first rows up to the window's middle and the last three
    // keep theirs.
    StepContext s({kAnalogue});
    const int32_t r = s.addRun(40);
    s.fill(r, ch::AnalogueCh1, [](int32_t k) { return k == 20 ? 10 : k == 0 || k == 39 ? 7 : 0; });
    LinearFilterVar(s.ctx(), r, s.ctx().vars.column(ch::AnalogueCh1), 0.05f);
    std::vector<float> expected(40, 0.0f);
    for (int32_t k = 17; k <= 21; ++k)
        expected[size_t(k)] = 2;
    expected[0] = expected[39] = 7;
    EXPECT_EQ(s.values(r, ch::AnalogueCh1), expected);
}

TEST(LinearFilterVar, WindowsTooNarrowOrTooLongDoNothing)
{
    const struct { int32_t rows; float width; bool changed; } cases[] = {
        {100, 0.01f, false}, // one row
        {100, 0.025f, true},  // 2.5 rounds to 2
        {100, 0.9f, true},    // 90 rows = the length less 10
        {100, 0.91f, false},
    };
    for (const auto &c : cases) {
        StepContext s({kAnalogue});
        const int32_t r = s.addRun(c.rows);
        s.fill(r, ch::AnalogueCh1, [](int32_t k) { return k * k; });
        const std::vector<float> before = s.values(r, ch::AnalogueCh1);
        LinearFilterVar(s.ctx(), r, s.ctx().vars.column(ch::AnalogueCh1), c.width);
        EXPECT_EQ(s.values(r, ch::AnalogueCh1) != before, c.changed) << c.width;
    }
}
