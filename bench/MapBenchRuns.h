#pragma once

// Runs for the track map benchmarks: the simulated car (seed 1, ten fixes a
// second) as the track map step maps it, copied into ten runs a little apart,
// and the window around the track map's logic.
#include "BenchContext.h"
#include "TrackRuns.h"
#include "common/drawing/PainterSurface.h"
#include "track/TrackMapGpsModule.h"
#include "trackview/TrackMap.h"

#include <QTemporaryDir>
#include <cmath>
#include <vector>

namespace {

// The mapped run: the columns the map reads.
struct MappedRun {
    std::vector<float> x, y, speed, time;
};

MappedRun mappedRun(double minutes)
{
    synth::ScenarioOptions o;
    o.seed = 1;
    o.minutes = minutes;
    o.gpsHz = 10;
    const synth::Scenario sc = synth::simulate(o);
    QTemporaryDir dir;
    BenchContext bench(dir.path(), Family::TK7);
    AppContext &ctx = *bench.ctx;
    activateTrackChannels(ctx);
    const int32_t r = addScenarioRun(ctx, sc);
    track::TrackMapGps(ctx, r);
    const RunRecord &run = ctx.store.run(r);
    MappedRun m;
    const auto copy = [&](int channel, std::vector<float> &to) {
        const float *c = col(ctx, channel);
        to.assign(c + run.RunStart, c + run.RunEnd + 1);
    };
    copy(ch::PositionX, m.x);
    copy(ch::PositionY, m.y);
    copy(ch::SpeedKph, m.speed);
    copy(ch::Time, m.time);
    return m;
}

// Ten runs of the mapped run, each shifted 0.3 m further east (with the
// longitudinal acceleration on, which the g-force vectors read). Both
// accelerations hold values, as processing leaves every column it keeps:
// within +-1.5 g.
void fillStore(AppContext &ctx, const MappedRun &m)
{
    activateTrackChannels(ctx, {ch::AccelLong});
    const auto rows = static_cast<int32_t>(m.x.size());
    for (int k = 0; k < 10; ++k) {
        const int32_t r = addRun(ctx, rows);
        const int32_t base = ctx.store.run(r).RunStart;
        float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY), *v = col(ctx, ch::SpeedKph),
              *t = col(ctx, ch::Time);
        for (int32_t j = 0; j < rows; ++j) {
            x[base + j] = m.x[size_t(j)] + 0.3f * float(k);
            y[base + j] = m.y[size_t(j)];
            v[base + j] = m.speed[size_t(j)];
            t[base + j] = m.time[size_t(j)];
        }
    }
    float *lat = col(ctx, ch::AccelLat), *lon = col(ctx, ch::AccelLong);
    for (int32_t r = 1; r <= ctx.store.RunData.lastRow(); ++r) {
        lat[r] = 1.5f * std::sin(float(r) / 300);
        lon[r] = 0.8f * std::cos(float(r) / 170);
    }
}

// The window around the logic: a 1600 x 1000 picture and its strips.
class BenchView : public trackview::TrackMapView {
public:
    draw::ImageSurface mapImage{1600, 1000, 96, 96};
    draw::ImageSurface strip{150, 10, 96, 96};
    draw::ImageSurface scale{140, 28, 96, 96};
    draw::DrawSurface &map() override { return mapImage; }
    draw::DrawSurface &colourScale() override { return strip; }
    draw::DrawSurface &mapScale() override { return scale; }
    float innerWidth() const override { return 24280; }
    float innerHeight() const override { return 20000; }
    void placeControls(const trackview::TrackMapLayout &) override {}
    void showState() override {}
    void showRows(int32_t) override {}
    void setMapPointer(trackview::MapPointer) override {}
    void setMapAutoRedraw(bool) override {}
    void setMapEnabled(bool) override {}
    bool letEventsRun() override { return true; }
    void showMarkerDialog() override {}
    void repaintGraphs() override {}
};

// Display slots 0 to 9 show runs 1 to 10.
void showTenRuns(AppContext &ctx, trackview::TrackMap &map)
{
    map.options.RunsDisplayed = QStringLiteral("10");
    map.RunSlotCount = 10;
    for (int s = 0; s < 10; ++s) {
        map.rows[size_t(s)].RunToDisplay = QString::number(s + 1);
        map.rows[size_t(s)].AniRunNameTxt = ctx.store.run(s + 1).Name;
        map.SlotRun[size_t(s)] = s + 1;
    }
}

// Ten runs of the mapped run on a fresh store, shown in display slots 0 to 9
// of a track map coloured by the given list text ("speed": by speed).
struct TenRunMap {
    QTemporaryDir dir;
    BenchContext bench{dir.path(), Family::TK7};
    AppContext &ctx = *bench.ctx;
    BenchView view;
    trackview::TrackMap map{ctx, view};

    TenRunMap(const MappedRun &m, const QString &colour)
    {
        fillStore(ctx, m);
        // The window readies its picture's drawing as it opens.
        view.mapImage.Prepare();
        showTenRuns(ctx, map);
        map.options.MapColorVar.setOnly(colour == QLatin1String("speed") ? ctx.vars.entry(ch::SpeedKph).Name
                                                                          : colour);
    }
};

} // namespace
