// The corner score and the markers placed from it: the automatic lap marker
// and the automatic sector markers.
#include "track/SectorsAndLaps.h"

#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"
#include "core/Notices.h"
#include "core/Refresh.h"

#include <cmath>

namespace track {

namespace {

constexpr float kPi = 3.141592654f;
constexpr float kMaxRadius = 2000.0f; // m
constexpr int32_t kMinRunLength = 500; // rows
// The corner score's first rows carry a spurious turn (the heading starts at
// 0), so the lap marker keeps this far from either end of the run.
constexpr int32_t kLapMarkerMargin = 100;

// Run r when it is loaded and its rows lie in the sample matrix.
const RunRecord *loadedRun(const AppContext &ctx, int32_t r)
{
    const RunStore &s = ctx.store;
    if (r < 1 || r > s.NumRuns)
        return nullptr;
    const RunRecord &run = s.run(r);
    if (run.RunStart < 1 || run.RunEnd < run.RunStart || run.RunEnd > s.RunData.lastRow())
        return nullptr;
    return &run;
}

// The row of rows first..last with the highest corner score above 0; the
// first of equal scores wins, and when no row scores, the first row.
int32_t bestScoredRow(const AppContext &ctx, int32_t first, int32_t last)
{
    const float *score = ctx.store.RunData.column(ctx.vars.noDataColumn());
    float best = 0.0f;
    int32_t row = first;
    for (int32_t i = first; i <= last; ++i) {
        if (score[i] > best) {
            best = score[i];
            row = i;
        }
    }
    return row;
}

int32_t freeMarkerSlots(const AppContext &ctx)
{
    int32_t n = 0;
    for (int32_t i = 1; i <= 99; ++i)
        n += ctx.store.TrackMarkers[static_cast<size_t>(i)].Name.isEmpty() ? 1 : 0;
    return n;
}

// The lap marker's crossings of run r (rows, ascending), or nothing.
std::vector<int32_t> lapCrossings(const AppContext &ctx, int32_t lap, int32_t r)
{
    if (lap < 1)
        return {};
    const auto &lists = ctx.store.TrackMarkers.at(static_cast<size_t>(lap)).Crossings.items;
    if (static_cast<size_t>(r) >= lists.size())
        return {};
    const TrackMarkerCrossing &c = lists[static_cast<size_t>(r)];
    std::vector<int32_t> rows;
    for (int32_t j = 1; j <= c.Count; ++j)
        rows.push_back(c.Samples.items.at(static_cast<size_t>(j)));
    return rows;
}

} // namespace

void CalculateCurvesInNodata(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalculateCurvesInNodata", [&] {
        const RunRecord *run = loadedRun(ctx, r);
        if (!run)
            return;
        const ChannelTable &v = ctx.vars;
        SampleMatrix &m = ctx.store.RunData;
        const float *time = m.column(v.column(ch::Time));
        const float *lat = m.column(v.column(ch::AccelLat));
        const float *speed = m.column(v.column(ch::SpeedKph));
        const float *x = m.column(v.column(ch::PositionX));
        const float *y = m.column(v.column(ch::PositionY));
        float *score = m.column(v.noDataColumn());
        const bool positions = v.active(ch::PositionX);

        float heading = 0.0f;
        for (int32_t i = run->RunStart + 1; i <= run->RunEnd; ++i) {
            const float dt = time[i] - time[i - 1];
            const float previous = heading;
            const float ms = speed[i] / 3600.0f * 1000.0f;
            float a = lat[i] * 9.80665f;
            if (ms * ms / 3.0f < a)
                a = ms * ms / 3.0f;
            if (positions)
                heading = kv::Atan2(x[i] - x[i - 1], y[i] - y[i - 1]);
            else if (ms != 0.0f) // standing still: the heading is held
                heading = heading + a / ms * dt;
            float turn = std::fabs(previous - heading);
            if (turn > 2.0f * kPi * 0.9f) // wrapped through north
                turn = std::fabs(turn - 2.0f * kPi);
            // Two rows at one time count as no turn.
            const float rate = dt != 0.0f ? turn / dt : 0.0f;
            if (rate <= 0.02f)
                score[i] = speed[i] * kMaxRadius;
            else
                score[i] = kv::FindMin(kMaxRadius, std::fabs(ms / std::tan(rate))) * speed[i];
        }
        // Smoothed over one second, within the run's rows.
        kv::LinearFilterVar(score + run->RunStart, run->Length - 1, 1.0f);
    });
}

void AutoAddLapMarker(AppContext &ctx, int32_t r, float halfLength)
{
    trapErrors(ctx, "AutoAddLapMarker", [&] {
        const RunRecord *run = loadedRun(ctx, r);
        if (!run || run->Length < kMinRunLength) {
            NormOkOnly(ctx, QStringLiteral("The run is too short to add a lap marker to"));
            return;
        }
        CalculateCurvesInNodata(ctx, r);
        const int32_t row =
            bestScoredRow(ctx, run->RunStart + kLapMarkerMargin, run->RunEnd - kLapMarkerMargin);

        int32_t slot = 0;
        QString name = QStringLiteral("Lap Marker ");
        if (!AllocateTrackMarker(ctx, slot, name)) {
            NormOkOnly(ctx, fullMarkerSetText());
            return;
        }
        PlaceTrackMarkerAtSample(ctx, slot, row, halfLength, name);
        CheckInternalDataStillValid(ctx); // counts the new marker's crossings
        SetLapMarker(ctx, slot);
        CheckInternalDataStillValid(ctx); // laps, sectors and time slip follow it
    });
}

void AutoAddSectorMarkers(AppContext &ctx, int32_t r, int32_t boundaries, float halfLength)
{
    trapErrors(ctx, "AutoAddSectorMarkers", [&] {
        const RunRecord *run = loadedRun(ctx, r);
        if (!run || run->Length < kMinRunLength)
            return;
        // Sectors live in definitions 90 to 100: at most 10 boundaries.
        if (boundaries < 1 || boundaries > 10) {
            ctx.DebugLog(QStringLiteral("No room for ") + QString::number(boundaries) +
                         QStringLiteral(" sector boundaries"));
            return;
        }
        RunStore &s = ctx.store;
        const SampleMatrix &m = s.RunData;
        const int32_t dc = ctx.vars.column(ch::DistanceKm);
        auto D = [&](int32_t row) { return m.at(row, dc); };

        const int32_t lap = CheckForLapMarker(ctx);
        const std::vector<int32_t> crossings = lapCrossings(ctx, lap, r);
        const bool lapCase = crossings.size() > 2; // two whole laps or more

        // Every marker is had before anything changes, so the definitions
        // are never left half rewritten.
        const int32_t needed = boundaries + (lapCase ? 0 : 2);
        if (freeMarkerSlots(ctx) < needed) {
            NormOkOnly(ctx, fullMarkerSetText());
            return;
        }

        const float total = D(run->RunEnd) - D(run->RunStart);
        int32_t startRow = 0, endRow = 0, startSlot = 0, endSlot = 0;
        if (lapCase) {
            // The shortest lap; the first of equal ones.
            float best = 1e20f;
            startRow = crossings[0];
            endRow = crossings[1];
            for (size_t j = 1; j < crossings.size(); ++j) {
                const float length = D(crossings[j]) - D(crossings[j - 1]);
                if (length < best) {
                    best = length;
                    startRow = crossings[j - 1];
                    endRow = crossings[j];
                }
            }
        } else {
            const float d1 = kv::FindMin(total * 0.05f, 50.0f);
            const float d2 = kv::FindMax(total * 0.95f, total - 50.0f);
            startRow = FindIndexFromDistance(ctx, d1, run->RunStart, r);
            endRow = FindIndexFromDistance(ctx, d2, run->RunStart, r);
            QString name = QStringLiteral("Start of Run");
            if (!AllocateTrackMarker(ctx, startSlot, name))
                return;
            PlaceTrackMarkerAtSample(ctx, startSlot, startRow, halfLength, name);
            name = QStringLiteral("End of Run");
            if (!AllocateTrackMarker(ctx, endSlot, name))
                return;
            PlaceTrackMarkerAtSample(ctx, endSlot, endRow, halfLength, name);
        }

        CalculateCurvesInNodata(ctx, r);
        const float from = D(startRow);
        const float seg = D(endRow) - from;
        const float parts = 4.0f * static_cast<float>(boundaries) + 4.0f;
        const QString timeName = ctx.vars.entry(ch::Time).Name;
        auto def = [&](int32_t i) -> MeasurementDef & { return s.MeasurementDefs.at(static_cast<size_t>(i)); };
        for (int32_t k = 1; k <= boundaries; ++k) {
            // A quarter of a nominal sector either side of the boundary at
            // k / (boundaries + 1) of the stretch.
            const float fk = static_cast<float>(k);
            const int32_t lo = FindIndexFromDistance(ctx, from + seg * (4.0f * fk - 1.0f) / parts, run->RunStart, r);
            const int32_t hi = FindIndexFromDistance(ctx, from + seg * (4.0f * fk + 1.0f) / parts, run->RunStart, r);
            const int32_t row = bestScoredRow(ctx, lo, hi);

            int32_t slot = 0;
            QString name = QStringLiteral("M") + QString::number(k);
            if (!AllocateTrackMarker(ctx, slot, name))
                return;
            PlaceTrackMarkerAtSample(ctx, slot, row, halfLength, name);

            def(89 + k).Kind = QStringLiteral("Sector ") + QString::number(k);
            def(89 + k).Variable = timeName;
            if (k == 1)
                def(90).StartMarker = lapCase ? s.TrackMarkers.at(size_t(lap)).Name : s.TrackMarkers.at(size_t(startSlot)).Name;
            def(89 + k).EndMarker = name;
            def(90 + k).StartMarker = name;
        }
        MeasurementDef &last = def(90 + boundaries);
        last.Kind = QStringLiteral("Sector ") + QString::number(boundaries + 1);
        last.Variable = timeName;
        last.EndMarker = lapCase ? s.TrackMarkers.at(size_t(lap)).Name : s.TrackMarkers.at(size_t(endSlot)).Name;
        for (int32_t i = 91 + boundaries; i <= 100; ++i)
            def(i) = MeasurementDef{};
    });
}

} // namespace track
