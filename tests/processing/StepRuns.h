#pragma once

// Runs for testing one derived-channel step: rows made directly in the run
// store and channels filled by hand, so each step is seen on its own.

#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "support/TestContext.h"

#include <QByteArray>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

// A context for a build whose failures reach the test, with the named
// channels switched on besides the ones that always are.
struct StepContext {
    TestContext t;

    explicit StepContext(std::initializer_list<const char *> channels = {}, Family family = Family::TK40,
                         Vehicle vehicle = Vehicle::Car)
        : t(family, vehicle)
    {
        t.setInterp(true);
        for (const char *n : channels)
            SetConfig(ctx(), ctx().paths.AnalysisCfgPath, QString::fromLatin1(n), -1);
        ClearCurrentRun(ctx(), true);
    }

    AppContext &ctx() { return t.ctx(); }
    QStringList notices() { return t.prompts().texts(); }

    void analysis(const char *key, float value) { SetConfig(ctx(), ctx().paths.AnalysisCfgPath, key, value); }
    void car(const char *key, float value) { SetConfig(ctx(), ctx().paths.CarCfgPath, key, value); }

    // Appends a run of n rows after the others, wiped as processing wipes it
    // (0 everywhere, -1 in the two GPS speed channels), with "Time [s]" set.
    int32_t addRun(int32_t n)
    {
        RunStore &s = ctx().store;
        const int32_t r = ++s.NumRuns;
        RunRecord &run = s.run(r);
        run.Name = QStringLiteral("Run %1").arg(r);
        run.RunStart = r == 1 ? 1 : s.run(r - 1).RunEnd + 1;
        run.RunEnd = run.RunStart + n - 1;
        run.Length = n;
        EXPECT_TRUE(PreserveRunData(ctx(), run.RunEnd));
        WipeRunData(ctx(), r);
        fill(r, ch::Time, [](int32_t k) { return k / 100.0; });
        return r;
    }

    const RunRecord &run(int32_t r) { return ctx().store.run(r); }
    float *column(int channel) { return ctx().store.RunData.column(ctx().vars.column(channel)); }
    // The value of a channel at row k of run r (k from 0).
    float at(int32_t r, int channel, int32_t k) { return column(channel)[run(r).RunStart + k]; }
    void set(int32_t r, int channel, int32_t k, double v) { column(channel)[run(r).RunStart + k] = float(v); }
    // Sets every row k of run r to f(k).
    void fill(int32_t r, int channel, const std::function<double(int32_t)> &f)
    {
        for (int32_t k = 0; k < run(r).Length; ++k)
            set(r, channel, k, f(k));
    }
    std::vector<float> values(int32_t r, int channel)
    {
        const float *c = column(channel) + run(r).RunStart;
        return std::vector<float>(c, c + run(r).Length);
    }
};
