/*
 * Keeps the track markers and the lap marker in the store's marker slots. The lap marker is known
 * only by a "#" in its name: CheckForLapMarker finds the first such slot and strips the mark from
 * the others, and SetLapMarker moves the mark to a new slot and into every measurement and sector
 * definition that names that marker. AllocateTrackMarker picks a free slot and a unique name,
 * which PlaceTrackMarkerAtSample then fills with a line across the driven path.
 */
#include "track/SectorsAndLaps.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"

#include <cmath>
#include <set>

namespace track {

namespace {

constexpr float kPi = 3.141592654f;
const QChar kLapMark = QLatin1Char('#');

// Removes every "#" anywhere in the name, not only a leading one, so names compare as the
// uniqueness rule needs.
QString withoutLapMark(QString name) { return name.remove(kLapMark); }

TrackMarker &marker(AppContext &ctx, int32_t slot) { return ctx.store.TrackMarkers.at(static_cast<size_t>(slot)); }

} // namespace

QString fullMarkerSetText()
{
    return QStringLiteral("The maximum number of track markers has been reached, no more can be added");
}

QString noTrackMapText()
{
    return QStringLiteral("Track maps have not been calculated for this run, please check that the positional "
                          "variables are selected in the variable list");
}

int32_t CheckForLapMarker(AppContext &ctx)
{
    int32_t lap = -1;
    trapErrors(ctx, "CheckForLapMarker", [&] {
        for (int32_t slot = 1; slot <= 100; ++slot) {
            QString &name = marker(ctx, slot).Name;
            if (!name.contains(kLapMark))
                continue;
            // The lowest marked slot wins and the mark on any later slot is stripped, so this call
            // changes names as well as reading them.
            if (lap == -1)
                lap = slot;
            else
                name.remove(kLapMark);
        }
    });
    return lap;
}

void SetLapMarker(AppContext &ctx, int32_t slot)
{
    trapErrors(ctx, "SetLapMarker", [&] {
        // Read before the marks are stripped below, since afterwards no name would hold a "#"; the
        // result is -1 or a slot of at least 1, so > 0 means a lap marker existed.
        const bool existed = CheckForLapMarker(ctx) > 0;
        if (slot < 1 || slot > 99 || marker(ctx, slot).Name.isEmpty())
            return;
        RunStore &s = ctx.store;
        for (int32_t i = 1; i <= 100; ++i)
            marker(ctx, i).Name.remove(kLapMark);
        const QString plain = marker(ctx, slot).Name;
        const QString lapName = kLapMark + plain;
        for (int32_t i = 1; i <= 100; ++i) {
            MeasurementDef &d = s.MeasurementDefs.at(static_cast<size_t>(i));
            // Every definition loses its old mark first, so one that named the previous lap marker
            // goes back to that marker's plain name.
            d.StartMarker.remove(kLapMark);
            d.EndMarker.remove(kLapMark);
            if (d.StartMarker == plain)
                d.StartMarker = lapName;
            if (d.EndMarker == plain)
                d.EndMarker = lapName;
        }
        marker(ctx, slot).Name = lapName;

        const QString &cfg = ctx.paths.AnalysisCfgPath;
        if (GetConfig(ctx, cfg, QStringLiteral("AutoPlaceSectors")) == 1.0f && !existed &&
            s.MeasurementDefs[90].Kind.isEmpty()) {
            // The count is clamped to 2..10 and the length to 2..200: a count of 4 gives 3
            // boundaries, and a length of 30 gives a half length of 15.
            const float n =
                kv::FindMin(kv::FindMax(GetConfig(ctx, cfg, QStringLiteral("NumOfAutoSectorsTxt")), 2.0f), 10.0f);
            const float length =
                kv::FindMin(kv::FindMax(GetConfig(ctx, cfg, QStringLiteral("MarkerLengthTxt")), 2.0f), 200.0f);
            AutoAddSectorMarkers(ctx, 1, kv::CLng(n - 1.0f), length / 2.0f);
        }
    });
}

bool AllocateTrackMarker(AppContext &ctx, int32_t &slot, QString &name)
{
    bool found = false;
    trapErrors(ctx, "AllocateTrackMarker", [&] {
        int32_t free = 1;
        while (free < 100 && !marker(ctx, free).Name.isEmpty())
            ++free;
        slot = free;
        if (free == 100)
            return;
        std::set<QString> taken;
        for (int32_t i = 1; i <= 99; ++i)
            taken.insert(withoutLapMark(marker(ctx, i).Name));
        // At most 99 names are taken, so one of the first 100 candidates is free.
        QString candidate = name;
        // With "Turn" and "Turn1" taken, the name becomes "Turn2".
        for (int n = 1; taken.count(candidate); ++n)
            candidate = name + QString::number(n);
        name = candidate;
        found = true;
    });
    return found;
}

void PlaceTrackMarkerAtSample(AppContext &ctx, int32_t slot, int32_t sample, float halfLength, const QString &name)
{
    trapErrors(ctx, "PlaceTrackMarkerAtSample", [&] {
        const SampleMatrix &m = ctx.store.RunData;
        const int32_t cx = ctx.vars.column(ch::PositionX), cy = ctx.vars.column(ch::PositionY);
        // The direction of travel over the last 0.1 s, never reaching back
        // into the run before (or before row 0).
        const int32_t r = FindRunOfSample(ctx, sample);
        const int32_t earliest = r > 0 ? ctx.store.run(r).RunStart : 0;
        // Ten rows back, but not before the run's first row, so the direction is never taken
        // across a run boundary.
        const int32_t before = std::max(sample - 10, earliest);
        const float x = m.at(sample, cx), y = m.at(sample, cy);
        const float dx = x - m.at(before, cx), dy = y - m.at(before, cy);
        // Atan2(dx, dy) is the bearing from +Y towards +X; a quarter turn less points across the
        // path, and the two ends lie halfLength either side of the row's position.
        const float across = kv::Atan2(dx, dy) - kPi / 2.0f;
        TrackMarker &t = marker(ctx, slot);
        t.Name = name;
        t.X1 = x - halfLength * std::sin(across);
        t.Y1 = y - halfLength * std::cos(across);
        t.X2 = x + halfLength * std::sin(across);
        t.Y2 = y + halfLength * std::cos(across);
    });
}

} // namespace track
