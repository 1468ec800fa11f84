/*
 * Generates circuits from seeded random streams and checks their geometry. The last segment must
 * end where the first begins, after one full turn. Corner radii must lie within the Track limits
 * and turn both ways. Consecutive segments must meet in position, heading and distance. A seed
 * must fix the circuit.
 */
#include "Rng.h"
#include "Track.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace synth;

TEST(Track, ClosesOnItselfWithCornersOfAllowedRadii)
{
    for (uint64_t seed : {1, 2, 3, 17, 99, 1234}) {
        Rng rng(seed, 1);
        const Track t = Track::generate(rng);
        const TrackSegment &last = t.segments().back();
        const TrackPose end = Track::poseOn(last, last.length);
        const TrackPose start = t.at(0);
        EXPECT_NEAR(end.x, start.x, 1e-6) << seed;
        EXPECT_NEAR(end.y, start.y, 1e-6) << seed;
        // This is the heading after the lap minus the heading at the start, in whole turns. A
        // closed circuit gives +1 or -1 depending on its direction, hence the fabs.
        const double turns = (end.heading - start.heading) / (2 * M_PI);
        EXPECT_NEAR(std::fabs(turns), 1.0, 1e-9) << seed;

        bool left = false, right = false;
        for (const TrackSegment &s : t.segments()) {
            EXPECT_GT(s.length, 0) << seed;
            if (s.curvature != 0) {
                EXPECT_GE(1 / std::fabs(s.curvature), Track::kMinRadius - 1e-9) << seed;
                EXPECT_LE(1 / std::fabs(s.curvature), Track::kMaxRadius + 1e-9) << seed;
                (s.curvature > 0 ? right : left) = true;
            }
        }
        EXPECT_TRUE(left && right) << "corners should turn both ways, seed " << seed;
        // The start line lies on a straight.
        EXPECT_EQ(t.segments().front().curvature, 0);
        EXPECT_EQ(t.segments().back().curvature, 0);
    }
}

TEST(Track, SegmentsJoinWithoutJumps)
{
    Rng rng(5, 1);
    const Track t = Track::generate(rng);
    for (size_t i = 1; i < t.segments().size(); ++i) {
        const TrackSegment &a = t.segments()[i - 1], &b = t.segments()[i];
        const TrackPose end = Track::poseOn(a, a.length);
        EXPECT_NEAR(end.x, b.x, 1e-9);
        EXPECT_NEAR(end.y, b.y, 1e-9);
        EXPECT_NEAR(end.heading, b.heading, 1e-12);
        // Each segment starts at the previous start plus its length, so the distance along the
        // track has no gaps or overlaps.
        EXPECT_NEAR(a.start + a.length, b.start, 1e-9);
    }
}

TEST(Track, SameSeedSameCircuit)
{
    Rng a(7, 1), b(7, 1), c(8, 1);
    const Track ta = Track::generate(a), tb = Track::generate(b), tc = Track::generate(c);
    // Equal lengths are taken as the same circuit, and the different seed must give a different
    // length.
    EXPECT_EQ(ta.length(), tb.length());
    EXPECT_NE(ta.length(), tc.length());
}
