#include "MapRuns.h"
#include "common/drawing/DialRules.h"
#include "common/drawing/PainterSurface.h"
#include "support/TestApplication.h"
#include "trackview/VirtualDash.h"

#include <QRectF>
#include <cmath>
#include <limits>

using namespace trackview;
using draw::DrawOp;

namespace {

// The dashboard's window as its logic sees it: a picture of 7000 x 3000
// twips, recorded or drawn into an image.
class DashWindow : public ManagedWindow, public DashboardWindow, public VirtualDashView {
public:
    DashWindow(AppContext &ctx, draw::DrawSurface &surface) : picture_(surface), dash(ctx, *this) { dash.Form_Load(); }

    draw::DrawSurface &picture_;
    VirtualDash dash;
    QString caption;
    QSizeF outer;
    int closes = 0;

    void closeWindow() override
    {
        ++closes;
        dash.Form_Unload();
    }
    void setDashCaption(const QString &text) override { caption = text; }
    void setDashColour(uint32_t colour) override { picture_.BackColor = colour; }
    void setSlotIndex(int32_t slot) override { dash.SlotIndex = slot; }
    void FindDialLimits() override { dash.FindDialLimits(); }
    void ReDrawDash() override { dash.ReDrawDash(); }
    void UpdateDash(int32_t row) override { dash.UpdateDash(row); }
    draw::DrawSurface &picture() override { return picture_; }
    void setNeedlesOnly(bool) override {}
    void setOuterSize(float w, float h) override { outer = QSizeF(w, h); }
};

// The track map window as the dashboards reach it.
class TrackMapHolder : public ManagedWindow, public TrackMapWindow {
public:
    explicit TrackMapHolder(const TrackMap &map) : m_map(map) {}
    void closeWindow() override {}
    const TrackMap *trackMapLogic() const override { return &m_map; }

private:
    const TrackMap &m_map;
};

std::vector<DrawOp> needles(const draw::RecordingSurface &s)
{
    std::vector<DrawOp> out;
    for (const DrawOp &op : s.of(DrawOp::Kind::Line))
        if (op.drawMode == draw::DrawModeXorPen)
            out.push_back(op);
    return out;
}

// A needle's direction, degrees counter-clockwise from three o'clock with y
// upwards, within -180 to 180.
double degreesOf(const DrawOp &n) { return std::atan2(-(n.y2 - n.y1), n.x2 - n.x1) * 180 / M_PI; }

// Two runs of 300 and 200 rows; speed runs 0 to 187.3 kph, the lateral
// acceleration -1.23 to 1.41 g.
class VirtualDashTest : public TrackMapFixture {
protected:
    std::unique_ptr<TrackMapHolder> holder;

    void SetUp() override
    {
        TrackMapFixture::SetUp();
        addPathRun(ctx(), 300, "Lap one", [](int32_t j, float &x, float &y) { x = float(j); y = 0; });
        addPathRun(ctx(), 200, "Lap two", [](int32_t j, float &x, float &y) { x = 0; y = float(j); });
        float *speed = col(ctx(), ch::SpeedKph), *lat = col(ctx(), ch::AccelLat);
        for (int32_t r = 1; r <= 500; ++r) {
            speed[r] = 187.3f * float(r % 100) / 99;
            lat[r] = r % 2 ? 1.41f : -1.23f;
        }
        load();
        holder = std::make_unique<TrackMapHolder>(*map);
        ctx().windows.registerWindow("frmTrackMap", holder.get());
    }
    void TearDown() override { ctx().windows.unregisterWindow("frmTrackMap", holder.get()); }
    QString name(int channel) { return ctx().vars.entry(channel).Name; }
    void chooseDials(std::initializer_list<QString> names)
    {
        size_t i = 0;
        for (const QString &n : names)
            map->options.DashVar[i++].setOnly(n);
    }
};

} // namespace

// The rounding of a range into a readable scale: its ends, the multiplier
// and its legend, the intervals and the zones' width in intervals.
TEST(CalcTicks, RoundsRangesToReadableScales)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float max, min;
        float wantMax, wantMin, multiplier;
        int32_t intervals;
        const char *legend;
    } cases[] = {
        {187.3f, 0, 190, 0, 1, 19, " "},
        {1.41f, -1.23f, 16, -16, 10, 16, "x 1/10"},
        {9830, 0, 1000, 0, 0.1f, 20, "x 10"},
        {100, 0, 105, 0, 1, 21, " "},         // a value on a step gets one more interval
        {-3, -45.2f, 0, -46, 1, 23, " "},     // all negative: the scale ends at 0
        {1, -1, 12, -12, 10, 12, "x 1/10"},   // all zeros, widened by 1 each way
        {0.5f, 0, 52, 0, 100, 26, "x 1/100"}, // the most intervals
        {1200, 0, 130, 0, 0.1f, 13, "x 10"},
        // Both sides of zero: the step by the larger end, row by row of its
        // table and on its bounds.
        {45, -3, 50, -50, 1, 20, " "},
        {75, -10, 80, -80, 1, 16, " "},
        {150, -1, 160, -160, 1, 16, " "},
        {180, -10, 200, -200, 1, 8, " "},
        {1, -400, 450, -450, 1, 18, " "},
        {401, -1, 500, -500, 1, 10, " "},
        {1, -700, 800, -800, 1, 16, " "},
        {900, -1, 1000, -1000, 1, 10, " "},
        // Nothing to scale: no rows (the scan's untouched ends), or ends
        // that are not finite, or a magnitude no power of ten brings in.
        {-1e20f, 1e20f, 10, 0, 1, 10, " "},
        {inf, 0, 10, 0, 1, 10, " "},
        {1e-44f, 0, 10, 0, 1, 10, " "},
    };
    for (const auto &c : cases) {
        float max = c.max, min = c.min, multiplier = 0;
        const int32_t n = CalcTicks(max, min, multiplier);
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
        EXPECT_EQ(n, c.intervals);
        EXPECT_FLOAT_EQ(max, c.wantMax);
        EXPECT_FLOAT_EQ(min, c.wantMin);
        EXPECT_FLOAT_EQ(multiplier, c.multiplier);
        EXPECT_EQ(draw::dialMultiplierText(multiplier), QString::fromLatin1(c.legend));
    }
    // Red and green zones of three intervals on a scale of 19.
    EXPECT_DOUBLE_EQ(draw::dialRedZone(19)[1] - draw::dialRedZone(19)[0], 3 * 270.0 / 19);
    EXPECT_EQ(draw::dialGreenZone(19)[1], 315);
}

// Each dial's column and scale come from every loaded row of its channel:
// a name that is no active channel shows the shared no-data column, values
// that are not finite are passed over, and a store without rows gives 0 to
// 10.
TEST_F(VirtualDashTest, FindsEachDialsScaleFromEveryLoadedRow)
{
    float *time = col(ctx(), ch::Time);
    time[42] = std::numeric_limits<float>::infinity();
    time[43] = std::numeric_limits<float>::quiet_NaN();
    // Distance is a channel of the build that is not switched on here.
    ASSERT_FALSE(ctx().vars.active(ch::DistanceMiles));
    chooseDials({name(ch::SpeedKph), name(ch::AccelLat), name(ch::Time), name(ch::DistanceMiles)});
    draw::RecordingSurface s(7000, 3000);
    DashWindow w(ctx(), s);
    const auto &d = w.dash.Dials;
    EXPECT_EQ(d[0].Column, ctx().vars.column(ch::SpeedKph));
    EXPECT_EQ(d[0].RangeMax, 190);
    EXPECT_EQ(d[0].TickCount, 19);
    EXPECT_EQ(d[1].RangeMin, -16);
    EXPECT_EQ(d[1].Multiplier, 10);
    // Time runs 0 to 2.99 s in run 1: infinity and NaN leave that alone.
    EXPECT_EQ(d[2].RangeMax, 30);
    EXPECT_EQ(d[2].Multiplier, 10);
    EXPECT_EQ(d[3].Column, ctx().vars.noDataColumn());
    EXPECT_EQ(d[3].RangeMax, 12) << "the shared column holds zeros";

    // The inactive channel's dial says "*No Data*", the column it shows, as
    // the dial of an empty list text does.
    map->options.DashVar[2].setOnly(QString());
    w.dash.ReDrawDash();
    QStringList printed;
    for (const DrawOp &op : s.of(DrawOp::Kind::Print))
        printed << op.text;
    EXPECT_FALSE(printed.contains(name(ch::DistanceMiles)));
    EXPECT_EQ(printed.count(QStringLiteral("*No Data*")), 2);

    ClearCurrentRun(ctx(), true);
    w.dash.FindDialLimits();
    for (const DialRecord &dial : w.dash.Dials) {
        EXPECT_EQ(dial.RangeMin, 0);
        EXPECT_EQ(dial.RangeMax, 10);
        EXPECT_EQ(dial.TickCount, 10);
        EXPECT_EQ(dial.Multiplier, 1);
    }
}

// The face of 0 to 187.3 kph: labels 190 down to 0 from 45 to 315 degrees,
// printed with a blank for the sign and centred as the bare number; the
// legend a blank; the dials laid out in the picture.
TEST_F(VirtualDashTest, DrawsTheFacesInThePicture)
{
    chooseDials({name(ch::SpeedKph), name(ch::AccelLat)});
    draw::RecordingSurface s(7000, 3000);
    DashWindow w(ctx(), s);
    EXPECT_EQ(w.outer, QSizeF(7000, 3000));
    w.dash.ReDrawDash();
    const auto &d = w.dash.Dials;
    // Each radius 0.95 of its room, leaving a rim round every dial.
    const float layout[4][3] = {{1400, 1500, 1330}, {4200, 1500, 1330}, {6300, 750, 665}, {6300, 2250, 665}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d[i].CentreX, layout[i][0]) << i;
        EXPECT_FLOAT_EQ(d[i].CentreY, layout[i][1]) << i;
        EXPECT_FLOAT_EQ(d[i].Radius, layout[i][2]) << i;
    }

    std::vector<DrawOp> prints = s.of(DrawOp::Kind::Print);
    ASSERT_GE(prints.size(), 22u);
    QStringList labels;
    for (size_t i = 0; i < 20; ++i)
        labels << prints[i].text;
    EXPECT_EQ(labels.front(), " 190");
    EXPECT_EQ(labels.back(), " 0");
    EXPECT_EQ(prints[20].text, " ");
    EXPECT_EQ(prints[21].text, name(ch::SpeedKph));
    // Label 190 at 45 degrees on the circle of r - 2b = 1330 - 221.7.
    draw::RecordingSurface measure(100, 100);
    measure.FontName = prints[0].fontName;
    measure.FontSize = prints[0].fontSize;
    const double at = 1330 - 2 * 1330 / 12.0;
    EXPECT_NEAR(prints[0].x1 + measure.TextWidth("190") / 2, 1400 + at * std::cos(M_PI / 4), 0.5);
    EXPECT_NEAR(prints[0].y1 + measure.TextHeight("190") / 2, 1500 - at * std::sin(M_PI / 4), 0.5);
    // The second dial's scale goes below zero: its lowest label keeps its sign.
    QStringList second;
    for (size_t i = 22; i < 22 + 17; ++i)
        second << prints[i].text;
    EXPECT_EQ(second.front(), " 16");
    EXPECT_EQ(second.back(), "-16");
}

// The rectangle a dial's drawing covers: its face and everything printed
// on it, text measured in the font it was printed in.
static QRectF coveredBy(const draw::RecordingSurface &s)
{
    QRectF covered;
    draw::RecordingSurface measure;
    for (const DrawOp &op : s.ops) {
        QRectF r;
        if (op.kind == DrawOp::Kind::Circle)
            r = QRectF(op.x1 - op.x2, op.y1 - op.x2, 2 * op.x2, 2 * op.x2);
        else if (op.kind == DrawOp::Kind::Line)
            r = QRectF(QPointF(op.x1, op.y1), QPointF(op.x2, op.y2)).normalized();
        else if (op.kind == DrawOp::Kind::Print) {
            measure.FontSize = op.fontSize;
            measure.FontBold = op.fontBold;
            r = QRectF(op.x1, op.y1, measure.TextWidth(op.text), measure.TextHeight(op.text));
        } else
            continue;
        covered = covered.isNull() ? r : covered.united(r);
    }
    return covered;
}

// In the window's first picture, the least one, tall and narrow as Window >
// Tile Vertical leaves it, wide and low as Window > Tile Horizontal leaves
// it among six windows, and smaller still: each dial's drawing (face,
// ticks, labels, name and legend) lies inside the picture and clear of the
// other dials'. From the least picture up a caption is at least 7 points
// unless it fills the width of the dial's room; below, it shrinks with the
// dial.
TEST_F(VirtualDashTest, EveryDialAndCaptionFitsThePicture)
{
    chooseDials({name(ch::SpeedKph), name(ch::AccelLat), name(ch::AccelLong), name(ch::Time)});
    draw::RecordingSurface measure;
    const QSizeF least = leastDashPicture(measure);
    EXPECT_NEAR(least.width(), 4614, 1) << "7 points of 168 twips a line";
    EXPECT_NEAR(least.height(), 1846, 1);
    EXPECT_EQ(measure.FontSize, draw::RecordingSurface().FontSize) << "the surface's font left alone";
    const struct {
        const char *what;
        float width, height;
        bool legible;
    } sizes[] = {{"first size", 6880, 2640, true},
                 {"least", float(least.width()), float(least.height()), true},
                 {"tiled tall", 5000, 9000, true},
                 {"wide", 12000, 3000, true},
                 {"tiled horizontally among six", 23800, 1950, true},
                 {"lower than the least", 23800, 1200, false},
                 {"a few pixels", 300, 120, false}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.what);
        draw::RecordingSurface s(size.width, size.height);
        DashWindow w(ctx(), s);
        w.dash.ReDrawDash();
        const QRectF picture(0, 0, size.width, size.height);
        std::array<QRectF, 4> covered;
        for (size_t i = 0; i < 4; ++i) {
            const DialRecord &d = w.dash.Dials[i];
            draw::RecordingSurface one(size.width, size.height);
            DrawDial(one, d.CentreX, d.CentreY, 2 * d.Radius, d.RangeMin, d.RangeMax, map->options.DashVar[i].text(),
                     d.TickCount, d.Multiplier, dashCaptionWidth(i, size.width));
            covered[i] = coveredBy(one);
            EXPECT_TRUE(picture.contains(covered[i])) << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(covered[i].intersects(covered[j])) << i << " and " << j;
            // The name, printed last, and the legend share a size.
            const std::vector<DrawOp> prints = one.of(DrawOp::Kind::Print);
            ASSERT_FALSE(prints.empty());
            const DrawOp &name = prints.back();
            if (size.legible) {
                measure.FontSize = name.fontSize;
                measure.FontBold = true;
                const float room = dashCaptionWidth(i, size.width);
                EXPECT_TRUE(name.fontSize >= 7.0f || measure.TextWidth(name.text) > 0.95f * room)
                    << name.text.toStdString() << " " << name.fontSize;
            }
        }
        int captions = 0;
        for (const DrawOp &op : s.of(DrawOp::Kind::Print))
            captions += op.fontBold ? 1 : 0;
        EXPECT_EQ(captions, size.width > 1000 ? 8 : 0) << "a name and a legend a dial, none on a dot";
    }
}

// The row passed in is held within the matrix and written back; the
// needles point along the scale, past its ends into the gap on the right.
TEST_F(VirtualDashTest, NeedlesShowTheRowHeldWithinTheData)
{
    chooseDials({name(ch::SpeedKph)});
    draw::RecordingSurface s(7000, 3000);
    DashWindow w(ctx(), s);
    w.dash.ReDrawDash();
    const struct {
        int32_t row, shown;
    } rows[] = {{0, 1}, {-5, 1}, {507, 500}, {250, 250}};
    for (const auto &c : rows) {
        int32_t row = c.row;
        EXPECT_TRUE(w.dash.UpdateDash(row));
        EXPECT_EQ(row, c.shown) << c.row;
        EXPECT_EQ(w.dash.LastRow, c.shown) << c.row;
    }

    // The scale's ends and a value past the top (the data changed since the
    // scale was found): RangeMin at 315 (-45), RangeMax at 45, above it in
    // the unscaled gap.
    float *speed = col(ctx(), ch::SpeedKph);
    const struct {
        float kph;
        double degrees;
    } values[] = {{0, -45}, {190, 45}, {95, 180}, {228, -9}};
    for (const auto &v : values) {
        speed[7] = v.kph;
        s.ops.clear();
        int32_t row = 7;
        w.dash.UpdateDash(row);
        const std::vector<DrawOp> n = needles(s);
        ASSERT_EQ(n.size(), 8u) << "four erased, four drawn";
        EXPECT_NEAR(std::fabs(degreesOf(n[4])), std::fabs(v.degrees), 1e-3) << v.kph;
        EXPECT_NEAR(std::hypot(n[4].x2 - n[4].x1, n[4].y2 - n[4].y1), 0.85 * 1330, 0.01);
    }
    EXPECT_GT(degreesOf(needles(s)[4]), -45) << "the needle stays in the gap, not on the scale";

    // A value that is not finite draws no needle, and so erases none later.
    speed[7] = std::numeric_limits<float>::quiet_NaN();
    s.ops.clear();
    int32_t row = 7;
    w.dash.UpdateDash(row);
    EXPECT_EQ(needles(s).size(), 7u);
}

// Drawing the needles again at the same row gives back the same picture; a
// paint or a resize draws fresh faces and the next update erases nothing.
TEST_F(VirtualDashTest, NeedlesMoveByExclusiveOrAndFreshFacesAreNotErased)
{
    ensureApplication();
    chooseDials({name(ch::SpeedKph), name(ch::AccelLat), name(ch::Time), name(ch::SpeedKph)});
    draw::ImageSurface image(467, 200, 96, 96);
    DashWindow w(ctx(), image);
    w.dash.ReDrawDash();
    int32_t row = 120;
    w.dash.UpdateDash(row);
    const QImage once = image.image().copy();
    w.dash.UpdateDash(row);
    EXPECT_EQ(image.image(), once);
    row = 330;
    w.dash.UpdateDash(row);
    EXPECT_NE(image.image(), once);
    row = 120;
    w.dash.UpdateDash(row);
    EXPECT_EQ(image.image(), once) << "moving away and back leaves no trace";

    draw::RecordingSurface s(7000, 3000);
    DashWindow r(ctx(), s);
    for (auto event : {&VirtualDash::Form_Paint, &VirtualDash::Form_Resize}) {
        row = 100;
        r.dash.UpdateDash(row);
        s.ops.clear();
        (r.dash.*event)();
        ASSERT_EQ(s.of(DrawOp::Kind::Cls).size(), 1u);
        EXPECT_EQ(needles(s).size(), 4u) << "no erase on a fresh face";
        EXPECT_FALSE(r.dash.FreshFace);
    }
    // The paint shows the slot's row; the resize the last row shown.
    ctx().windows.AnimationIndex[0] = 17;
    r.dash.Form_Paint();
    EXPECT_EQ(r.dash.LastRow, 18);
    r.dash.SlotIndex = 1;
    map->rows[1].RunToDisplay = "2";
    r.dash.Form_Resize();
    EXPECT_EQ(r.dash.LastRow, 18);
    ctx().windows.AnimationIndex[1] = 5;
    r.dash.Form_Paint();
    EXPECT_EQ(r.dash.LastRow, 306);
    // A run number past the last wraps to run 1, as the track map wraps it.
    map->rows[1].RunToDisplay = "3";
    r.dash.Form_Paint();
    EXPECT_EQ(r.dash.LastRow, 6);
}

// Without a track map a dashboard (one opened from an analysis file) shows
// "*No Data*" at row 1.
TEST_F(VirtualDashTest, WithoutATrackMapShowsNoDataAtRowOne)
{
    ctx().windows.unregisterWindow("frmTrackMap", holder.get());
    chooseDials({name(ch::SpeedKph)});
    draw::RecordingSurface s(7000, 3000);
    DashWindow w(ctx(), s);
    ctx().windows.AnimationIndex[0] = 50;
    w.dash.Form_Paint();
    EXPECT_EQ(w.dash.LastRow, 1);
    EXPECT_EQ(w.dash.Dials[0].Column, ctx().vars.noDataColumn());
    int names = 0;
    for (const DrawOp &op : s.of(DrawOp::Kind::Print))
        names += op.text == QLatin1String("*No Data*") ? 1 : 0;
    EXPECT_EQ(names, 4);
}

// Closing a dashboard marks its slot closed and leaves the slot's window
// reference; Show Dashboard(s) then makes a new one there, and leaves open
// ones alone. Choosing a channel refreshes every open dashboard.
TEST_F(VirtualDashTest, ShowDashMakesANewDashboardWhereOneWasClosed)
{
    std::vector<std::unique_ptr<draw::RecordingSurface>> surfaces;
    std::vector<std::unique_ptr<DashWindow>> made;
    ctx().hooks.openWindow = [&](AppContext &c, const QString &className, int32_t) -> ManagedWindow * {
        EXPECT_EQ(className, "frmVirtualDash");
        surfaces.push_back(std::make_unique<draw::RecordingSurface>(7000, 3000));
        made.push_back(std::make_unique<DashWindow>(c, *surfaces.back()));
        return made.back().get();
    };
    map->setRunsDisplayed("2");
    map->ReGenerateAniControls();
    map->setRunToDisplay(1, "2");
    map->ShowDash_Click();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->caption, "Virtual Dashboard: Lap two");
    EXPECT_EQ(made[1]->dash.SlotIndex, 1);
    EXPECT_EQ(made[1]->dash.LastRow, 301);
    DashSlot &slot = ctx().windows.DashWindows[1];
    EXPECT_TRUE(slot.Open);

    made[1]->closeWindow();
    EXPECT_FALSE(slot.Open);
    EXPECT_EQ(slot.Form, made[1].get());
    map->ShowDash_Click();
    ASSERT_EQ(made.size(), 3u) << "slot 0's dashboard stays, slot 1 gets a new one";
    EXPECT_EQ(slot.Form, made[2].get());
    EXPECT_TRUE(slot.Open);

    chooseDials({name(ch::AccelLat)});
    surfaces[0]->ops.clear();
    surfaces[1]->ops.clear();
    map->DashVar_click(0);
    EXPECT_EQ(made[0]->dash.Dials[0].Multiplier, 10);
    EXPECT_FALSE(surfaces[0]->of(DrawOp::Kind::Cls).empty());
    EXPECT_TRUE(surfaces[1]->ops.empty()) << "the closed dashboard is left alone";

    map->HideDash_Click();
    EXPECT_FALSE(ctx().windows.DashWindows[0].Open);
    EXPECT_FALSE(slot.Open);
    ctx().windows.DashWindows = {};
}
