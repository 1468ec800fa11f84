#pragma once

// A synthetic run loaded as File > Load Run Data loads it in a TK40 car build
// with every channel on and the automatic lap marker and sectors asked for,
// and the simulated car's own passes of a marker's line, from its 100 Hz
// truth path, for the lap and sector times the tables should show.

#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "support/TestContext.h"
#include "track/TrackHooks.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

class SyntheticLaps {
public:
    explicit SyntheticLaps(int timedLaps = 3)
    {
        AppContext &c = t.ctx();
        SetAvailableVars(c);
        for (int k = 1; k < ch::Count; ++k)
            if (c.vars.entry(k).Available)
                SetConfig(c, c.paths.AnalysisCfgPath, c.vars.entry(k).Name, -1);
        for (const auto &[key, value] : {std::pair{"AutoPlaceLaps", 1}, {"AutoPlaceSectors", 1},
                                         {"NumOfAutoSectorsTxt", 3}, {"MarkerLengthTxt", 30}})
            SetConfig(c, c.paths.AnalysisCfgPath, key, float(value));
        installRunFileHooks(c);
        installProcessingHooks(c);
        installTrackHooks(c);
        ClearCurrentRun(c, true);
        t.prompts().defaultAnswer = Answer::Yes;

        request.scenario.seed = 5;
        request.scenario.timedLaps = timedLaps;
        request.scenario.gpsHz = 10;
        request.families = {Family::TK40};
        request.outDir = t.root() + "/runs";
        request.name = "run";
        QDir().mkpath(request.outDir);
        const synth::SynthResult written = synth::writeRuns(request);
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        scenario = synth::simulate(request.scenario);
        readStateTimes(request.outDir + "/run.state.csv");
    }

    AppContext &ctx() { return t.ctx(); }
    QString file() const { return request.outDir + "/run.run"; }
    void load() { LoadDataFromFile(ctx(), file()); }

    // Scenario seconds at each row of run r, and the shift from the car's
    // frame to the map's (the mean difference of the positions).
    void frameOf(int32_t r)
    {
        const RunRecord &run = ctx().store.run(r);
        const float *x = ctx().store.RunData.column(ctx().vars.column(ch::PositionX));
        const float *y = ctx().store.RunData.column(ctx().vars.column(ch::PositionY));
        double sx = 0, sy = 0;
        int n = 0;
        for (int32_t k = 0; k < run.Length && size_t(k) < stateTime.size(); ++k) {
            const int32_t j = int32_t(std::lround(stateTime[size_t(k)] * 100));
            if (j < 0 || j >= scenario.rows)
                continue;
            sx += x[run.RunStart + k] - scenario.x[j];
            sy += y[run.RunStart + k] - scenario.y[j];
            ++n;
        }
        shiftX = n ? sx / n : 0;
        shiftY = n ? sy / n : 0;
    }

    // Seconds at which the car's true path crosses the marker's line, at
    // least a second apart.
    std::vector<double> passes(const TrackMarker &m) const
    {
        const double ax = m.X1 - shiftX, ay = m.Y1 - shiftY, bx = m.X2 - shiftX, by = m.Y2 - shiftY;
        std::vector<double> out;
        for (int32_t j = 0; j + 1 < scenario.rows; ++j) {
            const double px = scenario.x[j], py = scenario.y[j];
            const double qx = scenario.x[j + 1], qy = scenario.y[j + 1];
            const double d = (qx - px) * (by - ay) - (qy - py) * (bx - ax);
            if (d == 0)
                continue;
            const double s = ((ax - px) * (by - ay) - (ay - py) * (bx - ax)) / d; // along the path step
            const double u = ((ax - px) * (qy - py) - (ay - py) * (qx - px)) / d; // along the marker
            if (s < 0 || s >= 1 || u < 0 || u > 1)
                continue;
            const double when = (j + s) / 100.0;
            if (out.empty() || when - out.back() > 1.0)
                out.push_back(when);
        }
        return out;
    }

    TestContext t{Family::TK40, Vehicle::Car};
    synth::SynthRequest request;
    synth::Scenario scenario;
    std::vector<double> stateTime; // scenario seconds of each row of the run
    double shiftX = 0, shiftY = 0;

private:
    void readStateTimes(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QList<QByteArray> lines = f.readAll().split('\n');
        const int timeColumn = int(lines.value(0).split(',').indexOf("Time [s]"));
        ASSERT_GE(timeColumn, 0);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> cells = lines[i].split(',');
            if (cells.size() <= timeColumn)
                continue;
            const size_t row = size_t(cells[0].toLong());
            stateTime.resize(std::max(stateTime.size(), row + 1), NAN);
            stateTime[row] = cells[timeColumn].toDouble();
        }
    }
};
