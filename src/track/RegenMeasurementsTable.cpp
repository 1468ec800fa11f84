#include "track/RegenMeasurementsTable.h"

#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "track/SectorsAndLaps.h"
#include "core/TableGrid.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace track {

namespace {

const QString kCompleteLaps = QStringLiteral("Complete Laps");

// The crossings of one marker by one run, counted from 1 as the lists hold
// them. A list the refresh has not grown to this run yet counts as none.
struct Crossings {
    const int32_t *rows = nullptr; // rows[1..count]
    int32_t count = 0;
    int32_t operator()(int32_t k) const { return rows[k]; }
};

Crossings crossingsOf(const RunStore &s, int32_t slot, int32_t run)
{
    const TrackMarker &m = s.TrackMarkers.at(size_t(slot));
    const auto &lists = m.Crossings.items;
    if (run < 0 || size_t(run) >= lists.size())
        return {};
    const TrackMarkerCrossing &c = lists[size_t(run)];
    const auto &rows = c.Samples.items;
    const int32_t count = std::clamp<int32_t>(c.Count, 0, std::max<int32_t>(int32_t(rows.size()) - 1, 0));
    return {rows.data(), count};
}

// The first slot 1..99 of that name, 100 when none (an empty name names no
// marker: free slots have empty names).
int32_t markerSlot(const RunStore &s, const QString &name)
{
    if (name.isEmpty())
        return 100;
    for (int32_t m = 1; m <= 99; ++m)
        if (s.TrackMarkers[size_t(m)].Name == name)
            return m;
    return 100;
}

// The end of the stretch that starts at start: the end marker's first
// crossing at or after it, or its next one when that is start itself (a
// definition from a marker to itself). 0 when there is none.
int32_t stretchEnd(const Crossings &E, int32_t start)
{
    if (E.count < 1)
        return 0;
    int32_t q = 1;
    while (q < E.count && E(q) < start)
        ++q;
    if (E(q) == start && q < E.count)
        ++q;
    return E(q);
}

// A cell's value to 4 significant digits. A value that is no number (a
// channel holding infinity or NaN, a statistic over it) leaves its cell
// empty: FormToSD refuses it, and the refusal would end the whole rebuild.
QString cellText(float value) { return std::isfinite(value) ? kv::FormToSD(value, 4) : QString(); }

// The lap's time in the user's own number format, "62.41s" or "62,41s".
QString lapDuration(float seconds)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(seconds), 'f', 2) + QLatin1Char('s');
}

class Engine {
public:
    Engine(AppContext &ctx, TableGrid &grid, bool graph, bool highlight, bool lapTable, GraphRequester *requester,
           TableValues *values)
        : m_ctx(ctx), m_s(ctx.store), m_grid(grid), m_graph(graph), m_highlight(highlight), m_lapTable(lapTable),
          m_requester(requester), m_values(values), m_time(ctx.store.RunData.column(ctx.vars.column(ch::Time)))
    {
    }

    void run(int32_t first, int32_t last)
    {
        layOutRows();
        for (int32_t i = 1; i <= 5; ++i)
            m_s.HighlightedSections[size_t(i)].Active = false;
        if (requesting())
            m_requester->startRequest();

        int32_t lap = CheckForLapMarker(m_ctx);
        if (lap == -1)
            lap = 100;
        m_lapLayout = lap < 100 && !m_s.TrackMarkers[size_t(lap)].Name.isEmpty();
        if (m_lapLayout) {
            m_lapSlot = lap;
            writeLapLabels();
        } else {
            for (int32_t r = 1; r <= m_s.NumRuns; ++r)
                m_grid.setText(m_offset[size_t(r - 1)], 0, m_s.run(r).Name);
        }
        sizeLabelColumn();
        for (int32_t i = first; i <= last; ++i)
            writeHeader(i);
        for (int32_t i = first; i <= last; ++i)
            writeValues(i);

        if (requesting() && (m_lastResult == 1 || m_lastResult == 2))
            m_requester->showRequestedWindow(m_lastResult);
        m_ctx.events().yield();
        if (m_highlight)
            if (ManagedWindow *map = m_ctx.windows.loaded(QStringLiteral("frmTrackMap")))
                map->refresh();
    }

private:
    bool requesting() const { return (m_graph || m_highlight) && m_requester; }

    // Rows of the crossing layout: run r's rows begin at offset(r - 1), one
    // per crossing of the most crossed marker, then an empty row.
    void layOutRows()
    {
        m_offset.assign(size_t(m_s.NumRuns) + 1, 0);
        m_offset[0] = 2;
        for (int32_t r = 1; r <= m_s.NumRuns; ++r) {
            int32_t most = 0;
            for (int32_t m = 0; m <= 100; ++m)
                if (!m_s.TrackMarkers[size_t(m)].Name.isEmpty())
                    most = std::max(most, crossingsOf(m_s, m, r).count);
            m_offset[size_t(r)] = m_offset[size_t(r - 1)] + most + 1;
        }
        m_grid.setRows(m_offset[size_t(m_s.NumRuns)] + 1);
    }

    float T(int32_t row) const { return m_time[row]; }

    // Column 0 of the lap layout: each run's name, a row per lap with its
    // time (" (f)" on the first of the fastest), an empty row.
    void writeLapLabels()
    {
        const QString lapName = m_s.TrackMarkers[size_t(m_lapSlot)].Name;
        const QString timeName = m_ctx.vars.entry(ch::Time).Name;
        m_runRow.assign(size_t(m_s.NumRuns) + 1, 0);
        int32_t row = 1;
        for (int32_t r = 1; r <= m_s.NumRuns; ++r) {
            m_runRow[size_t(r)] = row;
            const Crossings L = crossingsOf(m_s, m_lapSlot, r);
            checkRows(L);
            int32_t fastest = 0;
            float best = 1e20f;
            for (int32_t k = 2; k <= L.count; ++k) {
                const float d = T(L(k)) - T(L(k - 1));
                if (d < best) {
                    best = d;
                    fastest = k;
                }
            }
            for (int32_t k = 1; k <= L.count; ++k) {
                if (k == 1) {
                    m_grid.setText(row++, 0, QStringLiteral("Run \"") + m_s.run(r).Name + QLatin1Char('"'));
                    continue;
                }
                QString label = QStringLiteral("Lap ") + QString::number(k - 1) + QStringLiteral(", ") +
                                lapDuration(T(L(k)) - T(L(k - 1)));
                if (k == fastest)
                    label += QStringLiteral(" (f)");
                m_grid.setText(row, 0, label);
                if (m_values)
                    m_values->laps.push_back({row, r, k - 1, L(k - 1), L(k), T(L(k)) - T(L(k - 1))});
                MeasurementDef &scratch = m_s.MeasurementDefs[0];
                scratch = MeasurementDef{QString(), timeName, lapName, lapName};
                request(row, 0, L(k - 1), L(k), kCompleteLaps, timeName, 0, k - 1, r);
                ++row;
            }
            ++row;
        }
    }

    // Every crossing row lies in the sample matrix before it is read.
    void checkRows(const Crossings &c) const
    {
        for (int32_t k = 1; k <= c.count; ++k)
            if (c(k) < 0 || c(k) > m_s.RunData.lastRow())
                throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }

    void sizeLabelColumn()
    {
        m_ctx.DebugLog(QStringLiteral("Set the column width of the lap time column"));
        m_grid.setColWidth(0, 100);
        for (int32_t row = 1; row < m_grid.rows(); ++row)
            if (!m_grid.text(row, 0).isEmpty())
                m_grid.setColWidth(
                    0, std::trunc(double(kv::FindMax(float(m_grid.colWidth(0)), float(AutoSetColWidth(row, 0, m_grid))))));
    }

    void writeHeader(int32_t i)
    {
        const MeasurementDef &d = m_s.MeasurementDefs.at(size_t(i));
        if (m_lapTable) {
            m_grid.setText(0, i, d.Kind);
            return;
        }
        if (d.Kind == kValueOf)
            m_grid.setText(0, i, d.Kind + QLatin1Char(' ') + d.Variable + QStringLiteral(" at ") + d.StartMarker);
        else if (!d.Kind.isEmpty())
            m_grid.setText(0, i,
                           d.Kind + QLatin1Char(' ') + d.Variable + QStringLiteral(" from ") + d.StartMarker +
                               QStringLiteral(" to ") + d.EndMarker);
        if (!m_grid.text(0, i).isEmpty())
            m_grid.setColWidth(i, AutoSetColWidth(0, i, m_grid));
    }

    void writeValues(int32_t i)
    {
        const MeasurementDef &d = m_s.MeasurementDefs.at(size_t(i));
        if (d.Kind.isEmpty())
            return;
        const bool valueOf = d.Kind == kValueOf;
        const int32_t startSlot = markerSlot(m_s, d.StartMarker);
        const int32_t endSlot = markerSlot(m_s, d.EndMarker);
        if (startSlot == 100 || (!valueOf && endSlot == 100)) {
            m_grid.setText(1, i, QString());
            return;
        }
        const int32_t column = m_ctx.vars.FindVarIndex(d.Variable);
        const float *x = m_s.RunData.column(column);
        for (int32_t r = 1; r <= m_s.NumRuns; ++r) {
            const Crossings S = crossingsOf(m_s, startSlot, r);
            const Crossings E = valueOf ? Crossings{} : crossingsOf(m_s, endSlot, r);
            checkRows(S);
            checkRows(E);
            if (m_lapLayout)
                lapValues(i, d, r, S, E, x, column);
            else
                crossingValues(i, d, r, S, E, x, column);
        }
    }

    // One row per lap j (from the lap marker's j-th crossing to its next):
    // the stretch from the start marker's first crossing in the lap to the
    // end marker's next crossing, which may lie in a later lap but not after
    // the run's last lap-marker crossing. A lap in which the start marker is
    // not crossed has no value.
    void lapValues(int32_t i, const MeasurementDef &d, int32_t r, const Crossings &S, const Crossings &E,
                   const float *x, int32_t column)
    {
        const bool valueOf = d.Kind == kValueOf;
        if (S.count < 1 || (!valueOf && E.count < 1))
            return;
        const Crossings L = crossingsOf(m_s, m_lapSlot, r);
        int32_t p = 1;
        for (int32_t j = 1; j <= L.count - 1; ++j) {
            const int32_t row = m_runRow[size_t(r)] + j;
            while (p < S.count && S(p) < L(j))
                ++p;
            const int32_t start = S(p);
            if (start < L(j) || start >= L(j + 1))
                continue;
            if (valueOf) {
                setValue(row, i, x[start]);
                continue;
            }
            const int32_t end = stretchEnd(E, start);
            if (!(start < end && end <= L(L.count)))
                continue;
            setValue(row, i, CalcRunStat(m_ctx, start, end, d.Kind, column));
            request(row, i, start, end, d.Kind, d.Variable, i, p, r);
        }
    }

    void setValue(int32_t row, int32_t col, float value)
    {
        m_grid.setText(row, col, cellText(value));
        if (m_values && std::isfinite(value))
            m_values->cells[{row, col}] = value;
    }

    // One row per crossing p of the start marker, from the run's first row.
    void crossingValues(int32_t i, const MeasurementDef &d, int32_t r, const Crossings &S, const Crossings &E,
                        const float *x, int32_t column)
    {
        const int32_t base = m_offset[size_t(r - 1)];
        if (d.Kind == kValueOf) {
            for (int32_t p = 1; p <= S.count; ++p)
                setValue(base + p - 1, i, x[S(p)]);
            return;
        }
        if (S.count < 1 || E.count < 1)
            return;
        for (int32_t p = 1; p <= S.count; ++p) {
            const int32_t start = S(p);
            const int32_t end = stretchEnd(E, start);
            if (start >= end)
                continue;
            const int32_t row = base + p - 1;
            setValue(row, i, CalcRunStat(m_ctx, start, end, d.Kind, column));
            request(row, i, start, end, d.Kind, d.Variable, i, p, r);
        }
    }

    // A marked cell's stretch goes to the requester in request mode, five
    // cells at most.
    void request(int32_t row, int32_t col, int32_t start, int32_t end, const QString &kind, const QString &channel,
                 int32_t definition, int32_t lap, int32_t r)
    {
        if (!requesting() || m_requested >= kMaxRequestedCells)
            return;
        m_grid.Row = row;
        m_grid.Col = col;
        if (!m_grid.isMarked(row, col))
            return;
        ++m_requested;
        m_lastResult = m_requester->RequestGraph(
            CellRequest{start, end, kind, channel, m_graph, m_highlight, definition, lap, r});
    }

    AppContext &m_ctx;
    RunStore &m_s;
    TableGrid &m_grid;
    const bool m_graph, m_highlight, m_lapTable;
    GraphRequester *m_requester;
    TableValues *m_values;
    const float *m_time;
    std::vector<int32_t> m_offset; // crossing layout: offset(r)
    std::vector<int32_t> m_runRow; // lap layout: run r's name row
    bool m_lapLayout = false;
    int32_t m_lapSlot = 0;
    int32_t m_requested = 0;
    int32_t m_lastResult = 0;
};

} // namespace

void RegenerateTable(AppContext &ctx, TableGrid &grid, bool graphRequest, bool highlightRequest, int32_t first,
                     int32_t last, bool lapTable, GraphRequester *requester, TableValues *values)
{
    trapErrors(ctx, "RegenerateTable", [&] {
        ShowPleaseWait(ctx, QStringLiteral("Re-Calculating Table"));
        struct Hide {
            const AppContext &ctx;
            ~Hide() { skipErrors([&] { HidePleaseWait(ctx); }); }
        } hide{ctx};
        first = std::max(first, 0);
        last = std::min({last, grid.cols() - 1, 100});
        Engine(ctx, grid, graphRequest, highlightRequest, lapTable, requester, values).run(first, last);
    });
}

} // namespace track
