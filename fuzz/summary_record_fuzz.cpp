// Any bytes as a KM60 summary record (SummaryRun::Data), from a file or the
// meter, through every result view and the run label. A view either refuses
// the record (the grid left with no rows and no columns, only when the record
// is shorter than the view reads) or gives the grid of its shape: 24 x 5 for
// a quarter mile, 15 x 2 for a time over distance, 29 + 3N x N + 5 for a time
// between speeds of N steps, 10 x 2 for the vehicle details; no cell holds a
// CR, an LF or a TAB (a damaged car name shows them as blanks), and the
// clipboard text has one line per row.
#include "FuzzSupport.h"

#include "results/SummaryViews.h"

#include <cmath>

namespace {

using results::SummaryRecord;

// The speeds of a time between speeds, read here byte by byte: tenths, high
// byte first at 40 and 42; 0 past the end.
int32_t stepsOf(const QByteArray &b)
{
    auto at = [&](int i) { return i < b.size() ? int(uint8_t(b[i])) : 0; };
    const float start = float((at(40) * 256 + at(41)) / 10.0);
    const float end = float((at(42) * 256 + at(43)) / 10.0);
    const double steps = double(std::fabs(end - start)) / 10;
    double whole = std::floor(steps);
    const double fraction = steps - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0))
        whole += 1;
    return int32_t(whole);
}

void requireShape(bool shown, const kv::TableGrid &grid, int64_t needed, int64_t size, int32_t rows, int32_t cols,
                  const char *view)
{
    fuzz::require(shown == (size >= needed), view);
    if (!shown) {
        fuzz::require(grid.rows() == 0 && grid.cols() == 0, "a refused record left cells in the grid");
        return;
    }
    fuzz::require(grid.rows() == rows && grid.cols() == cols, view);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < cols; ++col) {
            const QString text = grid.text(row, col);
            fuzz::require(!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) &&
                              !text.contains(QLatin1Char('\t')),
                          "a cell holds a line end or a tab");
        }
    fuzz::require(results::CopyDataText(grid).count(QStringLiteral("\r\n")) == rows,
                  "the clipboard text has not one line per row");
    fuzz::require(grid.FontName == results::kResultsFontName && grid.FontSize == results::kResultsFontSize,
                  "the grid's font is not the results font");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const SummaryRecord r(bytes);
    const QString point = QStringLiteral(".");
    const int64_t n = int64_t(size);

    kv::TableGrid grid(3, 3);
    grid.setText(2, 2, QStringLiteral("earlier view"));
    requireShape(results::fillQuarterMile(r, grid, point), grid, 96, n, 24, 5, "quarter mile: wrong shape");
    requireShape(results::fillTimeOverDistance(r, grid, point), grid, 64, n, 15, 2,
                 "time over distance: wrong shape");
    const int32_t steps = stepsOf(bytes);
    requireShape(results::fillTimeBetweenSpeeds(r, grid, point), grid, 64 + 16 * int64_t(steps), n, 29 + 3 * steps,
                 steps + 5, "time between speeds: wrong shape");
    requireShape(results::fillVehicleDetails(r, grid, point), grid, results::kVehicleDetailsSize, n, 10, 2,
                 "vehicle details: wrong shape");

    const int32_t kind = size > 0 ? data[0] : 0;
    const bool hasView = kind == 3 || kind == 5 || kind == 7;
    const results::ViewOutcome outcome = results::fillResultsView(r, grid, point);
    fuzz::require((outcome == results::ViewOutcome::NoView) == !hasView, "a view chosen for the wrong kind");
    fuzz::require(results::RunLabel(r, point).isEmpty() == !hasView, "a label for the wrong kind");
    results::CarName(r);
    return 0;
}
