#pragma once

// Runs for the track map tests, written straight into the run store, and a
// stand-in for the window around the track map's logic.

#include "../track/TrackRuns.h"
#include "common/drawing/RecordingSurface.h"
#include "support/TestContext.h"
#include "track/TrackMapGpsModule.h"
#include "trackview/TrackMap.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A run named `name` whose positions are given by place(j, x, y) for row j of
// the run; time runs at 100 rows a second and distance follows the path.
template <class Place>
int32_t addPathRun(AppContext &ctx, int32_t rows, const QString &name, Place &&place)
{
    const int32_t r = addRun(ctx, rows);
    RunRecord &run = ctx.store.run(r);
    run.Name = name;
    float *t = col(ctx, ch::Time), *d = col(ctx, ch::DistanceKm), *x = col(ctx, ch::PositionX),
          *y = col(ctx, ch::PositionY);
    double km = 0;
    for (int32_t j = 0; j < rows; ++j) {
        const int32_t i = run.RunStart + j;
        place(j, x[i], y[i]);
        t[i] = float(j / 100.0);
        if (j > 0)
            km += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]) / 1000.0;
        d[i] = float(km);
    }
    return r;
}

// Laps of a circle of radius 50 m round the origin, 1000 rows a lap,
// starting at the bottom and driven anticlockwise.
inline int32_t addCircleRun(AppContext &ctx, int laps, const QString &name, float radius = 50)
{
    return addPathRun(ctx, laps * 1000, name, [radius](int32_t j, float &x, float &y) {
        const double a = 2 * M_PI * (j % 1000) / 1000.0 - M_PI / 2;
        x = float(radius * std::cos(a));
        y = float(radius * std::sin(a));
    });
}

// Passes along y = 0 from x = -50 to x = +50 and back, 200 rows each way:
// every pass crosses x = 0 once.
inline int32_t addPassesRun(AppContext &ctx, int passes, const QString &name)
{
    return addPathRun(ctx, passes * 200, name, [](int32_t j, float &x, float &y) {
        const int32_t k = j % 200;
        const bool back = (j / 200) % 2 == 1;
        x = float(back ? 50 - k * 0.5 : -50 + k * 0.5) + 0.25f;
        y = 0;
    });
}

// Runs of the simulated car on one circuit (seed 1), mapped as processing
// maps them: run k drives 1 + k timed laps, named "Lap run k".
inline void addSyntheticRuns(AppContext &ctx, int runs, double minutes = 0)
{
    for (int k = 1; k <= runs; ++k) {
        synth::ScenarioOptions o;
        o.seed = 1;
        o.timedLaps = 1 + k;
        o.minutes = minutes;
        o.gpsHz = 10;
        const int32_t r = addScenarioRun(ctx, synth::simulate(o));
        ctx.store.run(r).Name = QStringLiteral("Lap run %1").arg(k);
        track::TrackMapGps(ctx, r);
    }
}

// The window as far as the logic sees it: recording surfaces and a record
// of what it was asked.
class FakeMapView : public trackview::TrackMapView {
public:
    draw::RecordingSurface mapSurface{10000, 8000};
    draw::RecordingSurface strip{2000, 150};
    draw::RecordingSurface scale{2000, 420};
    float width = 10280;  // inner size: a map of 10000 x 8000 with one slot row
    float height = 9340;
    int rowsShown = 0;
    trackview::MapPointer pointer = trackview::MapPointer::Arrow;
    bool autoRedraw = true;
    int graphRepaints = 0;
    int yields = 0;
    int markerDialogs = 0;
    std::function<void()> onMarkerDialog; // the dialog's answer
    std::function<void()> onYield;

    draw::DrawSurface &map() override { return mapSurface; }
    draw::DrawSurface &colourScale() override { return strip; }
    draw::DrawSurface &mapScale() override { return scale; }
    float innerWidth() const override { return width; }
    float innerHeight() const override { return height; }
    void placeControls(const trackview::TrackMapLayout &layout) override
    {
        mapSurface.ScaleWidth = layout.Map.Width;
        mapSurface.ScaleHeight = layout.Map.Height;
    }
    void showState() override {}
    void showRows(int32_t rows) override { rowsShown = rows; }
    void setMapPointer(trackview::MapPointer p) override { pointer = p; }
    void setMapAutoRedraw(bool on) override { autoRedraw = on; }
    void setMapEnabled(bool) override {}
    bool letEventsRun() override
    {
        ++yields;
        if (onYield)
            onYield();
        return true;
    }
    void showMarkerDialog() override
    {
        ++markerDialogs;
        if (onMarkerDialog)
            onMarkerDialog();
    }
    void repaintGraphs() override { ++graphRepaints; }
    // The playback loop's waits: each wait asked for, in seconds; onWait
    // stands for the time passing (it moves the fake clock) and says whether
    // the window is still open.
    std::vector<double> waits;
    std::function<bool(double)> onWait;
    int playTimeShows = 0; // frames that showed the time boxes
    bool letEventsRunFor(double seconds) override
    {
        waits.push_back(seconds);
        return onWait ? onWait(seconds) : letEventsRun();
    }
    void showPlayTimes() override { ++playTimeShows; }

    // Operations drawn on the map since the last clear.
    std::vector<draw::DrawOp> sinceClear() const
    {
        auto it = mapSurface.ops.end();
        while (it != mapSurface.ops.begin() && (it - 1)->kind != draw::DrawOp::Kind::Cls)
            --it;
        return {it, mapSurface.ops.end()};
    }
    int clears() const { return int(mapSurface.of(draw::DrawOp::Kind::Cls).size()); }
};

// A store with the track channels on, and the window's logic over a fake
// window, loaded once the runs are in.
class TrackMapFixture : public ::testing::Test {
protected:
    TestContext t;
    FakeMapView view;
    std::unique_ptr<trackview::TrackMap> map;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override { activateTrackChannels(ctx(), {ch::AccelLong}); }
    void load()
    {
        map = std::make_unique<trackview::TrackMap>(ctx(), view);
        map->Form_Load();
    }
    // A view where a track point (x, y) lies at surface (5000 + x, 4000 - y).
    void plainView()
    {
        map->View = {1, 0, 0, 0};
        map->ReDraw();
    }
    static float sx(float x) { return 5000 + x; }
    static float sy(float y) { return 4000 - y; }
    // Draws a marker line from track point (x1, y1) to (x2, y2) in add mode.
    void drawMarker(float x1, float y1, float x2, float y2)
    {
        if (!map->AddMarkerMode)
            map->AddNewNode_Click();
        map->Map_MouseDown(trackview::LeftButton, 0, sx(x1), sy(y1));
        map->Map_MouseMove(trackview::LeftButton, 0, sx(x2), sy(y2));
        map->Map_MouseUp(trackview::LeftButton, 0, sx(x2), sy(y2));
    }
    // The marker dialog names the first free slot and answers it.
    void answerMarkerDialogWith(const QString &name)
    {
        view.onMarkerDialog = [this, name] {
            int32_t slot = 1;
            while (!ctx().store.TrackMarkers[size_t(slot)].Name.isEmpty())
                ++slot;
            ctx().store.TrackMarkers[size_t(slot)].Name = name;
            map->NewMarkerText = QString::number(slot);
        };
    }
    std::vector<int32_t> crossings(int32_t marker, int32_t run)
    {
        const auto &c = t.ctx().store.TrackMarkers[size_t(marker)].Crossings.items.at(size_t(run));
        EXPECT_EQ(c.Count + 1, int(c.Samples.items.size()));
        return {c.Samples.items.begin() + 1, c.Samples.items.end()};
    }
};
