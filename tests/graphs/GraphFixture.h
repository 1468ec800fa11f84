#pragma once

#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "graphs/GraphSettings.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <initializer_list>

// An empty store whose active channels are exactly these.
inline void emptyStoreWithChannels(AppContext &ctx, std::initializer_list<int> channels)
{
    ClearCurrentRun(ctx, true);
    ChannelTable &vars = ctx.vars;
    InitVarNames(vars);
    for (int c = 1; c < ch::Count; ++c)
        vars.entry(c).Active = false;
    for (int c : channels)
        vars.entry(c).Active = true;
    vars.assignColumns();
}

// A store of two runs with samples whose extremes are known:
//   run 1 "First", rows 1..1000 (k = 0..999 from its start):
//     Time [s] = 0.01 k; Speed [kph] from 3.2 (k % 100 = 0) to 47.9 (k % 100 = 99);
//     Accel Lateral [g] from -12.3 to 0; Gear [-] 5 throughout; Engine Speed [rpm] = k.
//   run 2 "Second", rows 1001..1500: Time as in run 1, Speed 0 to 47.9.
// Active channels: Time, Accel Lateral, Engine Speed, Speed [kph], Gear.
class GraphFixture : public ::testing::Test {
protected:
    TestContext t{Family::TK40};

    void SetUp() override
    {
        AppContext &ctx = t.ctx();
        emptyStoreWithChannels(ctx, {ch::Time, ch::AccelLat, ch::EngineSpeed, ch::SpeedKph, ch::Gear});
        addRun(1, "First", 1, 1000);
        addRun(2, "Second", 1001, 1500);
        ctx.store.NumRuns = 2;
        ASSERT_TRUE(PreserveRunData(ctx, 1500));
        for (int32_t r = 1; r <= 1500; ++r) {
            const int32_t k = r <= 1000 ? r - 1 : r - 1001;
            set(ch::Time, r, 0.01f * static_cast<float>(k));
            if (r <= 1000) {
                set(ch::SpeedKph, r, 3.2f + 44.7f * static_cast<float>(k % 100) / 99);
                set(ch::AccelLat, r, -12.3f * static_cast<float>(k % 50) / 49);
                set(ch::Gear, r, 5);
                set(ch::EngineSpeed, r, static_cast<float>(k));
            } else {
                set(ch::SpeedKph, r, 47.9f * static_cast<float>(k % 10) / 9);
            }
        }
    }

    void addRun(int32_t run, const char *name, int32_t first, int32_t last)
    {
        RunRecord &r = t.ctx().store.run(run);
        r = RunRecord{};
        r.Name = name;
        r.RunStart = first;
        r.RunEnd = last;
        r.Length = last - first + 1;
    }

    void set(int channel, int32_t row, float value)
    {
        t.ctx().store.RunData.at(row, t.ctx().vars.column(channel)) = value;
    }

    QString name(int channel) { return t.ctx().vars.entry(channel).Name; }

    // Series i on: Y and X channels as their lists would hold them after a
    // restore, on the given run.
    static void plot(graphs::GraphSettings &s, int i, const QString &y, const QString &x, const QString &run = "1")
    {
        s.Series[i].ActivateYAxis = true;
        s.Series[i].SelYAxis.setOnly(y);
        s.Series[i].SelXAxis.setOnly(x);
        s.Series[i].AxisRun = run;
    }
};
