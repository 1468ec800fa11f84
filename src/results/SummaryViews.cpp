/*
 * Turns one summary record into the cells of the explorer's results grid. Each fill function first
 * checks that the record is long enough for what it reads, then decodes it and converts peaks and
 * distances as the record's unit flags ask. It then reshapes the grid through resetGrid and writes
 * labels and values through a Cells formatter. fillResultsView picks the fill by TestKind. The
 * Display functions take a run from SummaryRunList, run the fill under trapErrors in the user's
 * decimal separator and tell the user when it returns false. CopyDataText reads back whatever the
 * last fill left in the grid.
 */
#include "results/SummaryViews.h"

#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/RunStore.h"

namespace results {

namespace {

using kv::CellAlign;
using kv::TableGrid;

// Clears the grid and gives it its new shape with every column as a new
// one (default width, left-aligned), so nothing of the previous view stays.
void resetGrid(TableGrid &grid, int32_t rows, int32_t cols)
{
    grid.setRows(0);
    grid.setCols(0);
    grid.setCols(cols);
    grid.setRows(rows);
    // The font is set here, so every view, the empty one included, ends in the results font.
    grid.FontName = kResultsFontName;
    grid.FontSize = kResultsFontSize;
}

// The cell texts of one record: numbers in the general text form, each unit
// after its value with a leading blank.
class Cells {
public:
    // Keeps its own copies of the unit flags and the separator, so one instance formats every cell
    // of a view the same way.
    Cells(const RunUnits &units, const QString &decimalPoint) : m_units(units), m_point(decimalPoint) {}

    QString number(float v) const { return kv::generalNumber(v, m_point); }
    QString fixed(double v, int decimals) const { return kv::fixedNumber(v, decimals, m_point); }
    QString speedUnit() const { return m_units.SpeedInKph ? QStringLiteral(" kph") : QStringLiteral(" mph"); }
    QString distanceUnit() const { return m_units.DistanceInKm ? QStringLiteral(" km") : QStringLiteral(" ft"); }

    QString s(float v) const { return number(v) + QStringLiteral(" s"); }
    // Speeds only get their label from SpeedInKph. They are never converted here or in shownPeaks.
    QString v(float v) const { return number(v) + speedUnit(); }
    // Only the label follows PowerInKw. A kW value must already be converted, as shownPeaks and
    // the step loop do.
    QString p(float v) const { return number(v) + (m_units.PowerInKw ? QStringLiteral(" kW") : QStringLiteral(" hp")); }
    // A distance already in the unit its flag names.
    QString d(float v) const { return number(v) + distanceUnit(); }
    QString g(float v) const { return number(v) + QStringLiteral(" g"); }
    // "N/A" alone for a value of exactly 0.
    static QString orNA(float v, const QString &text) { return v == 0 ? QStringLiteral("N/A") : text; }

private:
    RunUnits m_units;
    QString m_point;
};

// Peak power as the views show it (HpToKw changes nothing but the fraction)
// and the two peak distances in km when DistanceInKm is set.
PeakInformation shownPeaks(PeakInformation p, const RunUnits &u)
{
    // Works on a copy taken by value, so the decoded values stay as they were. Peak speeds, times
    // and g pass through unchanged.
    if (u.PowerInKw)
        p.PeakPower = HpToKw(p.PeakPower);
    if (u.DistanceInKm) {
        p.PeakPowerDistance = FtToKm(p.PeakPowerDistance);
        p.PeakGDistance = FtToKm(p.PeakGDistance);
    }
    return p;
}

// A distance as stored (feet or metres), shown in km when DistanceInKm is
// set. The test distances (speed-stage distances, TargetDistance) follow the
// same flag, so a value divided by 1000 is never labelled in feet.
float shownDistance(float stored, const RunUnits &u) { return u.DistanceInKm ? FtToKm(stored) : stored; }

// The eight peak rows, from row `top` in columns 0 and 1: power, its speed,
// time and distance, an empty row, then the same for g.
void writePeaks(TableGrid &grid, int32_t top, const PeakInformation &p, const Cells &c)
{
    const QString labels[] = {QStringLiteral("Peak Power"),   QStringLiteral("Speed of Peak Power"),
                              QStringLiteral("Time of Peak Power"), QStringLiteral("Distance of Peak Power"),
                              QStringLiteral("Peak G Force"), QStringLiteral("Speed of Peak G Force"),
                              QStringLiteral("Time of Peak G Force"), QStringLiteral("Distance of Peak G Force")};
    const QString values[] = {c.p(p.PeakPower), c.v(p.PeakPowerSpeed), c.s(p.PeakPowerTime),
                              c.d(p.PeakPowerDistance), c.g(p.PeakG), c.v(p.PeakGSpeed),
                              c.s(p.PeakGTime), c.d(p.PeakGDistance)};
    for (int32_t i = 0; i < 8; ++i) {
        // Example: top 14 puts power in rows 14 to 17, leaves row 18 empty and puts g in rows 19
        // to 22.
        const int32_t row = top + i + (i >= 4 ? 1 : 0);
        grid.setText(row, 0, labels[i]);
        grid.setText(row, 1, values[i]);
    }
}

// A grid with no rows and no columns is what every fill leaves when it returns false.
void leaveEmpty(TableGrid &grid) { resetGrid(grid, 0, 0); }

} // namespace

bool fillQuarterMile(const SummaryRecord &r, TableGrid &grid, const QString &decimalPoint)
{
    // Checked before decodeQuarterMile, so a short record is never decoded.
    if (r.size() < kQuarterMileSize) {
        leaveEmpty(grid);
        return false;
    }
    const RunUnits u = GetRunUnits(r);
    const QuarterMile q = decodeQuarterMile(r);
    const PeakInformation peaks = shownPeaks(q.Peaks, u);
    const Cells c(u, decimalPoint);

    // Rows 0, 8, 12, 13, 18 and 23 stay empty. Column 4 is never written and keeps its default
    // width.
    resetGrid(grid, 24, 5);
    grid.setColWidth(0, 3000);
    for (int32_t col = 1; col <= 3; ++col)
        grid.setColWidth(col, 1200);
    for (int32_t col = 0; col <= 3; ++col)
        grid.setColAlignment(col, CellAlign::Right);

    // The stage labels follow the speed flag alone, so "18 m" is shown whenever SpeedInKph is set,
    // whatever DistanceInKm says.
    const bool metric = u.SpeedInKph;
    auto label = [metric](const char *imperial, const char *metricLabel) {
        return QString::fromLatin1(metric ? metricLabel : imperial);
    };
    auto row = [&grid](int32_t r, const QString &a, const QString &b, const QString &c1, const QString &c2) {
        grid.setText(r, 0, a);
        grid.setText(r, 1, b);
        grid.setText(r, 2, c1);
        grid.setText(r, 3, c2);
    };
    auto stage = [&](int32_t r, const QString &name, const StageResult &s) {
        row(r, name, c.s(s.Time), c.v(s.Speed), c.g(s.G));
    };
    auto speedStage = [&](int32_t r, const QString &name, const SpeedStageResult &s) {
        // The distance is converted before orNA tests it, so the zero test and the text both use
        // the shown value.
        const float distance = shownDistance(s.Distance, u);
        row(r, name, Cells::orNA(s.Time, c.s(s.Time)), Cells::orNA(distance, c.d(distance)),
            Cells::orNA(s.G, c.g(s.G)));
    };

    row(1, QString(), QStringLiteral("Time"), QStringLiteral("Speed"), QStringLiteral("G Force"));
    grid.setText(2, 0, QStringLiteral("Reaction"));
    // Reaction has only a time, so columns 2 and 3 of row 2 stay empty.
    grid.setText(2, 1, Cells::orNA(q.ReactionTime, c.s(q.ReactionTime)));
    row(3, QStringLiteral("Roll Out"), Cells::orNA(q.RollOut.Time, c.s(q.RollOut.Time)),
        Cells::orNA(q.RollOut.Speed, c.v(q.RollOut.Speed)), Cells::orNA(q.RollOut.G, c.g(q.RollOut.G)));
    stage(4, label("60ft", "18 m"), q.Stage1);
    stage(5, label("330ft", "101 m"), q.Stage2);
    stage(6, label("1/8th Mile", "201 m"), q.Stage3);
    stage(7, label("1/4 Mile", "402 m"), q.Stage4);
    row(9, QString(), QStringLiteral("Time"), QStringLiteral("Distance"), QStringLiteral("G Force"));
    speedStage(10, label("0-60mph", "0-100 kph"), q.SpeedStage1);
    speedStage(11, label("0-100mph", "0-160 kph"), q.SpeedStage2);
    writePeaks(grid, 14, peaks, c);
    return true;
}

bool fillTimeBetweenSpeeds(const SummaryRecord &r, TableGrid &grid, const QString &decimalPoint)
{
    // Decoded before the size check because the size needed depends on StepCount. For example, 3
    // steps need timeBetweenSpeedsSize(3) bytes.
    const TimeBetweenSpeeds t = decodeTimeBetweenSpeeds(r);
    const int32_t n = t.StepCount;
    if (r.size() < timeBetweenSpeedsSize(n)) {
        leaveEmpty(grid);
        return false;
    }
    const RunUnits u = GetRunUnits(r);
    const PeakInformation peaks = shownPeaks(t.Peaks, u);
    const Cells c(u, decimalPoint);

    // Entry 0 stands for the moment StartSpeed was passed: time and distance 0.
    std::vector<StepBlock> steps(size_t(n) + 1);
    // Only Speed is set on entry 0. A difference against it in the triangles is therefore the
    // later step's own time or distance.
    steps[0].Speed = t.StartSpeed;
    for (int32_t i = 1; i <= n; ++i) {
        steps[size_t(i)] = t.Steps[size_t(i - 1)];
        // Powers are converted on these copies, so the step rows below read kW when PowerInKw is
        // set.
        if (u.PowerInKw)
            steps[size_t(i)].Power = HpToKw(steps[size_t(i)].Power);
    }

    // Sized for its last row from the start (26 + 3N), so no count of steps
    // outgrows it.
    resetGrid(grid, 29 + 3 * n, n + 5);

    grid.setText(0, 0, QStringLiteral("Start Speed"));
    grid.setText(0, 1, c.v(t.StartSpeed));
    grid.setText(1, 0, QStringLiteral("End Speed"));
    grid.setText(1, 1, c.v(t.EndSpeed));
    grid.setText(2, 0, QStringLiteral("Total Time"));
    grid.setText(2, 1, c.s(t.TotalTime));
    // Peaks take rows 4 to 7 and 9 to 12, which leaves rows 13 and 14 empty before the title at
    // row 15.
    writePeaks(grid, 4, peaks, c);

    grid.setText(15, 0, QStringLiteral("Summary Statistics"));
    grid.setText(16, 1, QStringLiteral("Time "));
    grid.setText(16, 2, QStringLiteral("Distance"));
    grid.setText(16, 3, QStringLiteral("g Force"));
    grid.setText(16, 4, QStringLiteral("Power"));
    // Built once, because every step row measures from the start speed, not from the step before.
    const QString from = QStringLiteral("From ") + c.number(t.StartSpeed) + c.speedUnit() + QStringLiteral(" To ");
    for (int32_t i = 1; i <= n; ++i) {
        const StepBlock &s = steps[size_t(i)];
        // Step i goes in row 16 + i. With n steps the last one is in row 16 + n, which leaves two
        // empty rows before the first triangle at 19 + n.
        const int32_t row = 16 + i;
        grid.setText(row, 0, from + c.number(s.Speed) + c.speedUnit());
        grid.setText(row, 1, c.s(s.Time));
        grid.setText(row, 2, c.d(shownDistance(s.Distance, u)));
        grid.setText(row, 3, c.g(s.G));
        grid.setText(row, 4, c.p(s.Power));
    }

    // The two triangles: row m is the end speed and column k the start speed
    // of a stretch; below the diagonal, the difference from speed k to speed m.
    auto triangle = [&](int32_t top, const QString &title, auto difference) {
        // From row top down: the title, the start speeds across row top + 1 from column 3, and the
        // end speeds down column 2 from row top + 2, with a dash on the diagonal.
        grid.setText(top, 0, title);
        grid.setText(top, 3, QStringLiteral("Start"));
        grid.setText(top + 2, 1, QStringLiteral("End"));
        for (int32_t k = 0; k <= n; ++k) {
            const QString speed = c.v(steps[size_t(k)].Speed);
            grid.setText(top + 1, 3 + k, speed);
            grid.setText(top + 2 + k, 2, speed);
            grid.setText(top + 2 + k, 3 + k, QStringLiteral("-"));
        }
        // Cell (top + 2 + m, 3 + k) holds difference(m, k) for k < m. With n = 2 the filled pairs
        // are (1, 0), (2, 0) and (2, 1), that is speed 0 to 1, 0 to 2 and 1 to 2.
        for (int32_t m = 1; m <= n; ++m)
            for (int32_t k = 0; k < m; ++k)
                grid.setText(top + 2 + m, 3 + k, difference(steps[size_t(m)], steps[size_t(k)]));
    };
    // The first triangle ends at row 21 + 2n. The second starts at 24 + 2n and ends at 26 + 3n.
    // Its widest row reaches column 3 + n, inside the n + 5 columns.
    triangle(19 + n, QStringLiteral("Detailed Timings"), [&](const StepBlock &m, const StepBlock &k) {
        const float seconds = m.Time - k.Time;
        return c.fixed(seconds, 2) + QStringLiteral(" s");
    });
    triangle(24 + 2 * n, QStringLiteral("Detailed Distances"), [&](const StepBlock &m, const StepBlock &k) {
        const float distance = m.Distance - k.Distance;
        // In km the difference is converted and shown to three decimals after a blank. In feet it
        // is shown with no decimals.
        if (u.DistanceInKm)
            return QStringLiteral(" ") + c.fixed(FtToKm(distance), 3) + QStringLiteral(" km");
        return c.fixed(distance, 0) + QStringLiteral(" ft");
    });

    // Widths and alignments are set after the texts. Columns 1 to n + 4 are every column of the n
    // + 5 except the first.
    grid.setColWidth(0, 2000);
    grid.setColAlignment(0, CellAlign::Right);
    for (int32_t col = 1; col <= n + 4; ++col) {
        grid.setColWidth(col, 800);
        grid.setColAlignment(col, CellAlign::Left);
    }
    return true;
}

bool fillTimeOverDistance(const SummaryRecord &r, TableGrid &grid, const QString &decimalPoint)
{
    // The size needed here is fixed, unlike for time between speeds, so the check comes before any
    // decoding.
    if (r.size() < kTimeOverDistanceSize) {
        leaveEmpty(grid);
        return false;
    }
    const RunUnits u = GetRunUnits(r);
    const TimeOverDistance t = decodeTimeOverDistance(r);
    const PeakInformation peaks = shownPeaks(t.Peaks, u);
    const Cells c(u, decimalPoint);

    resetGrid(grid, 15, 2);
    grid.setColWidth(0, 3000);
    grid.setColAlignment(0, CellAlign::Right);
    grid.setColWidth(1, 2000);
    grid.setColAlignment(1, CellAlign::Left);

    grid.setText(0, 0, QStringLiteral("Distance"));
    // The target distance is the only value in this view shown without a unit.
    grid.setText(0, 1, c.number(shownDistance(t.TargetDistance, u)));
    grid.setText(2, 0, QStringLiteral("Final Speed"));
    grid.setText(2, 1, c.v(t.FinalSpeed));
    grid.setText(3, 0, QStringLiteral("Time Taken"));
    grid.setText(3, 1, c.s(t.TimeTaken));
    grid.setText(4, 0, QStringLiteral("Reaction Time"));
    grid.setText(4, 1, c.s(t.ReactionTime));
    // Peaks take rows 6 to 9 and 11 to 14, and row 14 is the last of the 15.
    writePeaks(grid, 6, peaks, c);
    return true;
}

bool fillVehicleDetails(const SummaryRecord &r, TableGrid &grid, const QString &decimalPoint)
{
    if (r.size() < kVehicleDetailsSize) {
        leaveEmpty(grid);
        return false;
    }
    const VehicleSetup v = decodeVehicleSetup(r);
    resetGrid(grid, 10, 2);
    for (int32_t col = 0; col < 2; ++col)
        grid.setColWidth(col, 2000);
    grid.setColAlignment(0, CellAlign::Right);
    grid.setColAlignment(1, CellAlign::Left);

    auto row = [&](int32_t at, const char *label, const QString &value) {
        grid.setText(at, 0, QString::fromLatin1(label));
        grid.setText(at, 1, value);
    };
    // Vehicle values are shown as plain numbers. They get no unit and no conversion by the
    // record's flags.
    auto number = [&](float value) { return kv::generalNumber(value, decimalPoint); };
    // The blanks after most labels are the labels' own.
    row(0, "Car Name", CarName(r));
    row(2, "Car Mass", number(v.VehicleMass));
    row(3, "CdA ", number(v.Cda));
    row(4, "Rolling Resistance ", number(v.RollingResistance));
    row(6, "Tilt Factor ", number(v.TiltFactor));
    row(7, "Roll Factor ", number(v.RollFactor));
    row(9, "Smoothing Factor ", number(v.SmoothingFactor));
    return true;
}

ViewOutcome fillResultsView(const SummaryRecord &r, TableGrid &grid, const QString &decimalPoint)
{
    bool shown = false;
    // A record of any other kind leaves the grid untouched and returns NoView. Incomplete means
    // the fill has already emptied the grid.
    switch (TestKind(r)) {
    case kQuarterMile:
        shown = fillQuarterMile(r, grid, decimalPoint);
        break;
    case kTimeBetweenSpeeds:
        shown = fillTimeBetweenSpeeds(r, grid, decimalPoint);
        break;
    case kTimeOverDistance:
        shown = fillTimeOverDistance(r, grid, decimalPoint);
        break;
    default:
        return ViewOutcome::NoView;
    }
    return shown ? ViewOutcome::Shown : ViewOutcome::Incomplete;
}

namespace {

template <class Fill>
void display(AppContext &ctx, const char *procedure, int32_t run, TableGrid &grid, Fill fill)
{
    trapErrors(ctx, procedure, [&] {
        const std::vector<SummaryRun> &list = ctx.store.SummaryRunList;
        // Index 0 is never shown, as the tree also starts its runs at index 1. An index past the
        // end returns without touching the grid or telling the user.
        if (run < 1 || size_t(run) >= list.size())
            return;
        // Anything the fill throws is caught by trapErrors under the procedure name given by the
        // caller.
        if (!fill(SummaryRecord::of(list[size_t(run)]), grid, kv::userDecimalPoint()))
            NormOkOnly(ctx, kIncompleteRunNotice);
    });
}

} // namespace

void DisplayQuarterMile(AppContext &ctx, int32_t run, TableGrid &grid)
{
    // Each wrapper passes its own name, so a trapped error names the view that failed.
    display(ctx, "DisplayQuarterMile", run, grid, fillQuarterMile);
}

void DisplayTimeBetweenSpeeds(AppContext &ctx, int32_t run, TableGrid &grid)
{
    display(ctx, "DisplayTimeBetweenSpeeds", run, grid, fillTimeBetweenSpeeds);
}

void DisplayTimeOverDistance(AppContext &ctx, int32_t run, TableGrid &grid)
{
    display(ctx, "DisplayTimeOverDistance", run, grid, fillTimeOverDistance);
}

void DisplayVehicleDetails(AppContext &ctx, int32_t run, TableGrid &grid)
{
    display(ctx, "DisplayVehicleDetails", run, grid, fillVehicleDetails);
}

QString CopyDataText(const TableGrid &grid)
{
    // When the anchor (Row, Col) equals the moving end (RowSel, ColSel), one cell is chosen and
    // the copy falls back to the full grid from (0, 0) to the last row and column.
    if (grid.Row == grid.RowSel && grid.Col == grid.ColSel)
        return kv::blockText(grid, 0, 0, grid.rows() - 1, grid.cols() - 1);
    // Otherwise the block is taken between the anchor and the moving end as the grid holds them.
    return kv::blockText(grid, grid.Row, grid.Col, grid.RowSel, grid.ColSel);
}

} // namespace results
