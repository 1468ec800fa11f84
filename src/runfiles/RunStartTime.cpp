#include "runfiles/RunStartTime.h"

#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/RunStore.h"
#include "core/Tk40GpsText.h"

#include <algorithm>
#include <cmath>
#include <vector>

double Time2Seconds(double x)
{
    const double h = kv::Int(x / 10000);
    const double rest = x - h * 10000;
    const double m = kv::Int(rest / 100);
    const double s = rest - m * 100;
    return std::fmod(h, 24.0) * 3600 + m * 60 + s;
}

double Seconds2Time(double t)
{
    t = kv::RoundHalfEven(t * 100) / 100;
    const double h = kv::Int(t / 3600);
    const double m = kv::Int((t - h * 3600) / 60);
    const double s = t - m * 60 - h * 3600;
    return std::fmod(h, 24.0) * 10000 + m * 100 + s;
}

namespace {

constexpr double kRowSeconds = 0.01;
constexpr double kDaySeconds = 86400;
// The fixes' times are lowered by this much before the search, so that a
// search counting up from +0.01 s finds corrections below zero.
constexpr double kSearchBias = 5.0;
constexpr int64_t kLongestSearch = 8'640'000; // 24 hours of 0.01 s steps

struct GpsFix {
    int32_t row = 0;     // the sample matrix row the fix belongs to
    double seconds = 0;  // its GPS time in seconds of the day
};

// The accepted fixes of run n in row order. Blocks are counted through the
// raw data of the runs before it as well, each run's records read as its
// decoder reads them, so a fix's row is the row the decoder gives it.
std::vector<GpsFix> acceptedFixes(const AppContext &ctx, int32_t n)
{
    const RunStore &s = ctx.store;
    const RawBytes &raw = s.RawData;
    std::vector<GpsFix> fixes;
    int32_t blocks = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const RunRecord &run = s.run(k);
        const int64_t start = run.RawStart;
        const int64_t end = std::min<int64_t>(run.RawEnd, raw.upper());
        int32_t row = run.RunStart;
        for (int64_t r = start; r <= end; ++r, ++row) {
            if (!tk40InGpsWindow(start, end, r) || !tk40GpsBlockStartsAt(raw, r))
                continue;
            ++blocks;
            const int64_t block = r;
            r += tk40::kGpsRecords; // the block and the record after it make one row
            if (k != n)
                continue;
            char text[tk40::kGpsTextBytes];
            tk40::gpsBlockBytes(raw, block, text);
            const tk40::GpsFields f(text, tk40::kGpsTextBytes);
            if (f.count < 8)
                continue;
            bool marked = false;
            const int32_t satellites = tk40::satelliteCount(ctx, f[2], marked);
            const int32_t fixRow = row - tk40::kFixLag;
            // A time with letters in it is damage, not a time.
            if (satellites < 4 || blocks < 3 || fixRow <= run.RunStart || fixRow > run.RunEnd || f[1].size == 0 ||
                !f[1].isNumber())
                continue;
            fixes.push_back({fixRow, Time2Seconds(f[1].value())});
        }
    }
    return fixes;
}

// The first step j >= 1 of 0.01 s after which the sum of |j * 0.01 - v| over
// the values no longer falls: the sum is convex in the offset, so its change
// from one step to the next only grows, and the first step whose next step
// makes the sum grow is found by halving. The change is counted exactly
// (values at or below the step add 0.01, values at or above the next take
// 0.01 off), so a flat stretch at the bottom is passed over to its end.
int64_t firstGrowth(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    auto grows = [&v](int64_t j) {
        const double x0 = double(j) * kRowSeconds;
        const double x1 = double(j + 1) * kRowSeconds;
        const auto below = std::upper_bound(v.begin(), v.end(), x0);
        const auto above = std::lower_bound(below, v.end(), x1);
        double change = kRowSeconds * double((below - v.begin()) - (v.end() - above));
        for (auto it = below; it != above; ++it)
            change += x0 + x1 - 2 * *it;
        return change > 0;
    };
    int64_t lo = 1, hi = kLongestSearch;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (grows(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

double CalculateRunStartTime(const AppContext &ctx, int32_t n)
{
    double start = 0;
    trapErrors(ctx, "CalculateRunStartTime", [&] {
        const RunStore &s = ctx.store;
        std::vector<GpsFix> fixes;
        // Only TK40 raw data carries these GPS blocks.
        if (ctx.flags.HardwareTK40 && n >= 1 && n <= s.NumRuns && s.RawData.layout() == RawLayout::Records)
            fixes = acceptedFixes(ctx, n);
        if (fixes.empty()) {
            ctx.DebugLog(QStringLiteral("No GPS fix found in run ") + QString::number(n) +
                         QStringLiteral(", its time of day starts at 0"));
            return;
        }
        // The time base: the first fix's time, 0.01 s a row.
        const GpsFix &first = fixes.front();
        auto base = [&first](int64_t row) { return first.seconds + double(row - first.row) * kRowSeconds; };
        // How far the base runs ahead of each fix, plus the bias. Times of day
        // are known only within a day: a fix after midnight is a day behind a
        // base that started before it, so the difference is taken within
        // half a day either way.
        std::vector<double> ahead;
        ahead.reserve(fixes.size());
        for (const GpsFix &f : fixes) {
            const double d = std::remainder(base(f.row) - f.seconds, kDaySeconds);
            ahead.push_back(d + kSearchBias);
        }
        const double correction = double(firstGrowth(std::move(ahead))) * kRowSeconds - kSearchBias;
        // The base ran ahead of the fixes by the correction: take it back.
        double seconds = std::fmod(base(0) - correction, kDaySeconds);
        if (seconds < 0)
            seconds += kDaySeconds;
        start = Seconds2Time(seconds);
    });
    return start;
}
