#pragma once

#include "GraphFixture.h"
#include "graphs/BarChartData.h"
#include "graphs/BarChartSettings.h"

#include <vector>

// Runs written straight into the store, back to back from row 1: per run its
// name, the values counted ("Speed [kph]") and, when given, the constraint
// ("Gear [-]"; 0 elsewhere). Active channels: Time, Accel Lateral, Speed,
// Gear. The settings count Speed on run 1 into 10 bins, as a window opens
// with the channel chosen.
class BarChartFixture : public ::testing::Test {
protected:
    TestContext t{Family::TK40};
    graphs::BarChartSettings settings{t.ctx()};
    graphs::BarChartData data;

    struct RunValues {
        const char *name;
        std::vector<float> display;
        std::vector<float> constraint = {};
    };

    static inline const QString kSpeed = QStringLiteral("Speed [kph]");
    static inline const QString kGear = QStringLiteral("Gear [-]");

    void SetUp() override
    {
        emptyStoreWithChannels(t.ctx(), {ch::Time, ch::AccelLat, ch::SpeedKph, ch::Gear});
        settings.DisplayVar.setOnly(kSpeed);
        settings.ConstrainVar.setOnly(kGear);
    }

    void load(const std::vector<RunValues> &runs)
    {
        AppContext &ctx = t.ctx();
        int32_t row = 1;
        for (size_t r = 0; r < runs.size(); ++r) {
            RunRecord &rec = ctx.store.run(static_cast<int32_t>(r + 1));
            rec = RunRecord{};
            rec.Name = runs[r].name;
            rec.RunStart = row;
            rec.Length = static_cast<int32_t>(runs[r].display.size());
            rec.RunEnd = row + rec.Length - 1;
            row += rec.Length;
        }
        ctx.store.NumRuns = static_cast<int32_t>(runs.size());
        ASSERT_TRUE(PreserveRunData(ctx, std::max(row - 1, 1)));
        for (size_t r = 0; r < runs.size(); ++r) {
            const int32_t first = ctx.store.run(static_cast<int32_t>(r + 1)).RunStart;
            for (size_t k = 0; k < runs[r].display.size(); ++k) {
                const auto at = first + static_cast<int32_t>(k);
                ctx.store.RunData.at(at, ctx.vars.column(ch::SpeedKph)) = runs[r].display[k];
                if (k < runs[r].constraint.size())
                    ctx.store.RunData.at(at, ctx.vars.column(ch::Gear)) = runs[r].constraint[k];
            }
        }
    }

    void count() { graphs::CalcFrequency(t.ctx(), settings, data); }

    // Series s's counts as they are (percentages or numbers).
    std::vector<float> counts(int s = 0) const { return data.BinCounts[static_cast<size_t>(s)]; }
    // A typed bin range.
    void range(const char *min, const char *max, const char *bins)
    {
        settings.AutoMin = settings.AutoMax = true;
        settings.DispVarMin = min;
        settings.DispVarMax = max;
        settings.BinCount = bins;
        settings.PercentFreq = false;
    }
};
