/*
 * Holds the performance table window's state and logic behind a PerformanceTableView: unit and
 * method options restored from and saved to the analysis configuration, the run number and its
 * time fields, the two grids and the summary text. Changing the run while a table tab is showing,
 * or leaving the options tab, runs calculate(). calculate() turns the time fields into sample
 * rows, builds both grids with GenPerfGrids, derives the summary from them and asks the view to
 * show the tables. Clipboard text and printing follow the current tab.
 */
#include "results/PerformanceTable.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "common/drawing/PrintableWindow.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "graphs/PrintingSubs.h"
#include "results/SummaryPerformance.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace results {

// The order matches the options array in Form_Unload and the indices used in Form_Load: mph, kph,
// meters, feet, assembled, not assembled.
const char *const kPerformanceKeys[6] = {"MphPerformance",       "KphPerformance",
                                         "MetersPerformance",    "FeetPerformance",
                                         "AssembledPerformance", "NoAssembledPerformance"};

namespace {

const QString kNoSpeed = QStringLiteral("Neither speed in Kph or Mph is available for this analysis");
const QString kNoDistance = QStringLiteral("Distance is not available in meters or feet for this analysis");
const QString kEndBeforeStart = QStringLiteral("The end time must be greater than the start time");
const QString kOutOfRange = QStringLiteral("The times you have entered are out of range for this run");
const QString kTooBigToPrint = QStringLiteral("The current table is too big to print");

// GetVal of a copy: the field's own text keeps its commas.
double valueOf(QString text) { return kv::GetVal(text); }

// The lines of a text as a text box shows them.
QStringList linesOf(const QString &text)
{
    // "\r\n" is replaced first so that it becomes one line end rather than two. Example:
    // "a\r\nb\r\n" becomes "a\nb\n", which splits into a, b and an empty line that is then
    // dropped.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // The last line end closes the last line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

PerformanceTable::PerformanceTable(AppContext &ctx, PerformanceTableView &view)
    : DecimalPoint(kv::userDecimalPoint()), m_ctx(ctx), m_view(view)
{
    for (kv::TableGrid *grid : {&AccelGrid, &DistanceGrid}) {
        grid->FontName = QStringLiteral("MS Sans Serif");
        grid->FontSize = 8.25;
    }
}

// Any option other than the five named ones is treated as NoAssembledDataOption and gets
// AssembledDataOption as its partner.
OptionButton &PerformanceTable::partnerOf(OptionButton &option)
{
    if (&option == &MphOption)
        return KphOption;
    if (&option == &KphOption)
        return MphOption;
    if (&option == &MetersOption)
        return FeetOption;
    if (&option == &FeetOption)
        return MetersOption;
    if (&option == &AssembledDataOption)
        return NoAssembledDataOption;
    return AssembledDataOption;
}

void PerformanceTable::selectOption(OptionButton &option)
{
    // Setting one option clears its partner. Through this path, a pair never ends up with both
    // set.
    option.Value = true;
    partnerOf(option).Value = false;
}

void PerformanceTable::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        const ChannelTable &vars = m_ctx.vars;
        const QString &cfg = m_ctx.paths.AnalysisCfgPath;
        const auto fromKey = [&](OptionButton &option, const char *key) {
            // A nonzero key selects the option and clears its partner, while zero clears only this
            // option. With both keys zero, neither option of the pair is set.
            if (GetConfig(m_ctx, cfg, QString::fromLatin1(key)) != 0)
                selectOption(option);
            else
                option.Value = false;
        };
        // A unit whose channel is missing cannot be chosen; with both there,
        // the keys choose (the second key wins when both are set).
        const auto units = [&](OptionButton &first, int firstChannel, const char *firstKey, OptionButton &second,
                               int secondChannel, const char *secondKey, const QString &neither) {
            const bool a = vars.active(firstChannel), b = vars.active(secondChannel);
            // With neither channel active, both options are disabled and their Values are left as
            // they were.
            if (!a && !b) {
                NormOkOnly(m_ctx, neither);
                first.Enabled = second.Enabled = false;
            } else if (a && b) {
                fromKey(first, firstKey);
                fromKey(second, secondKey);
            } else if (b) {
                selectOption(second);
                first.Enabled = false;
            } else {
                selectOption(first);
                second.Enabled = false;
            }
        };
        units(MphOption, ch::SpeedMph, kPerformanceKeys[0], KphOption, ch::SpeedKph, kPerformanceKeys[1], kNoSpeed);
        units(MetersOption, ch::DistanceM, kPerformanceKeys[2], FeetOption, ch::DistanceFt, kPerformanceKeys[3],
              kNoDistance);
        fromKey(AssembledDataOption, kPerformanceKeys[4]);
        fromKey(NoAssembledDataOption, kPerformanceKeys[5]);
        m_view.showSettings();
        RunToDisplay_Change();
        m_tab = TabOptions;
    });
    m_view.showSettings();
}

void PerformanceTable::Form_Unload()
{
    trapErrors(m_ctx, "Form_Unload", [&] {
        const OptionButton *options[6] = {&MphOption,    &KphOption,           &MetersOption,
                                          &FeetOption,   &AssembledDataOption, &NoAssembledDataOption};
        std::vector<ConfigSetting> settings;
        for (size_t k = 0; k < 6; ++k)
            settings.push_back({QString::fromLatin1(kPerformanceKeys[k]), options[k]->Value ? -1.0f : 0.0f});
        SetConfigs(m_ctx, m_ctx.paths.AnalysisCfgPath, settings);
    });
}

void PerformanceTable::setRunToDisplay(const QString &text)
{
    RunToDisplay = text;
    RunToDisplay_Change();
}

void PerformanceTable::RunUpDown_Change(int32_t step)
{
    // The clamp keeps the conversion to long long in range. Example: "3" with step -1 gives "2",
    // and RunToDisplay_Change then wraps numbers outside 1..NumRuns.
    const double n = std::clamp(std::round(valueOf(RunToDisplay)), -1e6, 1e6);
    setRunToDisplay(kv::intText(static_cast<long long>(n) + step));
}

void PerformanceTable::RunToDisplay_Change()
{
    trapErrors(m_ctx, "RunToDisplay_Change", [&] {
        const int32_t numRuns = m_ctx.store.NumRuns;
        // Past the last run wraps to the first and below the first to the
        // last; the corrected text is what is read from here on.
        double n = valueOf(RunToDisplay);
        // Example with 5 runs: 6 becomes 1, and 0 or 0.3 becomes 5. With no runs, n first becomes
        // 1 and the branch below clears the fields.
        if (n > numRuns) {
            RunToDisplay = QStringLiteral("1");
            n = 1;
        }
        if (n < 1) {
            RunToDisplay = kv::intText(numRuns);
            n = numRuns;
        }
        if (numRuns < 1) {
            RunToDisplay = QStringLiteral("1");
            RunNameTxt.clear();
            StartTimeTxt.clear();
            EndTimeTxt.clear();
            m_view.showSettings();
            return;
        }
        fillRunFields(std::clamp<int32_t>(kv::CInt(n), 1, numRuns));
        m_view.showSettings();
        // A recalculation happens here only while a table or summary tab is showing.
        if (m_tab != TabOptions)
            calculate();
    });
}

void PerformanceTable::fillRunFields(int32_t run)
{
    const RunRecord &r = m_ctx.store.run(run);
    RunNameTxt = r.Name;
    // Seconds after the run's first row, which is how the rows of the test
    // window are found from them.
    float start = 0, end = 0;
    const SampleMatrix &data = m_ctx.store.RunData;
    const int32_t time = m_ctx.vars.column(ch::Time);
    // The times are read only when the run's rows are in order and inside the matrix. Otherwise
    // both stay 0.
    if (r.RunEnd >= r.RunStart && data.contains(r.RunStart, time) && data.contains(r.RunEnd, time)) {
        start = data.at(r.RunStart, time);
        end = data.at(r.RunEnd, time);
    }
    // The start field always shows 0 and the end field the run's length. Example: times 12.5 and
    // 20 give "0" and "7.5".
    StartTimeTxt = kv::generalNumber(start - start, DecimalPoint);
    EndTimeTxt = kv::generalNumber(end - start, DecimalPoint);
}

void PerformanceTable::SSTab_Click(int32_t newTab)
{
    const int32_t previous = m_tab;
    // The tab number is clamped into the known tabs. The tables are recalculated whenever the
    // previous tab was the options tab, even if options is clicked again.
    m_tab = std::clamp<int32_t>(newTab, TabOptions, TabSummary);
    if (previous == TabOptions)
        calculate();
}

PerfGridSettings PerformanceTable::gridSettings() const
{
    PerfGridSettings s;
    s.mph = MphOption.Value;
    s.trigger = kv::CSng(valueOf(TriggerGTxt));
    s.assembled = AssembledDataOption.Value;
    s.decimalPoint = DecimalPoint;
    return s;
}

void PerformanceTable::calculate()
{
    const int32_t numRuns = m_ctx.store.NumRuns;
    if (numRuns < 1)
        return;
    const double n = valueOf(RunToDisplay);
    // n must round to a run in 1..numRuns. Example with 3 runs: 3.4 is accepted, but 3.5 and 0.4
    // return without a message.
    if (!(n >= 0.5 && n < numRuns + 0.5))
        return;
    const RunRecord &run = m_ctx.store.run(kv::CInt(n));
    // Rows after the run's first row at 100 rows per second, halves to
    // even, so that a time gives the same rows wherever the run lies.
    const double first = run.RunStart + kv::RoundHalfEven(valueOf(StartTimeTxt) * 100);
    const double last = run.RunStart + kv::RoundHalfEven(valueOf(EndTimeTxt) * 100);
    if (first >= last) {
        NormOkOnly(m_ctx, kEndBeforeStart);
        return;
    }
    // This catches a negative start time or an end time past the run's last row.
    if (first < run.RunStart || last > run.RunEnd) {
        NormOkOnly(m_ctx, kOutOfRange);
        return;
    }
    ShowPleaseWait(m_ctx, QStringLiteral("Calculating Performance tables"));
    trapErrors(m_ctx, "SSTab_Click", [&] {
        const int distanceChannel = FeetOption.Value ? ch::DistanceFt : ch::DistanceM;
        // An inactive distance channel passes kNoDistanceChannel, so the distance grid shows "na"
        // in every pair.
        const int32_t distance =
            m_ctx.vars.active(distanceChannel) ? m_ctx.vars.column(distanceChannel) : kNoDistanceChannel;
        GenPerfGrids(m_ctx, AccelGrid, DistanceGrid, distance, int32_t(first), int32_t(last), gridSettings());
        UserSummary = GenerateSummaryText(m_ctx, AccelGrid, DistanceGrid);
    });
    HidePleaseWait(m_ctx);
    m_view.showTables();
}

QString PerformanceTable::clipboardText() const
{
    QString text;
    // Each cell is followed by a tab, including the last cell of a row, and each row ends with
    // CRLF.
    if (m_tab == TabTiming || m_tab == TabDistance) {
        const kv::TableGrid &grid = m_tab == TabTiming ? AccelGrid : DistanceGrid;
        for (int32_t r = 0; r < grid.rows(); ++r) {
            for (int32_t c = 0; c < grid.cols(); ++c) {
                text += grid.text(r, c);
                text += QLatin1Char('\t');
            }
            text += QStringLiteral("\r\n");
        }
    } else if (m_tab == TabSummary) {
        text = UserSummary;
    } else {
        text = QStringLiteral(" ");
    }
    // One blank is appended to every result, so the options tab yields two blanks.
    return text + QLatin1Char(' ');
}

void PerformanceTable::CopyToExcelBtn_Click() { m_view.setClipboardText(clipboardText()); }

void PerformanceTable::SSTab_KeyPress(int32_t code)
{
    if (code == 3)
        CopyToExcelBtn_Click();
}

void PerformanceTable::GenerateHardcopy(draw::PrintDocument &printer)
{
    // On the options tab, the time grid is printed.
    if (m_tab == TabOptions || m_tab == TabTiming) {
        graphs::SimplePrintGrid(m_ctx, printer, AccelGrid, QStringLiteral("Acceleration times from ") + RunNameTxt);
        return;
    }
    if (m_tab == TabDistance) {
        graphs::SimplePrintGrid(m_ctx, printer, DistanceGrid,
                                QStringLiteral("Acceleration distances from ") + RunNameTxt);
        return;
    }
    trapErrors(m_ctx, "GenerateHardcopy", [&] {
        draw::DrawSurface &page = printer.page();
        page.FontName = QStringLiteral("Microsoft Sans Serif");
        page.FontSize = 12;
        page.FontBold = true;
        const QStringList lines = linesOf(UserSummary);
        double width = 0, height = 0;
        // The font shrinks by 1 before each measurement, so 11 is the first size tried and 2 the
        // last. If the lines still overflow at 2, the next pass finds the size below 2.5, shows
        // the message and kills the document.
        do {
            if (page.FontSize < 2.5f) {
                NormOkOnly(m_ctx, kTooBigToPrint);
                printer.KillDoc();
                return;
            }
            page.FontSize -= 1;
            width = height = 0;
            for (const QString &line : lines) {
                width = std::max(width, double(page.TextWidth(line)));
                height += page.TextHeight(line);
            }
        } while (width > page.ScaleWidth || height > page.ScaleHeight);
        // At the print position the footer left, each line below the last.
        for (const QString &line : lines)
            page.Print(line);
    });
}

// The tables are 1500 twips narrower and 2000 shorter than the tab. Every size is floored at 0, so
// a small window never gives negative sizes.
PerformanceLayout performanceLayout(double outerWidth, double outerHeight)
{
    PerformanceLayout l;
    l.tabWidth = std::max(outerWidth, 0.0);
    l.tabHeight = std::max(outerHeight, 0.0);
    l.tableWidth = std::max(outerWidth - 1500, 0.0);
    l.tableHeight = std::max(outerHeight - 2000, 0.0);
    return l;
}

} // namespace results
