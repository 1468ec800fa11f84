// One series of a million points drawn as a joined line into a 1600 x 1000
// screen image, thinned per pixel column, beside the same picture drawn with
// a line from every point to the next, and beside a copy of the points'
// bytes into fresh memory (the least any drawing of them costs). The first
// drawing is on a fresh image, as a window's first paint meets it.
#include "common/drawing/PainterSurface.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr size_t kPoints = 1'000'000;
constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kRepeats = 30;

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const float W = kWidth * 15.0f, H = kHeight * 15.0f; // twips at 96 dpi
    const std::vector<float> xy = series(W, H);
    const size_t bytes = xy.size() * sizeof(float);

    double copyFirst = 0, copyBest = 1e9;
    for (int i = 0; i < kRepeats; ++i) {
        std::unique_ptr<char[]> fresh(new char[bytes]);
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(fresh.get(), xy.data(), bytes);
        const double t = ms(t0, std::chrono::steady_clock::now());
        if (fresh[bytes - 1] == 42)
            std::printf(" ");
        copyFirst = i == 0 ? t : copyFirst;
        copyBest = std::min(copyBest, t);
    }

    double drawFirst = 0, drawBest = 1e9;
    QImage reduced;
    for (int i = 0; i < kRepeats; ++i) {
        draw::ImageSurface s(kWidth, kHeight);
        const auto t0 = std::chrono::steady_clock::now();
        s.Polyline({xy.data(), kPoints}, 0x0000C0);
        const QImage &image = s.image();
        const double t = ms(t0, std::chrono::steady_clock::now());
        drawFirst = i == 0 ? t : drawFirst;
        drawBest = std::min(drawBest, t);
        if (i == 0)
            reduced = image.copy();
    }

    draw::ImageSurface every(kWidth, kHeight);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 1; i < kPoints; ++i)
        every.Line(xy[2 * i - 2], xy[2 * i - 1], xy[2 * i], xy[2 * i + 1], 0x0000C0);
    const QImage &full = every.image();
    const double everyMs = ms(t0, std::chrono::steady_clock::now());

    std::printf("1,000,000 points into %d x %d, goal <= 16 ms\n", kWidth, kHeight);
    std::printf("  thinned per pixel column: %8.2f ms first, %8.2f ms best of %d\n", drawFirst, drawBest, kRepeats);
    std::printf("  a line for every point:   %8.2f ms (same picture: %s)\n", everyMs, full == reduced ? "yes" : "NO");
    std::printf("  copy of the %zu MB of points into fresh memory: %6.2f ms first, %6.2f ms best\n", bytes >> 20,
                copyFirst, copyBest);
    return full == reduced ? 0 : 1;
}
