// The track map window's heavy work, each the first call on a fresh store in
// a fresh process, beside writing the columns it reads into fresh memory
// (BenchSupport.h); later calls are printed as warm:
//   a full ReDraw of 10 display slots of 30-minute runs into a 1600 x 1000
//   picture, with the slot colours and coloured by speed;
//   CompressData over 10 one-hour runs (3.6 M rows);
//   the crossing search of a new marker over the same rows;
//   one playback frame of 10 slots over 10 30-minute runs in the track map
//   window with 5 XY graph windows of 5 series open (their playback cursors
//   erased and drawn again), offscreen, in processor time beside the 20 ms
//   a frame may take at 50 frames a second (it reads a few rows only: no
//   memory limit applies), and the windows' repaint after it;
//   the same frames with the 10 slots' dashboards and the value table of 60
//   channels open (the program's windows, offscreen), the table written by
//   every step, in processor time, and the windows' repaint after it;
//   FindDialLimits of four dials over ten 30-minute runs beside one pass
//   over the same four columns.
// The runs are the simulated car (seed 1, ten fixes a second) as the track
// map step maps it, copied into each run a little apart.
//
//   trackview_bench [samples]
#include "BenchContext.h"
#include "DrawingTiming.h"
#include "MapBenchRuns.h"
#include "core/ConfigFiles.h"
#include "core/Refresh.h"
#include "core/UserVarsFile.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/frmGraphXY.h"
#include "track/TrackMapGpsModule.h"
#include "trackview/MapPoints.h"
#include "trackview/TrackMap.h"
#include "trackview/VirtualDash.h"
#include "trackview/ui/frmTrackMap.h"
#include "trackview/ui/frmValueTable.h"
#include "trackview/ui/frmVirtualDash.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <time.h>
#include <vector>

namespace {

enum Figure { First, Limit, Again, Warm, Points, Rows, kFigures };

// ReDraw of ten slots showing runs 1 to 10, coloured by the given list text:
// the first (which builds the point list and fits the view), the next, and
// the best of later ones.
void redraws(int samples, const MappedRun &m, const char *colour, int columnsRead)
{
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        bench::ChildApplication<> app("trackview_bench");
        TenRunMap ten(m, QString::fromLatin1(colour));
        AppContext &ctx = ten.ctx;
        trackview::TrackMap &map = ten.map;
        BenchView &view = ten.view;
        const auto redraw = [&](int) {
            const auto t0 = bench::Clock::now();
            map.ReDraw();
            view.mapImage.image();
            return bench::since(t0);
        };
        std::array<double, kFigures> f{};
        f[First] = redraw(0);
        f[Again] = redraw(0);
        f[Warm] = bench::bestOf(5, redraw);
        f[Points] = double(map.CompressedPoints.size());
        f[Rows] = ctx.store.RunData.lastRow();
        return f;
    }, [&](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Rows]) * columnsRead * sizeof(float)); });

    std::printf("ReDraw of 10 slots x 30-minute runs (%.2f M rows, %.0f listed points) into 1600 x 1000, %s, goal 50 ms:\n",
                results.front()[Rows] / 1e6, results.front()[Points], colour);
    bench::printAgainstLimit(results, First, "first call (builds the point list, fits the view)", Limit,
                             "limit: the columns it reads written into fresh memory", "");
    bench::printTime("next call, the point list built", bench::medianOf(results, Again));
    bench::printTime("warm: best of 5 later calls", bench::best(results, Warm));
}

enum HourFigure { Compress, HourLimit, Crossing, Listed, Found, HourRows, kHourFigures };

// CompressData and the crossing search of a new marker over ten one-hour runs.
bool hourRuns(int samples, const QString &folder)
{
    const MappedRun hour = mappedRun(60);
    const auto results = bench::measure<kHourFigures>(samples, HourLimit, size_t(256) << 20, [&](int) {
        BenchContext bench(folder, Family::TK7);
        AppContext &ctx = *bench.ctx;
        fillStore(ctx, hour);
        std::array<double, kHourFigures> f{};
        f[HourRows] = ctx.store.RunData.lastRow();

        std::vector<int32_t> list; // fresh memory
        auto t0 = bench::Clock::now();
        trackview::CompressData(ctx.store, col(ctx, ch::PositionX), col(ctx, ch::PositionY), list,
                                trackview::kTrackMapChordTolerance);
        f[Compress] = bench::since(t0);
        f[Listed] = double(list.size());

        // A 40 m line across the track at row 1000 of run 1.
        const float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
        const float dx = x[1001] - x[1000], dy = y[1001] - y[1000];
        const float len = std::max(std::hypot(dx, dy), 1e-3f);
        const MarkerLine line(x[1000] - dy / len * 20, y[1000] + dx / len * 20, x[1000] + dy / len * 20,
                              y[1000] - dx / len * 20);
        t0 = bench::Clock::now();
        const auto lists = RunCrossings(ctx, line);
        f[Crossing] = bench::since(t0);
        for (const auto &l : lists)
            f[Found] += double(l.size());
        return f;
    }, [](const std::array<double, kHourFigures> &f) { return bench::freshWrite(size_t(f[HourRows]) * 2 * sizeof(float)); });

    std::printf("Ten one-hour runs (%.2f M rows):\n", results.front()[HourRows] / 1e6);
    bench::printAgainstLimit(results, Compress, "first call: CompressData (goal 200 ms)", HourLimit,
                             "limit: X and Y of the rows written into fresh memory", "");
    std::printf("  (%.0f listed points)\n", results.front()[Listed]);
    bench::printTime("first call: crossing search (goal 100 ms)", bench::medianOf(results, Crossing));
    bench::printRatio("ratio", bench::medianRatio(results, Crossing, HourLimit), "");
    std::printf("  (%.0f crossings)\n", results.front()[Found]);
    return results.front()[Found] > 0;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

enum FrameFigure {
    FrameFirst,
    FrameFirstCpu,
    FrameNextCpu,
    FrameMeanCpu,
    FrameWorstCpu,
    FrameRepaintCpu,
    kFrameFigures
};

// Frames of 10 slots moving 2 rows each (100 rows a second at 50 frames a
// second), with g-force vectors, over 5 graphs of speed against time whose
// 5 series each show another run, with several X axes (a cursor of two
// circles and a cross per series), in the program's windows (offscreen):
// the graph windows open first, then the track map window, whose opening
// draws the map and a frame where playback stands. Each frame is the
// window's UpdateRunAnimation, as its playback loop calls it after moving
// the slots; the windows' repaint that the event loop then runs is timed
// apart. Printed: the first frame, the next, the mean and the worst of 500.
void playbackFrames(int samples, const MappedRun &m)
{
    constexpr int kFrames = 500;
    std::vector<std::array<double, kFrameFigures>> results;
    for (int sample = 0; sample < samples; ++sample)
        // Nothing is warmed: the limit beside these figures is the frame's
        // time at 50 frames a second, not a measurement.
        results.push_back(bench::inChild<kFrameFigures>([&] {
            bench::ChildApplication<QApplication> app("trackview_bench");
            QTemporaryDir dir;
            BenchContext bench(dir.path(), Family::TK7);
            AppContext &ctx = *bench.ctx;
            fillStore(ctx, m);
            std::vector<std::unique_ptr<frmGraphXY>> graphs;
            for (int32_t g = 1; g <= 5; ++g) {
                graphs.push_back(std::make_unique<frmGraphXY>(ctx, g));
                frmGraphXY &window = *graphs.back();
                window.setAttribute(Qt::WA_DeleteOnClose, false);
                ctx.windows.GraphWindows.take(g, &window);
                graphs::GraphXY &x = window.graph();
                for (int i = 0; i < graphs::kSeries; ++i) {
                    x.settings.Series[size_t(i)].SelYAxis.setOnly(ctx.vars.entry(ch::SpeedKph).Name);
                    x.settings.setActivateYAxis(i, true);
                    x.settings.setAxisRun(i, QString::number((g - 1 + 2 * i) % 10 + 1));
                }
                x.settings.setMultipleXAxis(true);
                window.resize(1000, 700);
                window.show();
                QApplication::processEvents();
                x.ReGenerateGraph();
            }

            frmTrackMap window(ctx, MainWindowParts::WindowMaker{});
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.resize(1700, 1150);
            window.show();
            QApplication::processEvents();
            trackview::TrackMap &map = window.trackMap();
            map.options.ShowGVectors = true;
            map.options.MapColorVar.setOnly(QStringLiteral("No Color Coding"));
            map.setRunsDisplayed(QStringLiteral("10"));
            map.RunsDisplayed_LostFocus();
            for (int32_t s = 0; s < 10; ++s)
                map.setRunToDisplay(s, QString::number(s + 1));
            window.refresh();
            QApplication::processEvents();

            std::array<double, kFrameFigures> f{};
            double total = 0, repaint = 0;
            for (int k = 0; k < kFrames; ++k) {
                for (int s = 0; s < 10; ++s) {
                    ctx.windows.AnimationIndex[size_t(s)] = 1000 * s + 2 * k;
                    map.play.PlaySeconds[size_t(s)] = (1000 * s + 2 * k) / 100.0;
                }
                const auto t0 = bench::Clock::now();
                const double cpu0 = threadSeconds();
                window.UpdateRunAnimation();
                const double cpu = threadSeconds() - cpu0;
                if (k == 0) {
                    f[FrameFirst] = bench::since(t0);
                    f[FrameFirstCpu] = cpu;
                } else if (k == 1) {
                    f[FrameNextCpu] = cpu;
                }
                total += cpu;
                f[FrameWorstCpu] = std::max(f[FrameWorstCpu], cpu);
                const double paint0 = threadSeconds();
                QApplication::processEvents();
                repaint += threadSeconds() - paint0;
            }
            f[FrameMeanCpu] = total / kFrames;
            f[FrameRepaintCpu] = repaint / kFrames;
            window.close();
            for (auto &g : graphs)
                g->close();
            return f;
        }));

    std::printf("Playback frame, 10 slots over 10 x 30-minute runs, 5 graphs of 5 series open, goal 5 ms of "
                "processor time:\n");
    bench::printTime("first frame", bench::medianOf(results, FrameFirst));
    bench::printTime("first frame, processor time", bench::medianOf(results, FrameFirstCpu));
    bench::printTime("next frame, processor time", bench::medianOf(results, FrameNextCpu));
    bench::printTime("mean of 500 frames, processor time", bench::medianOf(results, FrameMeanCpu));
    bench::printTime("worst of 500 frames, processor time", bench::medianOf(results, FrameWorstCpu));
    bench::printTime("the windows' repaint after a frame, mean processor time", bench::medianOf(results, FrameRepaintCpu));
    bench::printTime("limit: a frame's time at 50 frames a second", 0.020);
}

// The track map window as the dashboards reach it.
class MapHolder : public ManagedWindow, public trackview::TrackMapWindow {
public:
    explicit MapHolder(const trackview::TrackMap &map) : m_map(map) {}
    void closeWindow() override {}
    const trackview::TrackMap *trackMapLogic() const override { return &m_map; }

private:
    const trackview::TrackMap &m_map;
};

// Ten runs of the mapped run in display slots 0 to 9 with `channels` active
// channels: the track channels and user channels. The accelerations swing
// within +-1.5 g; the other channels the mapped run does not give hold the
// speed times a factor of their own, so the table writes numbers of many
// sizes. The dashboards show speed, the two accelerations and time.
struct DashboardMap {
    QTemporaryDir dir;
    BenchContext bench{dir.path(), Family::TK7};
    AppContext &ctx = *bench.ctx;
    BenchView view;
    trackview::TrackMap map{ctx, view};
    MapHolder holder{map};

    DashboardMap(const MappedRun &m, int channels)
    {
        activateTrackChannels(ctx, {ch::AccelLong});
        std::vector<UserVarDefinition> defs;
        for (int k = ctx.vars.NumVars - 1; k < channels; ++k) {
            defs.push_back({QStringLiteral("Channel %1").arg(k), QStringLiteral("0"), false});
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("U:Channel %1").arg(k), -1);
        }
        QFile file(ctx.paths.UserVarsCfgPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(userVarsBytes(defs)) < 0)
            bench::fail("the user channel definitions");
        file.close();
        // Every active channel holds values, as processing leaves them: the
        // accelerations (fillStore), the others the speed times a factor.
        fillStore(ctx, m);
        const float *speed = col(ctx, ch::SpeedKph);
        const int32_t last = ctx.store.RunData.lastRow();
        for (int c = 1; c < ch::Count; ++c) {
            if (!ctx.vars.active(c) || c == ch::SpeedKph || c == ch::PositionX || c == ch::PositionY ||
                c == ch::Time || c == ch::AccelLat || c == ch::AccelLong)
                continue;
            float *v = col(ctx, c);
            const float factor = 0.013f * float(c * c % 977);
            for (int32_t r = 1; r <= last; ++r)
                v[r] = speed[r] * factor;
        }
        map.MaxAccel = 1.5f;
        showTenRuns(ctx, map);
        map.options.MapColorVar.setOnly(QStringLiteral("No Color Coding"));
        const int dials[] = {ch::SpeedKph, ch::AccelLat, ch::AccelLong, ch::Time};
        for (size_t i = 0; i < 4; ++i)
            map.options.DashVar[i].setOnly(ctx.vars.entry(dials[i]).Name);
        ctx.windows.registerWindow(QStringLiteral("frmTrackMap"), &holder);
    }
};

enum DashFrameFigure {
    DashFirst,
    DashFirstCpu,
    DashNextCpu,
    DashMeanCpu,
    DashWorstCpu,
    DashRepaintCpu,
    DashTableCpu,
    DashChannels,
    kDashFrameFigures
};

// The playback step of playbackFrames with every slot's dashboard and the
// value table open, and no graph: the ten slots' columns written into the
// table, then the frame (marks, g-force vectors, the dashboards' needles),
// and after it the windows' repaint as the event loop runs it.
void dashboardFrames(int samples, const MappedRun &m)
{
    constexpr int kFrames = 500;
    std::vector<std::array<double, kDashFrameFigures>> results;
    for (int sample = 0; sample < samples; ++sample)
        results.push_back(bench::inChild<kDashFrameFigures>([&] {
            bench::warmGuestMemory(size_t(256) << 20);
            bench::ChildApplication<QApplication> app("trackview_bench");
            DashboardMap d(m, 60);
            AppContext &ctx = d.ctx;
            trackview::TrackMap &map = d.map;
            map.options.ShowGVectors = true;
            map.ReDraw();
            frmValueTable table(ctx);
            table.show();
            std::vector<std::unique_ptr<frmVirtualDash>> dashes;
            for (int32_t s = 0; s < 10; ++s) {
                dashes.push_back(std::make_unique<frmVirtualDash>(ctx));
                frmVirtualDash &dash = *dashes.back();
                dash.setAttribute(Qt::WA_DeleteOnClose, false);
                ctx.windows.DashWindows[size_t(s)] = DashSlot{true, &dash};
                dash.setSlotIndex(s);
                dash.show();
            }
            QApplication::processEvents();

            std::array<double, kDashFrameFigures> f{};
            f[DashChannels] = ctx.vars.NumVars - 1;
            double total = 0, repaint = 0, tableTotal = 0;
            for (int k = 0; k < kFrames; ++k) {
                for (int s = 0; s < 10; ++s)
                    ctx.windows.AnimationIndex[size_t(s)] = 1000 * s + 2 * k;
                const auto t0 = bench::Clock::now();
                const double cpu0 = threadSeconds();
                for (int32_t s = 0; s < 10; ++s)
                    table.UpDateMultiVarTable(map.slotDataRow(s), s + 1, 10, s);
                tableTotal += threadSeconds() - cpu0;
                map.UpdateRunAnimation();
                const double cpu = threadSeconds() - cpu0;
                if (k == 0) {
                    f[DashFirst] = bench::since(t0);
                    f[DashFirstCpu] = cpu;
                } else if (k == 1) {
                    f[DashNextCpu] = cpu;
                }
                total += cpu;
                f[DashWorstCpu] = std::max(f[DashWorstCpu], cpu);
                const double paint0 = threadSeconds();
                QApplication::processEvents();
                repaint += threadSeconds() - paint0;
            }
            f[DashMeanCpu] = total / kFrames;
            f[DashRepaintCpu] = repaint / kFrames;
            f[DashTableCpu] = tableTotal / kFrames;
            ctx.windows.DashWindows = {};
            return f;
        }));

    std::printf("Playback step, 10 slots over 10 x 30-minute runs, each slot's dashboard and the value table "
                "(%.0f channels) open, goal 5 ms of processor time:\n",
                results.front()[DashChannels]);
    bench::printTime("first step", bench::medianOf(results, DashFirst));
    bench::printTime("first step, processor time", bench::medianOf(results, DashFirstCpu));
    bench::printTime("next step, processor time", bench::medianOf(results, DashNextCpu));
    bench::printTime("mean of 500 steps, processor time", bench::medianOf(results, DashMeanCpu));
    bench::printTime("worst of 500 steps, processor time", bench::medianOf(results, DashWorstCpu));
    bench::printTime("of a step's mean: the value table's ten columns", bench::medianOf(results, DashTableCpu));
    bench::printTime("the windows' repaint after a step, mean processor time", bench::medianOf(results, DashRepaintCpu));
    bench::printTime("limit: a frame's time at 50 frames a second", 0.020);
}

// A dashboard's logic over a picture of its window's size.
class BenchDash : public trackview::VirtualDashView {
public:
    draw::ImageSurface image{467, 200, 96, 96};
    draw::DrawSurface &picture() override { return image; }
    void setNeedlesOnly(bool) override {}
    void setOuterSize(float, float) override {}
};

enum LimitsFigure { Limits, LimitsPass, LimitsRows, kLimitsFigures };

// FindDialLimits over ten 30-minute runs, the first call after the runs came
// in, beside one plain pass over the same four columns (each after the
// processor's caches were emptied).
void dialLimits(int samples, const MappedRun &m)
{
    std::vector<std::array<double, kLimitsFigures>> results;
    for (int sample = 0; sample < samples; ++sample)
        results.push_back(bench::inChild<kLimitsFigures>([&] {
            bench::warmGuestMemory(size_t(256) << 20);
            bench::ChildApplication<> app("trackview_bench");
            DashboardMap d(m, 0);
            AppContext &ctx = d.ctx;
            BenchDash view;
            trackview::VirtualDash dash(ctx, view);
            std::array<double, kLimitsFigures> f{};
            f[LimitsRows] = ctx.store.RunData.lastRow();

            bench::emptyCaches();
            auto t0 = bench::Clock::now();
            dash.FindDialLimits();
            f[Limits] = bench::since(t0);

            bench::emptyCaches();
            t0 = bench::Clock::now();
            float sum = 0;
            const SampleMatrix &data = ctx.store.RunData;
            for (const trackview::DialRecord &dial : dash.Dials) {
                const float *c = data.column(dial.Column);
                for (int32_t r = 1; r <= data.lastRow(); ++r)
                    sum += c[r];
            }
            f[LimitsPass] = bench::since(t0);
            if (sum == 12345.678f)
                std::printf(" ");
            return f;
        }));
    std::printf("FindDialLimits, four dials over ten 30-minute runs (%.2f M rows), goal 30 ms:\n",
                results.front()[LimitsRows] / 1e6);
    bench::printAgainstLimit(results, Limits, "first call", LimitsPass, "limit: one pass over the four columns", "");
}

} // namespace

int main(int argc, char *argv[])
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK7); }
    bench::printMachine(samples);

    const MappedRun half = mappedRun(30);
    redraws(samples, half, "No Color Coding", 2);
    redraws(samples, half, "speed", 3);
    playbackFrames(samples, half);
    dashboardFrames(samples, half);
    dialLimits(samples, half);
    return hourRuns(samples, dir.path()) ? 0 : 2;
}
