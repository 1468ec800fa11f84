#pragma once

#include "core/TableGrid.h"
#include "results/PerformanceGrid.h"

#include <QString>
#include <cstdint>

class AppContext;

namespace draw {
class PrintDocument;
}

// The logic of the performance table window frmPerformanceTable
// ("Calculated Performance Table"): its settings held as its controls hold
// them, the two grids AccelGrid and DistanceGrid and the summary text, the
// calculation on leaving the "Options" tab, the clipboard text and the
// hardcopy of the shown tab. The window (results/ui) binds it to its
// controls; tests drive it through a fake view.
namespace results {

// The window's tabs.
enum PerformanceTab : int32_t { TabOptions = 0, TabTiming = 1, TabDistance = 2, TabSummary = 3 };

// One option button: selected, and whether the user can choose it.
struct OptionButton {
    bool Value = false;
    bool Enabled = true;
};

// What the logic asks of the window.
class PerformanceTableView {
public:
    virtual ~PerformanceTableView() = default;
    // The options or the texts of the fields changed.
    virtual void showSettings() = 0;
    // The grids and the summary were calculated afresh.
    virtual void showTables() = 0;
    virtual void setClipboardText(const QString &text) = 0;
};

// The six configuration keys, in the order Form_Unload writes them.
extern const char *const kPerformanceKeys[6];

class PerformanceTable {
public:
    PerformanceTable(AppContext &ctx, PerformanceTableView &view);

    // The controls, as the window shows them.
    OptionButton MphOption, KphOption;           // "Speed Units"
    OptionButton MetersOption, FeetOption;       // "Distance Units"
    OptionButton AssembledDataOption, NoAssembledDataOption; // "Calculation Method"
    QString RunToDisplay = QStringLiteral("1");
    QString RunNameTxt = QStringLiteral("Run Name Here!");
    QString StartTimeTxt = QStringLiteral("0");  // seconds after the run's first row
    QString EndTimeTxt = QStringLiteral("32");
    QString TriggerGTxt = QStringLiteral(".02");
    kv::TableGrid AccelGrid, DistanceGrid;
    QString UserSummary; // lines ended by CR LF

    // The decimal separator of the numbers shown: the user's.
    QString DecimalPoint;

    int32_t shownTab() const { return m_tab; }

    // The options from the six keys and the channels available, the run
    // fields of the run number; the window opens on "Options".
    void Form_Load();
    // Writes the six keys, -1 for a selected option and 0 otherwise.
    void Form_Unload();

    // The run number wrapped into 1..NumRuns, the run fields filled from
    // that run, and the tables calculated when a table tab is shown. With
    // no run loaded the run fields are emptied and nothing is calculated.
    // Also what the refresh hook calls.
    void RunToDisplay_Change();
    // The run number typed, or stepped by the up-down (+1 or -1).
    void setRunToDisplay(const QString &text);
    void RunUpDown_Change(int32_t step);
    // An option chosen: selected, and the other option of its frame cleared.
    void selectOption(OptionButton &option);
    // Another tab shown: leaving "Options" calculates the tables.
    void SSTab_Click(int32_t newTab);
    // The calculation the tables get on leaving "Options", with its notices.
    void calculate();

    // The copy buttons, and Ctrl+C (character code 3) on the tab control:
    // the shown tab's text on the clipboard.
    void CopyToExcelBtn_Click();
    void SSTab_KeyPress(int32_t code);
    // A grid's rows, each cell followed by a TAB and each row by CR LF; the
    // summary on its tab; a blank on "Options". A blank follows in every case.
    QString clipboardText() const;

    // The shown tab on the document's page: the time grid on "Options" and
    // "Timing Table", the distance grid on "Distance Table" (each under a
    // title naming the run), the summary text alone on "Summary", shrunk
    // from 11 points until it fits the page. A grid or a summary that does
    // not fit at 2 points gets the notice and the document is killed.
    void GenerateHardcopy(draw::PrintDocument &printer);

    // The settings a calculation takes: units, trigger, method and the
    // decimal separator.
    PerfGridSettings gridSettings() const;

private:
    void fillRunFields(int32_t run);
    OptionButton &partnerOf(OptionButton &option);

    AppContext &m_ctx;
    PerformanceTableView &m_view;
    int32_t m_tab = TabOptions;
};

// The window's layout for its outer size, in twips: the tab control takes
// the whole window, the grids and the summary box its size less 1500 wide
// and 2000 high (never below 0); the grids stand 1080 from the left and
// 840 from the top of the tab control, right of "End Speed" and below
// "Start Speed".
struct PerformanceLayout {
    double tabWidth = 0, tabHeight = 0;
    double tableWidth = 0, tableHeight = 0;
};
PerformanceLayout performanceLayout(double outerWidth, double outerHeight);
constexpr double kTableLeft = 1080, kTableTop = 840;
constexpr double kStartSpeedLeft = 1800, kStartSpeedTop = 600;
constexpr double kEndSpeedLeft = 240, kEndSpeedTop = 1200;

} // namespace results
