// One series of a million points drawn as a joined line into a 1600 x 1000
// screen image, thinned per pixel column: the first drawing on a fresh image
// in a fresh process, as a window's first paint meets it, beside writing the
// points' bytes into fresh memory (the least any drawing of them costs;
// BenchSupport.h), and beside the same picture drawn with a line from every
// point to the next.
//
// The points are made in the sample's own process, as a window's points are
// written by its own loading just before it draws, and the caches are
// emptied after. Points a child inherits from its parent would charge the
// child's first read of every page to a virtual machine's host (about 10 ms
// for these 8 MB), which no program meets with data it loaded itself.
//
//   drawing_bench [samples]
#include "DrawingTiming.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr size_t kPoints = 1'000'000;
constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kRepeats = 30;

std::vector<float> series(float width, float height)
{
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0, height / 40);
    std::vector<float> xy;
    xy.reserve(kPoints * 2);
    for (size_t i = 0; i < kPoints; ++i) {
        const float t = static_cast<float>(i) / kPoints;
        xy.push_back(t * width);
        xy.push_back(height / 2 + height / 3 * std::sin(t * 40) + noise(rng));
    }
    return xy;
}

enum Figure { First, Limit, Warm, Every, Same, kFigures };

} // namespace

int main(int argc, char *argv[])
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    const float W = kWidth * 15.0f, H = kHeight * 15.0f; // twips at 96 dpi
    const size_t bytes = kPoints * 2 * sizeof(float);

    // Each child makes its own application: a process forks before Qt
    // starts any thread.
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(128) << 20, [&](int sample) {
        int appArgc = 1;
        char name[] = "drawing_bench";
        char *appArgv[] = {name, nullptr};
        QGuiApplication app(appArgc, appArgv);
        const std::vector<float> xy = series(W, H);
        // The graph window, as it opens, readies its picture's drawing.
        draw::ImageSurface(1, 1).Prepare();
        bench::emptyCaches();
        std::array<double, kFigures> f{};
        QImage reduced;
        auto polyline = [&](draw::ImageSurface &s) { s.Polyline({xy.data(), kPoints}, 0x0000C0); };
        f[First] = bench::timeDrawing(kWidth, kHeight, polyline, &reduced);
        f[Warm] = bench::bestOf(kRepeats, [&](int) { return bench::timeDrawing(kWidth, kHeight, polyline); });
        if (sample == 0) {
            draw::ImageSurface every(kWidth, kHeight);
            const auto t0 = bench::Clock::now();
            for (size_t i = 1; i < kPoints; ++i)
                every.Line(xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1], 0x0000C0);
            const QImage &full = every.image();
            f[Every] = bench::since(t0);
            f[Same] = full == reduced ? 1 : 0;
        }
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::freshWrite(bytes); });

    const auto &first = results.front();
    std::printf("1,000,000 points into %d x %d, goal <= 16 ms\n", kWidth, kHeight);
    bench::printMachine(samples);
    bench::printAgainstLimit(results, First, "first call: thinned per pixel column, fresh image", Limit,
                             "limit: the points' bytes written into fresh memory", "");
    bench::printTime("warm: best of later drawings", bench::best(results, Warm));
    bench::printTime("a line for every point (first sample)", first[Every]);
    std::printf("  the same picture: %s\n", first[Same] == 1 ? "yes" : "NO");
    return first[Same] == 1 ? 0 : 1;
}
