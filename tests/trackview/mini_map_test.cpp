#include "MapRuns.h"
#include "common/drawing/PainterSurface.h"
#include "core/ConfigFiles.h"
#include "core/SlotColours.h"
#include "support/TestApplication.h"
#include "trackview/MiniMap.h"

using namespace trackview;
using draw::DrawOp;

namespace {

class MiniMapWindow : public MiniMapView {
public:
    explicit MiniMapWindow(draw::DrawSurface &surface) : m_surface(surface) {}
    draw::DrawSurface &map() override { return m_surface; }

private:
    draw::DrawSurface &m_surface;
};

// Three runs: a circle of radius 50 m about the origin, a 1000 m straight
// along x with a 10 m step sideways half way, and a short one, each 2000
// rows.
class MiniMapTest : public ::testing::Test {
protected:
    TestContext t;
    draw::RecordingSurface surface{5000, 5000};
    MiniMapWindow view{surface};
    MiniMap mini{t.ctx(), view};

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        activateTrackChannels(ctx());
        addCircleRun(ctx(), 2, "Circle");
        addPathRun(ctx(), 2000, "Straight", [](int32_t j, float &x, float &y) {
            x = 500 + j * 0.5f;
            y = j < 1000 ? 300.0f : 310.0f;
        });
        addPathRun(ctx(), 2000, "Short", [](int32_t j, float &x, float &y) {
            x = -20 + j * 0.01f;
            y = 7;
        });
    }
    // Where a row's position lies on the map.
    QPointF at(int32_t row)
    {
        const MapTransform tr = mini.transform();
        const float x = col(ctx(), ch::PositionX)[row], y = col(ctx(), ch::PositionY)[row];
        return {tr.XPos2Screen(x, y), tr.YPos2Screen(x, y)};
    }
};

} // namespace

// The view fits the run shown with a 5 % margin, each extent at least
// 200 m: a short run gets 200 m, a long thin one fills the window along its
// length.
TEST_F(MiniMapTest, FitsTheRunShownWithAMargin)
{
    const struct {
        int32_t run;
        float centreX, centreY, scale;
    } cases[] = {
        {1, 0, 0, 200 * 1.05f / 5000},            // the circle spans 100 m
        {2, 999.5f, 305, 999.0f * 1.05f / 5000}, // rows to the last but one
        {3, -10.01f, 7, 200 * 1.05f / 5000},
    };
    for (const auto &c : cases) {
        mini.SetMapScale(c.run);
        EXPECT_NEAR(mini.View.MapCentreX, c.centreX, 0.01) << c.run;
        EXPECT_NEAR(mini.View.MapCentreY, c.centreY, 0.01) << c.run;
        EXPECT_NEAR(mini.View.ViewScale, c.scale, 1e-5) << c.run;
        EXPECT_EQ(mini.View.MapRotation, 0);
    }
    // The straight's ends lie 2.5 % in from the window's sides.
    mini.SetMapScale(2);
    EXPECT_NEAR(at(ctx().store.run(2).RunStart).x(), 5000 * 0.025 / 1.05, 2);
}

// The first activation shows run 1 in black; a pick in run 2 redraws the
// map for run 2 before its mark is drawn, in the picking slot's inverted
// colour with the exclusive-or pen; the same pick again takes the mark away.
TEST_F(MiniMapTest, APickInAnotherRunRefitsBeforeTheMark)
{
    EXPECT_EQ(mini.DisplayedRun, 0);
    mini.Form_Activate();
    EXPECT_EQ(mini.DisplayedRun, 1);
    EXPECT_NEAR(mini.View.ViewScale, 200 * 1.05f / 5000, 1e-5);
    ASSERT_EQ(surface.of(DrawOp::Kind::Cls).size(), 1u);
    const std::vector<DrawOp> path = surface.of(DrawOp::Kind::Polyline);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().colour, draw::kBlack);

    surface.ops.clear();
    const int32_t row = ctx().store.run(2).RunStart + 600;
    mini.UpDateGraphAni(row, 2, 1);
    EXPECT_EQ(mini.DisplayedRun, 2);
    ASSERT_FALSE(surface.ops.empty());
    EXPECT_EQ(surface.ops.front().kind, DrawOp::Kind::Cls);
    const DrawOp &mark = surface.ops[surface.ops.size() - 3];
    ASSERT_EQ(mark.kind, DrawOp::Kind::Circle);
    EXPECT_EQ(mark.drawMode, draw::DrawModeXorPen);
    EXPECT_EQ(mark.colour, KvColorIndex(ctx(), 1, true));
    EXPECT_FLOAT_EQ(mark.x2, float(int(5000 / 15)));
    EXPECT_NEAR(mark.x1, at(row).x(), 0.01) << "placed in run 2's view";
    EXPECT_NEAR(mark.y1, at(row).y(), 0.01);

    // On a picture: the same pick twice leaves it as it was.
    ensureApplication();
    draw::ImageSurface image(300, 300, 96, 96);
    MiniMapWindow onImage(image);
    MiniMap pictured(ctx(), onImage);
    pictured.Form_Activate();
    const QImage before = image.image().copy();
    pictured.UpDateGraphAni(500, 1, 0);
    EXPECT_NE(image.image(), before);
    pictured.UpDateGraphAni(500, 1, 0);
    EXPECT_EQ(image.image(), before);
}

// A run added changes the data's fingerprint: the next paint rebuilds the
// point list for every run (every 2 m of bend) and refits the view. Runs
// deleted while the map shows a later one leave it on the last run; with no
// run left the map is empty.
TEST_F(MiniMapTest, FollowsRunsAddedAndDeleted)
{
    mini.Form_Activate();
    const std::vector<int32_t> before = mini.CompressedPoints;
    ASSERT_EQ(before.back(), kEndMark);
    addPathRun(ctx(), 10000, "More", [](int32_t j, float &x, float &y) {
        x = float(500 * std::cos(j * 2 * M_PI / 10000));
        y = float(500 * std::sin(j * 2 * M_PI / 10000));
    });
    mini.Map_Paint();
    ASSERT_GT(mini.CompressedPoints.size(), before.size());
    EXPECT_EQ(mini.CompressedPoints[mini.CompressedPoints.size() - 2], ctx().store.RunData.lastRow());
    // A circle of 500 m with chords held within 2 m of the arc: about 35
    // points a lap, against 70 within the track map's 0.5 m.
    std::vector<int32_t> fine;
    CompressData(ctx().store, col(ctx(), ch::PositionX), col(ctx(), ch::PositionY), fine, kTrackMapChordTolerance);
    const auto inRun4 = [&](const std::vector<int32_t> &list) {
        return std::count_if(list.begin(), list.end(), [&](int32_t r) { return r >= ctx().store.run(4).RunStart; });
    };
    EXPECT_NEAR(double(inRun4(fine)) / double(inRun4(mini.CompressedPoints)), 2, 0.3);

    mini.UpDateGraphAni(ctx().store.run(4).RunStart + 10, 4, 0);
    EXPECT_EQ(mini.DisplayedRun, 4);
    ctx().store.NumRuns = 2;
    mini.Map_Paint();
    EXPECT_EQ(mini.DisplayedRun, 2);
    ClearCurrentRun(ctx(), true);
    surface.ops.clear();
    mini.Map_Paint();
    mini.Form_Activate();
    EXPECT_EQ(surface.ops.size(), 2u) << "two clears, nothing drawn";
    mini.UpDateGraphAni(1, 1, 0);
    EXPECT_EQ(surface.ops.size(), 2u);
}

// The window's place comes from its four keys and goes back there.
TEST_F(MiniMapTest, KeepsItsPlaceInTheConfigurationFile)
{
    const QString &cfg = ctx().paths.AnalysisCfgPath;
    EXPECT_EQ(mini.Form_Load().width, 0) << "missing keys read as 0";
    mini.Form_Unload(::TwipsRect{120, 240, 3000, 2500});
    EXPECT_EQ(GetConfig(ctx(), cfg, "MiniMapTop"), 240.0f);
    const ::TwipsRect back = mini.Form_Load();
    EXPECT_EQ(back.left, 120);
    EXPECT_EQ(back.height, 2500);
}
