// The track map window's heavy work, each the first call on a fresh store
// (and the best of a few more), printed beside one pass over the position
// columns of the same rows (the least any of them can cost; the best of
// three passes once the rows have been read, since the first read of rows
// just written costs several times more on this machine):
//   a full ReDraw of 10 display slots of 30-minute runs into a 1600 x 1000
//   picture, with the slot colours and coloured by speed;
//   CompressData over 10 one-hour runs (3.6 M rows);
//   the crossing search of a new marker over the same rows.
// The runs are the simulated car (seed 1, ten fixes a second) as the track
// map step maps it, copied into each run a little apart.
#include "BenchContext.h"
#include "TrackRuns.h"
#include "common/drawing/PainterSurface.h"
#include "core/Refresh.h"
#include "track/TrackMapGpsModule.h"
#include "trackview/MapPoints.h"
#include "trackview/TrackMap.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point t0) { return std::chrono::duration<double>(Steady::now() - t0).count(); }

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

// Ten runs of the mapped run, each shifted 0.3 m further east.
void fillStore(AppContext &ctx, const MappedRun &m)
{
    activateTrackChannels(ctx);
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
}

// One pass over the position columns of every row: their extent, the
// least work that reads every position once.
double positionPass(AppContext &ctx)
{
    const float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
    const int32_t last = ctx.store.RunData.lastRow();
    const auto t0 = Steady::now();
    float xlo = x[1], xhi = x[1], ylo = y[1], yhi = y[1];
    for (int32_t r = 1; r <= last; ++r) {
        const float a = x[r], b = y[r];
        xlo = a < xlo ? a : xlo;
        xhi = a > xhi ? a : xhi;
        ylo = b < ylo ? b : ylo;
        yhi = b > yhi ? b : yhi;
    }
    const double s = since(t0);
    if (xlo == xhi && ylo == yhi)
        std::printf("(no extent)\n");
    return s;
}

// The best of three such passes, once the rows have been read.
double bestPass(AppContext &ctx)
{
    return std::min({positionPass(ctx), positionPass(ctx), positionPass(ctx)});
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

struct Figure {
    double first = 0;
    double best = 1e9;
    void add(double s, bool isFirst)
    {
        if (isFirst)
            first = s;
        best = std::min(best, s);
    }
};

// ReDraw of ten slots showing runs 1 to 10, coloured by the given list text.
void redraws(const MappedRun &m, const QString &colour, Figure &first, Figure &again, double &pass, size_t &points)
{
    QTemporaryDir dir;
    BenchContext bench(dir.path(), Family::TK7);
    AppContext &ctx = *bench.ctx;
    fillStore(ctx, m);
    BenchView view;
    trackview::TrackMap map(ctx, view);
    map.options.RunsDisplayed = QStringLiteral("10");
    map.RunSlotCount = 10;
    for (int s = 0; s < 10; ++s) {
        map.rows[size_t(s)].RunToDisplay = QString::number(s + 1);
        map.rows[size_t(s)].AniRunNameTxt = ctx.store.run(s + 1).Name;
        map.SlotRun[size_t(s)] = s + 1;
    }
    map.options.MapColorVar.setOnly(colour == QLatin1String("speed") ? ctx.vars.entry(ch::SpeedKph).Name : colour);
    // The first pass builds the point list and fits the view.
    auto t0 = Steady::now();
    map.ReDraw();
    first.add(since(t0), true);
    points = map.CompressedPoints.size();
    pass = bestPass(ctx);
    for (int k = 0; k < 10; ++k) {
        t0 = Steady::now();
        map.ReDraw();
        again.add(since(t0), k == 0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);

    // ReDraw: ten 30-minute runs.
    const MappedRun half = mappedRun(30);
    Figure plainFirst, plain, codedFirst, coded;
    double pass30 = 0;
    size_t points = 0;
    redraws(half, QStringLiteral("No Color Coding"), plainFirst, plain, pass30, points);
    redraws(half, QStringLiteral("speed"), codedFirst, coded, pass30, points);
    const double rows30 = double(half.x.size()) * 10;
    std::printf("ReDraw of 10 slots x 30-minute runs (%.2f M rows, %zu listed points) into 1600 x 1000:\n",
                rows30 / 1e6, points);
    std::printf("  slot colours:     %7.1f ms  (first pass with CompressData: %.1f ms)  goal 50 ms\n",
                plain.first * 1e3, plainFirst.first * 1e3);
    std::printf("                    best of 10: %.1f ms\n", plain.best * 1e3);
    std::printf("  coloured by speed:%7.1f ms  (first pass with CompressData: %.1f ms)  best of 10: %.1f ms\n",
                coded.first * 1e3, codedFirst.first * 1e3, coded.best * 1e3);
    std::printf("  one pass over X and Y of the same rows: %.1f ms\n", pass30 * 1e3);

    // CompressData and the crossing search: ten one-hour runs.
    const MappedRun hour = mappedRun(60);
    Figure compress, crossing;
    double pass60 = 0;
    size_t listed = 0, found = 0;
    for (int k = 0; k < 3; ++k) {
        QTemporaryDir dir;
        BenchContext bench(dir.path(), Family::TK7);
        AppContext &ctx = *bench.ctx;
        fillStore(ctx, hour);

        std::vector<int32_t> list; // fresh memory
        auto t0 = Steady::now();
        trackview::CompressData(ctx.store, col(ctx, ch::PositionX), col(ctx, ch::PositionY), list);
        compress.add(since(t0), k == 0);
        listed = list.size();

        // A 40 m line across the track at row 1000 of run 1.
        const float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
        const float dx = x[1001] - x[1000], dy = y[1001] - y[1000];
        const float len = std::max(std::hypot(dx, dy), 1e-3f);
        const MarkerLine line(x[1000] - dy / len * 20, y[1000] + dx / len * 20, x[1000] + dy / len * 20,
                              y[1000] - dx / len * 20);
        t0 = Steady::now();
        const auto lists = RunCrossings(ctx, line);
        crossing.add(since(t0), k == 0);
        found = 0;
        for (const auto &l : lists)
            found += l.size();
        const double pass = bestPass(ctx);
        pass60 = k == 0 ? pass : std::min(pass60, pass);
    }
    std::printf("Ten one-hour runs (%.2f M rows):\n", double(hour.x.size()) * 10 / 1e6);
    std::printf("  CompressData:     %7.1f ms  (best of 3: %.1f ms; %zu points)  goal 200 ms\n", compress.first * 1e3,
                compress.best * 1e3, listed);
    std::printf("  crossing search:  %7.1f ms  (best of 3: %.1f ms; %zu crossings)  goal 100 ms\n",
                crossing.first * 1e3, crossing.best * 1e3, found);
    std::printf("  one pass over X and Y of the same rows: %.1f ms\n", pass60 * 1e3);
    return found > 0 ? 0 : 2;
}
