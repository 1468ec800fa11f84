#include "common/drawing/ColumnReduction.h"
#include "common/drawing/PainterSurface.h"
#include "support/TestApplication.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using draw::ImageSurface;

namespace {

// A logged channel: a slow wave, noise and spikes, with time along x.
std::vector<float> timeSeries(size_t n, float width, float height, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0, height / 40);
    std::vector<float> xy;
    xy.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        float y = height / 2 + height / 3 * std::sin(t * 40) + noise(rng);
        if (i % 9973 == 0)
            y = height * 0.02f; // a spike
        xy.push_back(t * width);
        xy.push_back(y);
    }
    return xy;
}

// x and y both wander, so columns are visited again and again.
std::vector<float> wander(size_t n, float width, float height, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> step(-40, 40);
    std::vector<float> xy;
    float x = width / 2, y = height / 2;
    for (size_t i = 0; i < n; ++i) {
        x = std::clamp(x + step(rng), 0.0f, width);
        y = std::clamp(y + step(rng), 0.0f, height);
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

// The series moved up by `by`: a third of it lies above the picture and a
// third below.
std::vector<float> beyondEdges(std::vector<float> xy, float by)
{
    for (size_t i = 1; i < xy.size(); i += 2)
        xy[i] -= by;
    return xy;
}

// Draws every pair of points with its own Line, as the picture must look.
void drawEveryLine(ImageSurface &s, const std::vector<float> &xy, uint32_t colour)
{
    for (size_t i = 2; i + 1 < xy.size(); i += 2)
        s.Line(xy[i - 2], xy[i - 1], xy[i], xy[i + 1], colour);
}

} // namespace

TEST(ColumnReducer, KeepsFirstLowestHighestAndLastOfEachColumn)
{
    std::vector<draw::DevicePoint> out;
    draw::ColumnReducer r(out);
    for (const auto &[x, y] : std::vector<std::pair<int, int>>{{3, 5}, {3, 9}, {3, 1}, {3, 4}, {4, 4}, {4, 4}, {2, 7}})
        r.add(x, y);
    r.finish();
    EXPECT_EQ(out, (std::vector<draw::DevicePoint>{{3, 5}, {3, 1}, {3, 9}, {3, 4}, {4, 4}, {2, 7}}));
}

// The thinned drawing of a long series is the same picture as a line from
// every point to the next.
TEST(ReducedPolyline, PictureEqualsDrawingEveryLine)
{
    ensureApplication();
    struct Case {
        const char *name;
        std::vector<float> xy;
        int32_t width;
    };
    const float W = 24000, H = 15000; // twips of a 1600 x 1000 image
    const std::vector<Case> cases = {
        {"a million points of a time series", timeSeries(1000000, W, H, 1), 1},
        {"wide lines", timeSeries(200000, W, H, 2), 3},
        {"x going back and forth", wander(50000, W, H, 3), 1},
        {"few points, several to a column", timeSeries(3000, W, H, 4), 1},
        {"every point on one pixel", {100, 100, 101, 102, 103, 101}, 1},
        {"beyond the top and bottom edges", beyondEdges(timeSeries(50000, W, 3 * H, 5), H), 1},
        {"two points", {100, 100, 9000, 7000}, 1},
    };
    for (const Case &c : cases) {
        ImageSurface full(1600, 1000), reduced(1600, 1000);
        // Readied as a window readies it when it opens: that draws nothing.
        reduced.Prepare();
        EXPECT_TRUE(reduced.image() == full.image()) << c.name;
        full.DrawWidth = reduced.DrawWidth = c.width;
        drawEveryLine(full, c.xy, 0x0000C0);
        reduced.Polyline({c.xy.data(), c.xy.size() / 2}, 0x0000C0);
        EXPECT_EQ(full.image(), reduced.image()) << c.name;
        EXPECT_EQ(reduced.CurrentX, c.xy[c.xy.size() - 2]) << c.name;
    }
}
