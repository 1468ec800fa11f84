#include "track/CalculateTimeSlip.h"

#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"
#include "track/SectorsAndLaps.h"

#include <algorithm>
#include <vector>

namespace track {

namespace {

constexpr int32_t kFirstSector = 90, kLastSector = 100;

// The marker's crossings of run r that lie within the run's rows, read
// within the list's own Count (a damaged list may claim more than it holds).
void crossingsInRun(const RunStore &s, int32_t slot, int32_t r, std::vector<int32_t> &out)
{
    out.clear();
    const auto &lists = s.TrackMarkers.at(size_t(slot)).Crossings.items;
    if (r < 1 || size_t(r) >= lists.size())
        return;
    const TrackMarkerCrossing &c = lists[size_t(r)];
    const auto &rows = c.Samples.items;
    const int64_t count = std::min<int64_t>(c.Count, int64_t(rows.size()) - 1);
    const RunRecord &run = s.run(r);
    const int32_t last = std::min(run.RunEnd, s.RunData.lastRow());
    for (int64_t j = 1; j <= count; ++j)
        if (rows[size_t(j)] >= run.RunStart && rows[size_t(j)] <= last)
            out.push_back(rows[size_t(j)]);
}

class TimeSlip {
public:
    explicit TimeSlip(AppContext &ctx)
        : m_ctx(ctx), m_s(ctx.store), m_starts(size_t(ctx.store.NumRuns) + 1), m_ends(size_t(ctx.store.NumRuns) + 1)
    {
        SampleMatrix &m = m_s.RunData;
        const ChannelTable &v = ctx.vars;
        m_T = m.column(v.column(ch::Time));
        m_V = m.column(v.column(ch::SpeedKph));
        m_D = m.column(v.column(ch::DistanceKm));
        m_rate = m.column(v.column(ch::TimeSlipRate));
        m_slip = m.column(v.column(ch::TimeSlip));
    }

    // The rate of every sector's compared passes; later sectors overwrite
    // earlier ones on the samples they share.
    void rateOfSector(const MeasurementDef &d)
    {
        if (d.StartMarker.isEmpty() || d.EndMarker.isEmpty())
            return;
        const int32_t a = FindTrackMarkerIndex(m_ctx, d.StartMarker);
        const int32_t b = FindTrackMarkerIndex(m_ctx, d.EndMarker);
        if (a == 0 || b == 0)
            return;
        for (int32_t r = 1; r <= m_s.NumRuns; ++r) {
            crossingsInRun(m_s, a, r, m_starts[size_t(r)]);
            crossingsInRun(m_s, b, r, m_ends[size_t(r)]);
        }

        // The fastest pass; the first of equal ones.
        float best = 1e20f;
        int32_t refRun = 0, refStart = 0, refEnd = 0;
        forEachPass([&](int32_t r, int32_t S, int32_t E, float t) {
            if (t < best) {
                best = t;
                refRun = r;
                refStart = S;
                refEnd = E;
            }
        });
        const RunRecord &ref = m_s.run(refRun);
        if (refRun == 0 || ref.RunEnd > m_s.RunData.lastRow())
            return;
        const float dRef = m_D[refEnd] - m_D[refStart];
        DistanceWalk reference(m_D, ref, refStart);

        forEachPass([&](int32_t r, int32_t S, int32_t E, float) {
            if (r == refRun && S == refStart && E == refEnd)
                return;
            const float d = m_D[E] - m_D[S];
            const float ratio = d > 0 ? dRef / d : 99.0f; // a pass of no distance is not compared
            if (!kv::IsBetween(0.9, 1.1, ratio))
                return;
            for (int32_t k = std::max(S, m_s.run(r).RunStart + 1); k <= E; ++k) {
                // The reference's sample at the same point of the sector
                // (also when the reference lies near its run's end, where
                // the distance search alone would answer with its start).
                const float covered = (m_D[k] - m_D[S]) * ratio;
                const int32_t kref = reference.find(m_D[refStart] + covered);
                const float vref = m_V[kref] / 3600.0f * 1000.0f; // m/s
                const float dk = (m_D[k] - m_D[k - 1]) * 1000.0f;  // m
                // The time the reference took over this sample's metres,
                // less the sample's own time, per cent of a 0.01 s row.
                if (vref > 0)
                    m_rate[k] = kv::FindClip(-100.0f, (dk / vref - (m_T[k] - m_T[k - 1])) * 10000.0f, 100.0f);
            }
        });
    }

    // The slip of every run: the rate added up from the run's start, back to
    // 0 at each crossing of the lap marker (lap: its slot, or -1).
    void addUpSlip(int32_t lap)
    {
        std::vector<int32_t> laps;
        for (int32_t r = 1; r <= m_s.NumRuns; ++r) {
            const RunRecord &run = m_s.run(r);
            const int32_t last = std::min(run.RunEnd, m_s.RunData.lastRow());
            if (run.RunStart < 1 || last < run.RunStart)
                continue; // a run of no rows
            laps.clear();
            if (lap > 0)
                crossingsInRun(m_s, lap, r, laps);
            auto next = laps.begin();
            m_slip[run.RunStart] = 0;
            for (int32_t k = run.RunStart + 1; k <= last; ++k) {
                m_slip[k] = m_slip[k - 1] + m_rate[k] / 10000.0f;
                while (next != laps.end() && *next < k)
                    ++next;
                if (next != laps.end() && *next == k)
                    m_slip[k] = 0;
            }
        }
    }

private:
    // Every pair of a start crossing and an end crossing of one run that
    // takes time, runs, starts and ends in ascending order.
    template <class Visit>
    void forEachPass(Visit &&visit) const
    {
        for (int32_t r = 1; r <= m_s.NumRuns; ++r)
            for (int32_t S : m_starts[size_t(r)])
                for (int32_t E : m_ends[size_t(r)]) {
                    const float t = m_T[E] - m_T[S];
                    if (t > 0)
                        visit(r, S, E, t);
                }
    }

    AppContext &m_ctx;
    RunStore &m_s;
    std::vector<std::vector<int32_t>> m_starts, m_ends; // per run
    const float *m_T = nullptr, *m_V = nullptr, *m_D = nullptr;
    float *m_rate = nullptr, *m_slip = nullptr;
};

} // namespace

void RecalcTimeSlip(AppContext &ctx)
{
    trapErrors(ctx, "RecalcTimeSlip", [&] {
        ctx.DebugLog(QStringLiteral("Recalculate the rate of time slip"));
        if (!ctx.vars.active(ch::TimeSlipRate) && !ctx.vars.active(ch::TimeSlip))
            return;
        RunStore &s = ctx.store;
        const int32_t lastRow = s.run(s.NumRuns).RunEnd;
        for (int channel : {ch::TimeSlipRate, ch::TimeSlip, ch::NoData})
            DeleteVariableData(ctx, 1, lastRow, channel);

        TimeSlip slip(ctx);
        for (int32_t e = kFirstSector; e <= kLastSector; ++e) {
            ctx.DebugLog(QStringLiteral("calculate the rate of time slip for sector index ") + QString::number(e));
            slip.rateOfSector(s.MeasurementDefs.at(size_t(e)));
        }
        ctx.DebugLog(QStringLiteral("add up the rate of time slip to get the total time slip"));
        slip.addUpSlip(CheckForLapMarker(ctx));
        ctx.DebugLog(QStringLiteral("time slip completed"));
    });
}

} // namespace track
