#pragma once

// Small runs for the performance tables, written straight into the run
// store: per row the time, the speed, the |longitudinal acceleration| and
// the distance, drawn from segments at 100 rows a second.

#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "core/TableGrid.h"

#include <QString>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

struct PerfRow {
    float t = 0, v = 0, a = 0, d = 0;
};

// Rows drawn segment by segment; the distance follows the speed (kph).
class RunDrawing {
public:
    std::vector<PerfRow> rows;

    int32_t size() const { return int32_t(rows.size()); }
    // n rows at speed v.
    RunDrawing &hold(float v, int32_t n, float a = 0)
    {
        for (int32_t j = 0; j < n; ++j)
            add(v, a);
        return *this;
    }
    // n rows from the last speed (not repeated) to v, reached on the last row.
    RunDrawing &ramp(float v, int32_t n, float a)
    {
        const double from = rows.empty() ? 0 : rows.back().v;
        for (int32_t j = 1; j <= n; ++j)
            add(float(from + (v - from) * j / n), a);
        return *this;
    }
    // A row of its own.
    RunDrawing &row(float v, float a)
    {
        add(v, a);
        return *this;
    }

private:
    void add(float v, float a)
    {
        PerfRow r;
        r.t = float(rows.size()) / 100.0f;
        r.v = v;
        r.a = a;
        r.d = rows.empty() ? 0 : float(double(rows.back().d) + double(v) / 3.6 * 0.01);
        rows.push_back(r);
    }
};

// The channels the performance table reads, switched on, in a cleared store.
inline void activatePerfChannels(AppContext &ctx,
                                 std::initializer_list<int> channels = {ch::Time, ch::AccelLong, ch::SpeedMph,
                                                                        ch::SpeedKph, ch::DistanceM, ch::DistanceFt})
{
    SetAvailableVars(ctx);
    for (int c : channels)
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    ClearCurrentRun(ctx, true);
}

inline float *perfColumn(AppContext &ctx, int channel) { return ctx.store.RunData.column(ctx.vars.column(channel)); }

// Appends a run after the last one: its speed goes into both speed channels
// (so either unit reads it), its distance into both distance channels.
inline int32_t addPerfRun(AppContext &ctx, const std::vector<PerfRow> &rows, const QString &name = QString())
{
    RunStore &s = ctx.store;
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    run.Name = name.isEmpty() ? QStringLiteral("Run %1").arg(r) : name;
    run.RunStart = r == 1 ? 1 : s.run(r - 1).RunEnd + 1;
    run.Length = int32_t(rows.size());
    run.RunEnd = run.RunStart + run.Length - 1;
    if (!PreserveRunData(ctx, run.RunEnd))
        throw std::runtime_error("no memory for the run's rows");
    float *t = perfColumn(ctx, ch::Time), *a = perfColumn(ctx, ch::AccelLong);
    float *mph = perfColumn(ctx, ch::SpeedMph), *kph = perfColumn(ctx, ch::SpeedKph);
    float *m = perfColumn(ctx, ch::DistanceM), *ft = perfColumn(ctx, ch::DistanceFt);
    for (size_t j = 0; j < rows.size(); ++j) {
        const int32_t i = run.RunStart + int32_t(j);
        t[i] = rows[j].t;
        // The sign of the acceleration does not count.
        a[i] = j % 2 ? -rows[j].a : rows[j].a;
        mph[i] = kph[i] = rows[j].v;
        m[i] = ft[i] = rows[j].d;
    }
    return r;
}

// The grid's texts row by row, cells joined by "|", for readable failures.
inline QString gridTexts(const kv::TableGrid &g)
{
    QString out;
    for (int32_t r = 0; r < g.rows(); ++r) {
        for (int32_t c = 0; c < g.cols(); ++c)
            out += (c ? QStringLiteral("|") : QString()) + g.text(r, c);
        out += QLatin1Char('\n');
    }
    return out;
}
