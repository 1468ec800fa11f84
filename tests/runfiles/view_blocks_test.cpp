/*
 * Tests how each analysis view's state is saved as a block of tagged values and read back. Writers
 * put a block onto a BinaryWriter and readers take it back from a BinaryReader. The helpers build
 * sample states and split written bytes into their TaggedValue list, so a test can count values,
 * check the value at a given position, or change single values and write them again with
 * SaveValFile. The readers must keep the fixed block sizes, leave a member alone when its value is
 * unusable, and count unexpected padding as an error without failing. They must also refuse
 * damaged counts, and the whole AnalysisViews set must read back intact or be marked damaged.
 */
#include "runfiles/ViewBlocks.h"

#include "common/BinaryIO.h"

#include <gtest/gtest.h>
#include <limits>

using namespace runfile;

namespace {

// Every TaggedValue of a byte run, in order; fails the test on an unknown type.
std::vector<TaggedValue> valuesOf(const QByteArray &bytes)
{
    BinaryReader r(bytes);
    std::vector<TaggedValue> out;
    // Reads value after value until the bytes run out, so the result has one entry per value
    // written.
    while (!r.atEnd()) {
        auto v = LoadValFile(r);
        EXPECT_TRUE(v.has_value());
        // Stops on the first unreadable value, because without a valid length the rest of the
        // bytes cannot be split.
        if (!v)
            break;
        out.push_back(*v);
    }
    // A final value that ran past the end of the bytes fails the test here, even though every
    // value before it was read.
    EXPECT_FALSE(r.truncated());
    return out;
}

// Runs any block writer on a fresh writer and returns its bytes, so the table of cases can pair
// each state with its own writer.
template <class State, class Write>
QByteArray written(const State &s, Write write)
{
    BinaryWriter w;
    write(w, s);
    return w.take();
}

// Fills Left, Top, Width and Height with four consecutive numbers from `base`. For example, base
// 120 gives Left 120 and Top 121, which the layout test finds at values 10 and 11.
WindowPlacement placement(float base, int16_t state)
{
    return {base, base + 1, base + 2, base + 3, state};
}

GraphViewState sampleGraph()
{
    GraphViewState g;
    g.MultipleXAxis = true;
    g.FastPlot = true;
    g.MaximumPoints = "5000";
    g.MainTitle = "Lap speeds";
    g.Placement = placement(120, StateMaximised);
    g.DispTrackMarkers = true;
    // All five series are filled, but only series 0 is active with a Y axis. The inactive ones
    // still take their full share of the block.
    for (int k = 0; k < 5; ++k) {
        GraphSeriesState &s = g.Series[size_t(k)];
        s.SelYAxis = k == 0 ? "Speed [kph]" : "";
        s.ActivateYAxis = k == 0;
        s.AxisRun = QString::number(k + 1);
        s.SelXAxis = "Distance [km]";
        s.AutoMaxX = k % 2 == 1;
        s.AxisTitle = "Y" + QString::number(k);
    }
    return g;
}

BarChartViewState sampleBarChart()
{
    BarChartViewState b;
    b.DisplayVar = "Engine Speed [rpm]";
    b.AutoMin = true;
    b.DispVarMax = "9000";
    b.ShowLines = true;
    b.BinCount = "20";
    b.Placement = placement(300, StateMinimised);
    // Only the first and last bar series are set. The first series' five values sit at values 26
    // to 30 of the block.
    b.Series[0] = {true, "1", "0", "50", "Run one"};
    b.Series[4] = {false, "3", "", "", "last"};
    return b;
}

// `slotCount` sets both the stored count and how many RunToDisplay texts are filled, with "1" to
// "n".
TrackMapViewState sampleTrackMap(int32_t slotCount)
{
    TrackMapViewState m;
    m.VarToAdd = "Speed [kph]";
    m.ShowVariable = true;
    m.NumOfTicks = "10";
    m.MapColorVar = "Accel Lateral [g]";
    m.AutoPan = true;
    m.RunsDisplayed = QString::number(slotCount);
    m.DashVar = {"Speed [kph]", "Engine Speed [rpm]", "", "Gear [-]"};
    m.RunSlotCount = slotCount;
    for (int32_t i = 0; i < slotCount; ++i)
        m.RunToDisplay[size_t(i)] = QString::number(i + 1);
    m.ViewScale = 0.75f;
    m.MapRotation = 0.5f;
    m.MapCentreX = -12.5f;
    m.MapCentreY = 40.25f;
    m.Placement = placement(10, StateNormal);
    return m;
}

DashboardsViewState sampleDashboards()
{
    DashboardsViewState d;
    d.RunSlotCount = 3;
    // Only slot 1 of the three holds a dashboard. The block still grows by 51 values for every
    // slot, which the count test checks as 1 + 3 * 51.
    d.Slots[1] = DashboardViewState{1, "Virtual Dashboard: Run 2", 0x00FF8000, placement(50, StateNormal)};
    return d;
}

} // namespace

// Most blocks have a fixed size of 200 values, whatever their content or slot count. The dashboard
// block is the exception: one count plus 51 values per slot.
TEST(ViewBlocks, BlocksHoldTheirFixedNumberOfValues)
{
    const struct {
        const char *block;
        QByteArray bytes;
        size_t values;
    } cases[] = {
        {"graph", written(GraphViewState{}, writeXYGraphBlock), 200},
        {"graph, all series", written(sampleGraph(), writeXYGraphBlock), 200},
        {"bar chart", written(sampleBarChart(), writeBarChartBlock), 200},
        {"track map, 0 slots", written(sampleTrackMap(0), writeTrackMapBlock), 200},
        {"track map, 3 slots", written(sampleTrackMap(3), writeTrackMapBlock), 200},
        {"track map, 10 slots", written(sampleTrackMap(10), writeTrackMapBlock), 200},
        {"dashboards, 3 slots", written(sampleDashboards(), writeDashboardBlock), 1 + 3 * 51},
        {"dashboards, none", written(DashboardsViewState{}, writeDashboardBlock), 1},
        {"performance table", written(PerformanceTableViewState{}, writePerformanceTableBlock), 100},
        {"measurement table", written(MeasurementsTableViewState{}, writeMeasurementsTableBlock), 6},
        {"summary results", written(SummaryResultsViewState{}, writeSummaryResultsBlock), 5},
    };
    // Streams the case name into the failure message, so a wrong count names its block.
    for (const auto &c : cases)
        EXPECT_EQ(valuesOf(c.bytes).size(), c.values) << c.block;
}

TEST(ViewBlocks, EveryBlockReadsBackAsWritten)
{
    // The writer, the reader and the state type vary for each call. Every round trip must end
    // exactly at the end of the bytes and give back an equal state with no padding counted.
    auto roundTrip = [](const auto &state, auto write, auto read) {
        BinaryWriter w;
        write(w, state);
        BinaryReader r(w.data());
        const auto back = read(r);
        EXPECT_TRUE(back.has_value());
        EXPECT_TRUE(r.atEnd());
        if (back) {
            EXPECT_TRUE(back->state == state);
            EXPECT_EQ(back->badPadding, 0) << "padding written by the writer is not an error";
        }
    };
    roundTrip(sampleGraph(), writeXYGraphBlock, readXYGraphBlock);
    roundTrip(sampleBarChart(), writeBarChartBlock, readBarChartBlock);
    roundTrip(sampleTrackMap(3), writeTrackMapBlock, readTrackMapBlock);
    roundTrip(sampleTrackMap(10), writeTrackMapBlock, readTrackMapBlock);
    roundTrip(sampleDashboards(), writeDashboardBlock, readDashboardBlock);
    roundTrip(PerformanceTableViewState{"Run 1", "0", "10.5", "0.2", placement(1, StateMaximised)},
              writePerformanceTableBlock, readPerformanceTableBlock);
    roundTrip(MeasurementsTableViewState{placement(7, StateMinimised)}, writeMeasurementsTableBlock,
              readMeasurementsTableBlock);
    roundTrip(SummaryResultsViewState{placement(9, StateNormal)}, writeSummaryResultsBlock, readSummaryResultsBlock);
}

TEST(ViewBlocks, GraphValuesStandWhereTheLayoutPutsThem)
{
    // Checks positions in the value list without going through bytes.
    const std::vector<TaggedValue> v = graphBlockValues(sampleGraph());
    ASSERT_EQ(v.size(), 200u);
    EXPECT_EQ(v[0], TaggedValue::fromInt16(1)) << "checks are 16-bit 0 or 1";
    EXPECT_EQ(v[1], TaggedValue::fromInt16(0));
    EXPECT_EQ(v[7], TaggedValue::fromText("5000"));
    EXPECT_EQ(v[9], TaggedValue::fromSingle(120)) << "Left before Top";
    EXPECT_EQ(v[10], TaggedValue::fromSingle(121));
    EXPECT_EQ(v[13], TaggedValue::fromInt16(StateMaximised));
    EXPECT_EQ(v[15], TaggedValue::fromInt16(1)) << "DispTrackMarkers after the position";
    EXPECT_EQ(v[16], TaggedValue::fromText("Blank Data"));
    // Series k starts at 21 + 18 * k, and AxisTitle is at offset 16 within a series. So series 4's
    // title is value 21 + 72 + 16 = 109, the five series fill 21 to 110, and padding starts at
    // 111.
    EXPECT_EQ(v[21], TaggedValue::fromText("Speed [kph]")) << "series 1 starts at value 22";
    EXPECT_EQ(v[21 + 18], TaggedValue::fromText("")) << "series 2, inactive, is still written";
    EXPECT_EQ(v[21 + 4 * 18 + 16], TaggedValue::fromText("Y4"));
    EXPECT_EQ(v[111], TaggedValue::fromText("Blank Data"));
    EXPECT_EQ(v[199], TaggedValue::fromText("Blank Data"));

    // In the bar chart, Left (300) is at value 15 and the window state at value 19.
    const std::vector<TaggedValue> b = barChartBlockValues(sampleBarChart());
    EXPECT_EQ(b[14], TaggedValue::fromSingle(300));
    EXPECT_EQ(b[18], TaggedValue::fromInt16(StateMinimised));
    EXPECT_EQ(b[25], TaggedValue::fromInt16(1)) << "AxisEnabled(0) is value 26";
    EXPECT_EQ(b[29], TaggedValue::fromText("Run one"));
    EXPECT_EQ(b[50], TaggedValue::fromText("Blank Data"));
}

TEST(ViewBlocks, TableAndDashboardBytesByHand)
{
    // Measurement table: an empty text, then Top, Left, Width, Height and the state.
    EXPECT_EQ(written(MeasurementsTableViewState{{1.0f, 2.0f, 3.0f, 4.0f, StateMaximised}},
                      writeMeasurementsTableBlock)
                  .toHex(),
              QByteArray("08000000"
                         "04000000" "0040" // Top 2
                         "04000000" "803f" // Left 1
                         "04000000" "4040" // Width 3
                         "04000000" "8040" // Height 4
                         "0200" "0200"));
    // One display slot with a dashboard: count, true, caption, colour,
    // position, state and 43 empty texts.
    DashboardsViewState d;
    d.RunSlotCount = 1;
    // Slot 0 holds one dashboard with caption "D" and colour 255. Its 51 values are the flag, the
    // caption, the colour, four floats, the state and 43 empty texts.
    d.Slots[0] = DashboardViewState{0, "D", 255, {0, 0, 0, 0, StateNormal}};
    // The text "D" is written as a 16-bit length 1 and then one byte. The colour 255 is written as
    // a little-endian 32-bit "ff000000".
    const QByteArray expected = QByteArray("0300" "01000000"
                                           "0b00" "ffff"
                                           "0800" "0100" "44"
                                           "0300" "ff000000")
                                + QByteArray("0400" "00000000").repeated(4) + QByteArray("0200" "0000")
                                + QByteArray("0800" "0000").repeated(43);
    EXPECT_EQ(written(d, writeDashboardBlock).toHex(), expected);
}

TEST(ViewBlocks, ValuesAControlCannotTakeLeaveItAlone)
{
    // graphFromBlockValues takes a prior state. A value that a member cannot take leaves that
    // member as it is in `before`, not as the default.
    std::vector<TaggedValue> v = graphBlockValues(GraphViewState{});
    v[0] = TaggedValue::fromInt16(5);             // a check box takes 0 or 1
    v[1] = TaggedValue::fromText("1");            // converted like an assignment
    v[9] = TaggedValue::fromText("wide");         // not a number
    v[13] = TaggedValue::fromInt16(7);            // no such window state
    v[21] = TaggedValue::fromText("No Such Channel [-]"); // kept even if no channel has the name
    GraphViewState before;
    before.MultipleXAxis = true;
    before.Placement.Left = 99;
    before.Placement.WindowState = StateMinimised;
    // MultipleXAxis keeps true despite the 5, Left keeps 99 despite "wide", and the state stays
    // minimised despite 7. The text "1" turns LimitVariables on.
    const auto read = graphFromBlockValues(v, before);
    EXPECT_TRUE(read.state.MultipleXAxis);
    EXPECT_TRUE(read.state.LimitVariables);
    EXPECT_EQ(read.state.Placement.Left, 99);
    EXPECT_EQ(read.state.Placement.WindowState, StateMinimised);
    EXPECT_EQ(read.state.Series[0].SelYAxis, "No Such Channel [-]");
    EXPECT_EQ(read.badPadding, 0);
}

// A view of infinity or NaN (a damaged or hostile file) would reach the
// windows' whole-number geometry and be saved again: each such value reads
// as the member's default.
TEST(ViewBlocks, ValuesThatAreNotFiniteReadAsTheirDefaults)
{
    // Writes infinity or NaN into every float of the track map and its placement, then checks that
    // each reads back as the default state's value.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    TrackMapViewState map = sampleTrackMap(2);
    map.ViewScale = inf;
    map.MapRotation = nan;
    map.MapCentreX = -inf;
    map.MapCentreY = nan;
    map.Placement = {nan, inf, -inf, nan, StateNormal};
    BinaryReader r(written(map, writeTrackMapBlock));
    const auto read = readTrackMapBlock(r);
    ASSERT_TRUE(read.has_value());
    const TrackMapViewState fresh;
    EXPECT_EQ(read->state.ViewScale, fresh.ViewScale);
    EXPECT_EQ(read->state.MapRotation, fresh.MapRotation);
    EXPECT_EQ(read->state.MapCentreX, fresh.MapCentreX);
    EXPECT_EQ(read->state.MapCentreY, fresh.MapCentreY);
    EXPECT_EQ(read->state.Placement, fresh.Placement);
    EXPECT_EQ(read->state.RunToDisplay[1], "2") << "the rest of the block is read";

    GraphViewState graph = sampleGraph();
    graph.Placement.Width = inf;
    // Only Width is infinite here; it reads as 0, while Left keeps its written value.
    const auto graphRead = graphFromBlockValues(graphBlockValues(graph), GraphViewState{});
    EXPECT_EQ(graphRead.state.Placement.Width, 0);
    EXPECT_EQ(graphRead.state.Placement.Left, graph.Placement.Left);
}

TEST(ViewBlocks, UnexpectedPaddingIsCountedNotFatal)
{
    // Unchecked positions such as value 20 accept anything. The empty text at 61 and the int32 at
    // 200 both sit where padding is checked, giving a count of 2.
    std::vector<TaggedValue> v = barChartBlockValues(BarChartViewState{});
    v[19] = TaggedValue::fromText("anything"); // padding after the position: not checked
    v[60] = TaggedValue::fromText("");
    v[199] = TaggedValue::fromInt32(0);
    EXPECT_EQ(barChartFromBlockValues(v).badPadding, 2);

    // A track map whose padding holds a text: counted.
    BinaryWriter w;
    writeTrackMapBlock(w, sampleTrackMap(2));
    std::vector<TaggedValue> t = valuesOf(w.data());
    // The last value of the track map block is padding that is not expected to be a text, so
    // putting "Blank Data" there counts as one bad value.
    t.back() = TaggedValue::fromText("Blank Data");
    BinaryWriter patched;
    for (const TaggedValue &x : t)
        SaveValFile(x, patched);
    BinaryReader r(patched.data());
    const auto read = readTrackMapBlock(r);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->badPadding, 1);
}

TEST(ViewBlocks, TrackMapSlotCountOutsideItsRange)
{
    // A stored count of 12 still leaves a 200-value block; the map keeps 10 slots.
    auto block = [](int32_t count) {
        std::vector<TaggedValue> v = valuesOf(written(sampleTrackMap(0), writeTrackMapBlock));
        v[13] = TaggedValue::fromInt32(count);
        // Move the view members and placement behind the run texts.
        std::vector<TaggedValue> out(v.begin(), v.begin() + 14);
        for (int32_t i = 0; i < count && i < 177; ++i)
            out.push_back(TaggedValue::fromText(QString::number(i + 1)));
        out.insert(out.end(), v.begin() + 14, v.begin() + 23);
        while (out.size() < 200)
            out.push_back(TaggedValue::fromText(""));
        BinaryWriter w;
        for (const TaggedValue &x : out)
            SaveValFile(x, w);
        // A marker after the block shows whether the reader consumed exactly 200 values.
        w.i32(7576); // what follows the block
        return w.take();
    };
    // For count 12, the block has 12 run texts before the view values. The reader keeps only 10,
    // but ViewScale 0.75 proves it still skipped all 12 to reach the next value.
    BinaryReader r(block(12));
    const auto read = readTrackMapBlock(r);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->state.RunSlotCount, 10);
    EXPECT_EQ(read->state.RunToDisplay[9], "10");
    EXPECT_EQ(read->state.ViewScale, 0.75f);
    EXPECT_EQ(r.i32(), 7576) << "the whole block was consumed";

    // A count of -1 is below the range. A count of 178 would need 14 + 178 + 9 = 201 values, one
    // more than the block holds.
    for (int32_t count : {-1, 178}) {
        BinaryReader bad(block(count));
        EXPECT_FALSE(readTrackMapBlock(bad).has_value()) << count;
    }
}

TEST(ViewBlocks, DamagedValuesAndCountsAreRefused)
{
    // A value of unknown type inside a block.
    QByteArray graph = written(GraphViewState{}, writeXYGraphBlock);
    // Overwrites the low byte of the first value's type tag, so the first LoadValFile fails and
    // the whole block is refused.
    graph[0] = 0x05;
    BinaryReader r1(graph);
    EXPECT_FALSE(readXYGraphBlock(r1).has_value());

    // A dashboard count larger than the bytes left.
    BinaryWriter w;
    // The bytes hold only the count, so none of the slots it announces can follow.
    SaveValFile(TaggedValue::fromInt32(1000000), w);
    BinaryReader r2(w.data());
    EXPECT_FALSE(readDashboardBlock(r2).has_value());
}

TEST(AnalysisViews, ReadBackWholeOrMarkedDamaged)
{
    AnalysisViews views;
    views.BarCharts = {sampleBarChart(), BarChartViewState{}};
    views.Graphs = {sampleGraph()};
    views.TrackMap = sampleTrackMap(3);
    views.MeasurementsTable = MeasurementsTableViewState{placement(5, StateNormal)};
    views.Dashboards = sampleDashboards();
    BinaryWriter w;
    // This set mixes two bar charts, one graph, a track map, a measurement table and dashboards.
    // It must read back equal, with no load errors and no bytes left over.
    writeAnalysisViews(w, views);
    {
        BinaryReader r(w.data());
        const AnalysisViewsRead read = readAnalysisViews(r);
        EXPECT_FALSE(read.damaged);
        EXPECT_TRUE(read.loadErrors.isEmpty());
        EXPECT_TRUE(read.views == views);
        EXPECT_TRUE(r.atEnd());
    }
    // No window open: two zero counts, three false flags, a dashboard count
    // of 0 and one more false flag.
    BinaryWriter none;
    writeAnalysisViews(none, AnalysisViews{});
    EXPECT_EQ(none.data().toHex(), QByteArray("030000000000" "030000000000" "0b000000" "0b000000" "0b000000"
                                              "030000000000" "0b000000"));

    // A bar chart count no file of this size can hold: damaged, nothing kept.
    QByteArray hostile = w.data();
    // Bytes 0 and 1 are the first value's type tag, so bytes 2 to 5 are the bar chart count. They
    // are replaced by 0x7fffffff, the largest 32-bit integer.
    hostile.replace(2, 4, QByteArray::fromHex("ffffff7f"));
    BinaryReader r(hostile);
    const AnalysisViewsRead read = readAnalysisViews(r);
    EXPECT_TRUE(read.damaged);
    // A damaged read keeps no partly read bar charts.
    EXPECT_TRUE(read.views.BarCharts.empty());
}
