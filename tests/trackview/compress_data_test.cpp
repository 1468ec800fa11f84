#include "MapRuns.h"
#include "trackview/MapPoints.h"

#include <gtest/gtest.h>

using trackview::CompressData;
using trackview::kEndMark;

namespace {

class CompressDataTest : public ::testing::Test {
protected:
    TestContext t;
    AppContext &ctx() { return t.ctx(); }
    void SetUp() override { activateTrackChannels(ctx()); }
    std::vector<int32_t> compress()
    {
        std::vector<int32_t> points;
        CompressData(ctx().store, col(ctx(), ch::PositionX), col(ctx(), ch::PositionY), points,
                     trackview::kTrackMapChordTolerance);
        return points;
    }
};

} // namespace

// Each run starts with its first row and ends with its last; a straight
// stretch needs no point between; the end mark closes the list.
TEST_F(CompressDataTest, StraightRunsKeepOnlyTheirEnds)
{
    addPathRun(ctx(), 500, "A", [](int32_t j, float &x, float &y) { x = j * 0.3f; y = 7; });
    addPathRun(ctx(), 2, "B", [](int32_t j, float &x, float &y) { x = float(j); y = 0; });
    addPathRun(ctx(), 1, "C", [](int32_t, float &x, float &y) { x = y = 3; });
    EXPECT_EQ(compress(), (std::vector<int32_t>{0, 1, 500, 501, 502, 503, kEndMark}));
}

// The stored chord is the first whose middle row lies 0.5 m or more from the
// chord's midpoint, not the last within the tolerance: a path along x (0.1 m
// a row) that steps 2 m sideways after row 101.
TEST_F(CompressDataTest, StoresTheFirstChordThatBreaksTheTolerance)
{
    addPathRun(ctx(), 201, "Step", [](int32_t j, float &x, float &y) {
        x = j * 0.1f;
        y = j > 100 ? 2.0f : 0.0f;
    });
    // Chords from row 1 stay within 0.05 m of the path up to row 101; the
    // chord to row 102 has its midpoint 1 m from its middle row.
    const std::vector<int32_t> points = compress();
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points[1], 1);
    EXPECT_EQ(points[2], 102);
    EXPECT_EQ(points[3], 201) << "straight again to the run's last row";
    EXPECT_EQ(points.back(), kEndMark);
    // A densely sampled circle is drawn with far fewer points than rows.
    activateTrackChannels(ctx());
    addCircleRun(ctx(), 1, "Circle");
    const std::vector<int32_t> circle = compress();
    EXPECT_LT(circle.size(), 100u);
    EXPECT_GT(circle.size(), 20u);
    for (size_t i = 2; i + 2 < circle.size(); ++i)
        EXPECT_GE(circle[i] - circle[i - 1], 2);
}

// A run whose rows lie partly outside the matrix is taken as far as the
// matrix goes; one wholly outside is left out.
TEST_F(CompressDataTest, ReadsOnlyRowsInsideTheMatrix)
{
    addPathRun(ctx(), 50, "A", [](int32_t j, float &x, float &y) { x = j * 0.1f; y = 0; });
    RunStore &s = ctx().store;
    s.run(1).RunEnd = 80;
    s.NumRuns = 2;
    s.run(2).RunStart = 90;
    s.run(2).RunEnd = 120;
    EXPECT_EQ(compress(), (std::vector<int32_t>{0, 1, 50, kEndMark}));
}
