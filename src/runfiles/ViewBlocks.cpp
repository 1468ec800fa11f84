/*
 * Reads and writes the result windows' view blocks as fixed-length runs of TaggedValues. Each
 * block's layout is written once, as a template over the direction. The same field function runs
 * with a ValueList to build values from a state, or with a ValueCursor to take values into one, so
 * the writer and the reader walk the same order. Fixed blocks are read whole and then walked. The
 * track map and dashboard blocks read a count first, because it decides where later members sit or
 * how many slots follow. writeAnalysisViews and readAnalysisViews chain all blocks in one order,
 * and the reader stops at the first count or block it cannot read.
 */
#include "runfiles/ViewBlocks.h"

#include "common/BinaryIO.h"
#include "common/KvError.h"

#include <algorithm>
#include <cmath>

namespace runfile {

namespace {

// The empty text, padding of the track map, dashboard and table blocks.
const QString kEmpty;

// Each block's values are listed once, in a template over the direction:
// ValueList builds the values from a state, ValueCursor takes them into one.
// So a writer and its reader cannot disagree on the order.

// Builds a block value by value, each with the type code of its kind.
class ValueList {
public:
    // A check is stored as a 16-bit 0 or 1, the only two numbers ValueCursor::check accepts back.
    void check(bool v) { m_values.push_back(TaggedValue::fromInt16(v ? 1 : 0)); }
    void text(const QString &v) { m_values.push_back(TaggedValue::fromText(v)); }
    void single(float v) { m_values.push_back(TaggedValue::fromSingle(v)); }
    void state(int16_t v) { m_values.push_back(TaggedValue::fromInt16(v)); }
    void count(int32_t v) { m_values.push_back(TaggedValue::fromInt32(v)); }
    void flag(bool v) { m_values.push_back(TaggedValue::fromFlag(v)); }
    // Padding whose values the reader checks, and padding it skips.
    void pad(const QString &padding, int n)
    {
        for (int i = 0; i < n; ++i)
            text(padding);
    }
    // On writing, both kinds of padding are the same values; only the reader differs, checking pad
    // and ignoring skippedPad.
    void skippedPad(const QString &padding, int n) { pad(padding, n); }

    // Moves the values out; each ValueList here is taken exactly once.
    std::vector<TaggedValue> take() { return std::move(m_values); }

private:
    std::vector<TaggedValue> m_values;
};

// Takes a block's values in order into the members of a state. A value the
// member cannot take leaves the member alone; values past the end are empty.
class ValueCursor {
public:
    // Holds a reference, not a copy, so the vector must outlive the cursor; every caller here
    // keeps both as locals in one scope.
    explicit ValueCursor(const std::vector<TaggedValue> &values) : m_values(values) {}

    int badPadding() const { return m_bad; }

    void check(bool &m)
    {
        take([&](const TaggedValue &v) {
            const int16_t x = v.toInt16();
            // Any other number, such as 2 or -1, leaves the flag as it was.
            if (x == 0 || x == 1)
                m = x == 1;
        });
    }
    void text(QString &m) { m = next().toText(); }
    // Infinity and NaN are no view (a centre or a size of NaN would reach
    // the window's whole-number geometry): the member keeps its default.
    void single(float &m)
    {
        take([&](const TaggedValue &v) {
            const float x = v.toSingle();
            if (std::isfinite(x))
                m = x;
        });
    }
    void state(int16_t &m)
    {
        take([&](const TaggedValue &v) {
            const int16_t x = v.toInt16();
            // A stored 3, for example, leaves the state at its default or at the base state's
            // value.
            if (x >= StateNormal && x <= StateMaximised)
                m = x;
        });
    }
    void count(int32_t &m)
    {
        take([&](const TaggedValue &v) { m = v.toInt32(); });
    }
    void flag(bool &m)
    {
        take([&](const TaggedValue &v) { m = v.toFlag(); });
    }
    // Each padding value that is not the padding text counts as bad.
    void pad(const QString &padding, int n)
    {
        for (int i = 0; i < n; ++i)
            if (next().toText() != padding)
                ++m_bad;
    }
    // Takes n values whatever they hold, so nothing here counts as bad padding.
    void skippedPad(const QString &, int n)
    {
        for (int i = 0; i < n; ++i)
            next();
    }

private:
    const TaggedValue &next()
    {
        // Past the end it returns one shared default value instead of indexing beyond the vector,
        // and m_pos stops advancing.
        static const TaggedValue kMissing;
        return m_pos < m_values.size() ? m_values[m_pos++] : kMissing;
    }
    template <class Apply>
    void take(Apply apply)
    {
        const TaggedValue &v = next();
        // The value is consumed before the conversion is tried, so a refused value never shifts
        // the members after it.
        try {
            apply(v);
        } catch (const KvError &) {
            // Overflow or type mismatch: the member keeps its value.
        }
    }

    const std::vector<TaggedValue> &m_values;
    size_t m_pos = 0;
    int m_bad = 0;
};

// The graph blocks store Left first, the other blocks Top first.
template <class Io, class Placement>
void placementLeftFirst(Io &io, Placement &p)
{
    // Five values in all; reading a placement with the other helper would swap Left and Top.
    io.single(p.Left);
    io.single(p.Top);
    io.single(p.Width);
    io.single(p.Height);
    io.state(p.WindowState);
}

template <class Io, class Placement>
void placementTopFirst(Io &io, Placement &p)
{
    io.single(p.Top);
    io.single(p.Left);
    io.single(p.Width);
    io.single(p.Height);
    io.state(p.WindowState);
}

// Graph block: 21 header values (seven checks, two texts, the five-value placement, two checks,
// five skipped values), then 18 per series for five series, giving 111. The 89 checked padding
// values bring it to kGraphBlockValues, 200.
template <class Io, class Graph>
void graphFields(Io &io, Graph &s)
{
    io.check(s.MultipleXAxis);
    io.check(s.LimitVariables);
    io.check(s.JoinPoints);
    io.check(s.ShowGrid);
    io.check(s.DispCircGrid);
    io.check(s.RealTimeUpdate);
    io.check(s.FastPlot);
    io.text(s.MaximumPoints);
    io.text(s.MainTitle);
    placementLeftFirst(io, s.Placement);
    io.check(s.SelectMultiNearestChk);
    io.check(s.DispTrackMarkers);
    // These five values are never checked, so any content here is accepted.
    io.skippedPad(kBlankData, 5);
    for (auto &k : s.Series) {
        io.text(k.SelYAxis);
        io.check(k.ActivateYAxis);
        io.text(k.MinYAxis);
        io.check(k.AutoMinY);
        io.text(k.MaxYAxis);
        io.check(k.AutoMaxY);
        io.text(k.LimitVar);
        io.check(k.DisplayIf);
        io.text(k.LimitVarMin);
        io.text(k.LimitVarMax);
        io.text(k.AxisRun);
        io.text(k.SelXAxis);
        io.text(k.MinXAxis);
        io.check(k.AutoMinX);
        io.text(k.MaxXAxis);
        io.check(k.AutoMaxX);
        io.text(k.AxisTitle);
        io.check(k.ZeroBaseXAxis);
    }
    io.pad(kBlankData, 89);
}

// Bar chart block: 14 header values, the placement (19), six skipped values (25), five series of
// five (50) and 150 checked padding values, 200 in all.
template <class Io, class BarChart>
void barChartFields(Io &io, BarChart &s)
{
    io.text(s.DisplayVar);
    io.check(s.AutoMin);
    io.text(s.DispVarMin);
    io.check(s.AutoMax);
    io.text(s.DispVarMax);
    io.text(s.ConstrainVar);
    io.check(s.Constrain);
    io.check(s.ShowGrid);
    io.check(s.MultiBar);
    io.check(s.PercentFreq);
    io.check(s.ShowBars);
    io.check(s.ShowLines);
    io.text(s.BinCount);
    io.text(s.MainTitle);
    placementLeftFirst(io, s.Placement);
    io.skippedPad(kBlankData, 6);
    for (auto &k : s.Series) {
        io.check(k.AxisEnabled);
        io.text(k.AxisRun);
        io.text(k.ConstrainMin);
        io.text(k.ConstrainMax);
        io.text(k.AxisTitle);
    }
    io.pad(kBlankData, 150);
}

// The track map block around its run texts: the values before the run
// count, and the view members and placement after the texts.
template <class Io, class Map>
void trackMapOptions(Io &io, Map &s)
{
    // Nine values plus the four DashVar texts: 13, which kTrackMapOptions must equal.
    io.text(s.VarToAdd);
    io.check(s.ShowVariable);
    io.text(s.NumOfTicks);
    io.text(s.MapColorVar);
    io.check(s.ShowGVectors);
    io.check(s.ReverseGVectors);
    io.check(s.ShowReferenceLap);
    io.check(s.AutoPan);
    io.text(s.RunsDisplayed);
    for (auto &d : s.DashVar)
        io.text(d);
}

template <class Io, class Map>
void trackMapView(Io &io, Map &s)
{
    // Four singles and the placement make nine values, matching kTrackMapView. Changing either
    // field list without its constant would break the 200-value length.
    io.single(s.ViewScale);
    io.single(s.MapRotation);
    io.single(s.MapCentreX);
    io.single(s.MapCentreY);
    placementTopFirst(io, s.Placement);
}

// 200 - 13 - 1 - 9 leaves 177 values after the count. The stored run texts come first and padding
// fills the rest, so a block has 200 values whatever the count.
constexpr int kTrackMapOptions = 13;
constexpr int kTrackMapView = 9;
// The run texts share these values with the padding.
constexpr int kTrackMapRunTexts = kTrackMapBlockValues - kTrackMapOptions - 1 - kTrackMapView; // 177

// An open dashboard's values after its flag.
template <class Io, class Dash>
void dashboardFields(Io &io, Dash &d)
{
    // Caption, colour and placement are seven values. With 43 padding texts and the open flag, an
    // open slot takes 51 values, the same length a closed slot pads to.
    io.text(d.Caption);
    io.count(d.BackColor);
    placementTopFirst(io, d.Placement);
    io.pad(kEmpty, 43);
}

template <class Io, class Table>
void performanceTableFields(Io &io, Table &s)
{
    // Four texts, the five-value placement and 91 padding values make 100.
    io.text(s.RunNameTxt);
    io.text(s.StartTimeTxt);
    io.text(s.EndTimeTxt);
    io.text(s.TriggerGTxt);
    placementTopFirst(io, s.Placement);
    io.pad(kBlankData, 91);
}

template <class Io, class Table>
void measurementsTableFields(Io &io, Table &s)
{
    // With the five-value placement, this gives the six values of kMeasurementsTableBlockValues.
    io.skippedPad(kEmpty, 1); // always the empty text
    placementTopFirst(io, s.Placement);
}

template <class Io, class Results>
void summaryResultsFields(Io &io, Results &s)
{
    // The placement alone gives the five values of kSummaryResultsBlockValues.
    placementTopFirst(io, s.Placement);
}

void writeValues(BinaryWriter &w, const std::vector<TaggedValue> &values)
{
    for (const TaggedValue &v : values)
        SaveValFile(v, w);
}

// Appends n values read from the file; false at a value of unknown type.
bool readValues(BinaryReader &r, int n, std::vector<TaggedValue> &out)
{
    // On failure, values already read stay appended to out; every caller then drops the whole
    // list.
    for (int i = 0; i < n; ++i) {
        auto v = LoadValFile(r);
        if (!v)
            return false;
        out.push_back(std::move(*v));
    }
    return true;
}

std::optional<std::vector<TaggedValue>> readValues(BinaryReader &r, int n)
{
    std::vector<TaggedValue> out;
    // Every n passed here is a positive block constant, so the cast cannot wrap.
    out.reserve(static_cast<size_t>(n));
    if (!readValues(r, n, out))
        return std::nullopt;
    return out;
}

// A count or flag of the file that decides what follows; nothing when it is
// damaged or cannot be converted.
template <class T>
std::optional<T> readAs(BinaryReader &r, T (TaggedValue::*convert)() const)
{
    const auto v = LoadValFile(r);
    if (!v)
        return std::nullopt;
    // Unlike ValueCursor::take, which keeps the member when a conversion fails, a failure here
    // makes the caller stop.
    try {
        return ((*v).*convert)();
    } catch (const KvError &) {
        return std::nullopt;
    }
}

std::optional<int32_t> readCount(BinaryReader &r) { return readAs(r, &TaggedValue::toInt32); }
std::optional<bool> readFlag(BinaryReader &r) { return readAs(r, &TaggedValue::toFlag); }

// Fewest bytes a value takes in a file: a type code alone.
constexpr int64_t kMinValueSize = 2;

// A block of n values in the file, read into a state by its field list.
template <class State, class Fields>
std::optional<BlockRead<State>> readFixedBlock(BinaryReader &r, int n, Fields fields)
{
    const auto values = readValues(r, n);
    if (!values)
        return std::nullopt;
    // The state starts from its defaults, so any refused value leaves that member at its default.
    BlockRead<State> out;
    ValueCursor c(*values);
    fields(c, out.state);
    out.badPadding = c.badPadding();
    return out;
}

template <class State, class Fields>
void writeFixedBlock(BinaryWriter &w, const State &s, Fields fields)
{
    ValueList v;
    fields(v, s);
    writeValues(w, v.take());
}

} // namespace

std::vector<TaggedValue> graphBlockValues(const GraphViewState &s)
{
    ValueList v;
    graphFields(v, s);
    return v.take();
}

BlockRead<GraphViewState> graphFromBlockValues(const std::vector<TaggedValue> &values, GraphViewState s)
{
    ValueCursor c(values);
    graphFields(c, s);
    return {std::move(s), c.badPadding()};
}

std::vector<TaggedValue> barChartBlockValues(const BarChartViewState &s)
{
    ValueList v;
    barChartFields(v, s);
    return v.take();
}

BlockRead<BarChartViewState> barChartFromBlockValues(const std::vector<TaggedValue> &values, BarChartViewState s)
{
    ValueCursor c(values);
    barChartFields(c, s);
    return {std::move(s), c.badPadding()};
}

void writeXYGraphBlock(BinaryWriter &w, const GraphViewState &s) { writeValues(w, graphBlockValues(s)); }

std::optional<BlockRead<GraphViewState>> readXYGraphBlock(BinaryReader &r)
{
    return readFixedBlock<GraphViewState>(r, kGraphBlockValues, [](auto &io, auto &s) { graphFields(io, s); });
}

void writeBarChartBlock(BinaryWriter &w, const BarChartViewState &s) { writeValues(w, barChartBlockValues(s)); }

std::optional<BlockRead<BarChartViewState>> readBarChartBlock(BinaryReader &r)
{
    return readFixedBlock<BarChartViewState>(r, kBarChartBlockValues, [](auto &io, auto &s) { barChartFields(io, s); });
}

void writeTrackMapBlock(BinaryWriter &w, const TrackMapViewState &s)
{
    // Out-of-range counts are clamped: 12 is written as 10, and -1 as 0. The padding after the
    // view is then 177 - n, so the block stays 200 values.
    const int32_t n = std::clamp(s.RunSlotCount, 0, kMaxDisplaySlots);
    ValueList v;
    trackMapOptions(v, s);
    v.count(n);
    for (int32_t i = 0; i < n; ++i)
        v.text(s.RunToDisplay[static_cast<size_t>(i)]);
    trackMapView(v, s);
    v.pad(kEmpty, kTrackMapRunTexts - n);
    writeValues(w, v.take());
}

std::optional<BlockRead<TrackMapViewState>> readTrackMapBlock(BinaryReader &r)
{
    std::vector<TaggedValue> values;
    values.reserve(kTrackMapBlockValues);
    // The options and the count, 14 values, are read first, because the count decides where the
    // run texts end and the view members start.
    if (!readValues(r, kTrackMapOptions + 1, values))
        return std::nullopt;
    int32_t stored = 0;
    try {
        // A count that cannot be converted makes the block unreadable rather than defaulted, since
        // every later position depends on it.
        stored = values.back().toInt32();
    } catch (const KvError &) {
        return std::nullopt;
    }
    // A larger count cannot have been written in a block of 200 values.
    if (stored < 0 || stored > kTrackMapRunTexts)
        return std::nullopt;
    // The remaining 186 values; with the 14 already read, the list holds all 200.
    if (!readValues(r, kTrackMapBlockValues - kTrackMapOptions - 1, values))
        return std::nullopt;

    BlockRead<TrackMapViewState> out;
    TrackMapViewState &s = out.state;
    ValueCursor c(values);
    trackMapOptions(c, s);
    c.skippedPad(kEmpty, 1); // the count, taken above
    s.RunSlotCount = std::min(stored, kMaxDisplaySlots);
    // Every stored text is taken to keep the position. For example, a count of 12 keeps texts 0 to
    // 9 and drops 10 and 11. It sets RunSlotCount to 10 and then checks 177 - 12 = 165 padding
    // values.
    for (int32_t i = 0; i < stored; ++i) {
        QString run;
        c.text(run);
        if (i < kMaxDisplaySlots)
            s.RunToDisplay[static_cast<size_t>(i)] = run;
    }
    trackMapView(c, s);
    c.pad(kEmpty, kTrackMapRunTexts - stored);
    out.badPadding = c.badPadding();
    return out;
}

void writeDashboardBlock(BinaryWriter &w, const DashboardsViewState &s)
{
    // Each slot written is its flag plus 50 values, open or closed, so the block is 1 + 51 × n
    // values.
    const int32_t n = std::clamp(s.RunSlotCount, 0, kMaxDisplaySlots);
    ValueList v;
    v.count(n);
    for (int32_t slot = 0; slot < n; ++slot) {
        const auto &dash = s.Slots[static_cast<size_t>(slot)];
        v.flag(dash.has_value());
        if (dash)
            dashboardFields(v, *dash);
        else
            v.pad(kEmpty, kDashboardSlotValues - 1);
    }
    writeValues(w, v.take());
}

std::optional<BlockRead<DashboardsViewState>> readDashboardBlock(BinaryReader &r)
{
    const auto stored = readCount(r);
    // The product is widened to 64 bits so a huge count cannot overflow before fits refuses it.
    if (!stored || *stored < 0 || !r.fits(int64_t(*stored) * kDashboardSlotValues, kMinValueSize))
        return std::nullopt;
    BlockRead<DashboardsViewState> out;
    out.state.RunSlotCount = std::min(*stored, kMaxDisplaySlots);
    // All stored slots are read, even past the tenth, so the reader ends exactly at the block's
    // end.
    for (int32_t slot = 0; slot < *stored; ++slot) {
        const auto values = readValues(r, kDashboardSlotValues);
        if (!values)
            return std::nullopt;
        ValueCursor c(*values);
        // An unreadable flag is taken as a closed slot; the slot's length is
        // the same either way.
        bool open = false;
        c.flag(open);
        if (open) {
            DashboardViewState dash;
            // The slot index comes from the position in the block, not from a stored value.
            dash.SlotIndex = slot;
            dashboardFields(c, dash);
            if (slot < kMaxDisplaySlots)
                out.state.Slots[static_cast<size_t>(slot)] = std::move(dash);
        } else {
            c.pad(kEmpty, kDashboardSlotValues - 1);
        }
        // Padding faults are summed over all slots, including dropped ones.
        out.badPadding += c.badPadding();
    }
    return out;
}

void writePerformanceTableBlock(BinaryWriter &w, const PerformanceTableViewState &s)
{
    writeFixedBlock(w, s, [](auto &io, auto &t) { performanceTableFields(io, t); });
}

std::optional<BlockRead<PerformanceTableViewState>> readPerformanceTableBlock(BinaryReader &r)
{
    return readFixedBlock<PerformanceTableViewState>(r, kPerformanceTableBlockValues,
                                                     [](auto &io, auto &t) { performanceTableFields(io, t); });
}

void writeMeasurementsTableBlock(BinaryWriter &w, const MeasurementsTableViewState &s)
{
    writeFixedBlock(w, s, [](auto &io, auto &t) { measurementsTableFields(io, t); });
}

std::optional<BlockRead<MeasurementsTableViewState>> readMeasurementsTableBlock(BinaryReader &r)
{
    return readFixedBlock<MeasurementsTableViewState>(r, kMeasurementsTableBlockValues,
                                                      [](auto &io, auto &t) { measurementsTableFields(io, t); });
}

void writeSummaryResultsBlock(BinaryWriter &w, const SummaryResultsViewState &s)
{
    writeFixedBlock(w, s, [](auto &io, auto &t) { summaryResultsFields(io, t); });
}

std::optional<BlockRead<SummaryResultsViewState>> readSummaryResultsBlock(BinaryReader &r)
{
    return readFixedBlock<SummaryResultsViewState>(r, kSummaryResultsBlockValues,
                                                   [](auto &io, auto &t) { summaryResultsFields(io, t); });
}

void writeAnalysisViews(BinaryWriter &w, const AnalysisViews &views)
{
    // Counts come from the vector sizes. This order must match the order in which
    // readAnalysisViews reads.
    SaveValFile(TaggedValue::fromInt32(static_cast<int32_t>(views.BarCharts.size())), w);
    for (const BarChartViewState &b : views.BarCharts)
        writeBarChartBlock(w, b);
    SaveValFile(TaggedValue::fromInt32(static_cast<int32_t>(views.Graphs.size())), w);
    for (const GraphViewState &g : views.Graphs)
        writeXYGraphBlock(w, g);

    // A single window is its open flag, followed by its block only when the flag is true.
    auto single = [&w](const auto &state, auto write) {
        SaveValFile(TaggedValue::fromFlag(state.has_value()), w);
        if (state)
            write(w, *state);
    };
    single(views.TrackMap, writeTrackMapBlock);
    single(views.PerformanceTable, writePerformanceTableBlock);
    single(views.MeasurementsTable, writeMeasurementsTableBlock);
    writeDashboardBlock(w, views.Dashboards);
    single(views.SummaryResults, writeSummaryResultsBlock);
}

AnalysisViewsRead readAnalysisViews(BinaryReader &r)
{
    AnalysisViewsRead out;
    AnalysisViews &v = out.views;

    // Each step reads one count or block; false stops the reading as damaged.
    auto logBad = [&out](int bad, const char *line) {
        // A null line logs nothing. It is used for the measurement table and summary results,
        // whose blocks check no padding, so their count is 0 anyway.
        for (int i = 0; line && i < bad; ++i)
            out.loadErrors << QString::fromLatin1(line);
    };
    auto list = [&](auto &states, auto readBlock, int blockValues, const char *line) {
        const auto n = readCount(r);
        // The count is checked against the bytes left for blockValues values per block before any
        // block is read.
        if (!n || *n < 0 || !r.fits(int64_t(*n) * blockValues, kMinValueSize))
            return false;
        for (int32_t k = 0; k < *n; ++k) {
            auto block = readBlock(r);
            if (!block)
                return false;
            logBad(block->badPadding, line);
            // Blocks read before a failure stay in states, so a damaged file still yields the
            // windows read so far.
            states.push_back(std::move(block->state));
        }
        return true;
    };
    auto single = [&](auto &state, auto readBlock, const char *line) {
        const auto open = readFlag(r);
        if (!open)
            return false;
        if (!*open)
            return true;
        auto block = readBlock(r);
        if (!block)
            return false;
        logBad(block->badPadding, line);
        state = std::move(block->state);
        return true;
    };
    auto dashboards = [&] {
        auto block = readDashboardBlock(r);
        if (!block)
            return false;
        logBad(block->badPadding, "Load error in LoadDashBoard");
        v.Dashboards = std::move(block->state);
        return true;
    };

    // The && chain stops at the first failing step, leaving every later view at its default;
    // damaged then records that failure.
    out.damaged = !(list(v.BarCharts, readBarChartBlock, kBarChartBlockValues, "Load error in LoadHistogram") &&
                    list(v.Graphs, readXYGraphBlock, kGraphBlockValues, "Load error in LoadXYGraph") &&
                    single(v.TrackMap, readTrackMapBlock, "Load error in LoadTrackMap") &&
                    single(v.PerformanceTable, readPerformanceTableBlock, "Load error in LoadPerformTable") &&
                    single(v.MeasurementsTable, readMeasurementsTableBlock, nullptr) && dashboards() &&
                    single(v.SummaryResults, readSummaryResultsBlock, nullptr));
    return out;
}

} // namespace runfile
