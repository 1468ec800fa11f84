#pragma once

#include "core/TableGrid.h"
#include "core/WindowRegistry.h"
#include "results/SummaryTree.h"

#include <QString>
#include <cstdint>
#include <vector>

class AppContext;

// The logic of the summary results explorer frmKm60SummaryData: the tree of
// the KM60 meter's summary runs, the results area beside it (the results
// grid ResultsFlexGrid or the notes box ResultsTxt), the copy to the
// clipboard, the summary text windows opened from its leaves, and saving and
// deleting a run. The window (results/ui) binds it to its controls; tests
// drive it through fake views.
namespace results {

// What the results area shows.
enum class ResultsArea { Hidden, Grid, Notes };

// A summary text window (frmSummaryDataTxt) as the explorer fills it. It
// takes its slot in SummaryTextWindows from NewWindowIndex as it is made and
// frees it when it closes.
class SummaryTextWindow : public ManagedWindow {
public:
    virtual void setCaption(const QString &caption) = 0;
    virtual kv::TableGrid &ResultsFlexGrid() = 0;
    // Shows the grid as it now is, the text box hidden.
    virtual void showGrid() = 0;
    // Shows the text in the text box, the grid hidden.
    virtual void showText(const QString &text) = 0;
};

// What the logic asks of the explorer window.
class SummaryExplorerView {
public:
    virtual ~SummaryExplorerView() = default;
    // The tree was rebuilt (SummaryExplorer::tree()); nothing is selected.
    virtual void treeChanged() = 0;
    // The key of the selected node; empty when none is.
    virtual QString selectedKey() const = 0;
    // The grid's enabled state, which is the window's busy flag.
    virtual void setGridEnabled(bool enabled) = 0;
    virtual void showResultsArea(ResultsArea area) = 0;
    // The grid's contents changed.
    virtual void gridChanged() = 0;
    // The notes box is to show SummaryExplorer::notesText().
    virtual void notesChanged() = 0;
    virtual void setClipboardText(const QString &text) = 0;
    // Makes and shows a new summary text window (its slot is in
    // NewWindowIndex) and lets it paint; nullptr when none could be made.
    virtual SummaryTextWindow *newTextWindow() = 0;
    // After a copy into a text window the grid's current cell is its last.
    virtual void gridCurrentCellMoved() {}
};

// The most the notes of one run may hold, in the bytes the analysis file
// keeps them in (a two-byte count).
constexpr int64_t kMaxNotesBytes = 0xFFFF;

// The copy of a grid a summary text window shows: shape, texts, column
// widths, cell alignments and font.
void copyGridContents(const kv::TableGrid &from, kv::TableGrid &to);

// Frees a summary text window's slot when the window still holds it.
void releaseSummaryTextSlot(AppContext &ctx, int32_t slot, const ManagedWindow *window);

// Places of the explorer's controls in twips, from its inner size.
struct TwipsBox {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipsBox &) const = default;
};
struct SummaryExplorerLayout {
    TwipsBox RunTree, ResultsFlexGrid, ResultsTxt;
};
// Sizes below 0 become 0.
SummaryExplorerLayout layOutSummaryExplorer(double innerWidth, double innerHeight);

class SummaryExplorer {
public:
    SummaryExplorer(AppContext &ctx, SummaryExplorerView &view, kv::TableGrid &grid);

    // The window's load step (the window registers itself first).
    void Form_Load() { RefreshRunTree(); }

    // Rebuilds the tree from SummaryRunList and hides the results area. The
    // notes box is bound to no run afterwards.
    void RefreshRunTree();
    // A click in the tree: shows the selected leaf of its run.
    void RunTree_Click();
    // A double-click: opens the selected leaf in a summary text window.
    void RunTree_DblClick();
    // The grid's selection (or the whole grid for a single cell) to the
    // clipboard, cells joined by a tab, each row followed by CR LF.
    void CopyDataToExcelbtn_Click();
    // A character typed in the grid: 3 (Ctrl+C) copies as the button does.
    void ResultsFlexGrid_KeyPress(int keyAscii);
    // The user changed the notes box's text: it becomes the notes of the run
    // the box was filled for (line breaks kept as CR LF). Text beyond
    // kMaxNotesBytes is refused and the box shows the notes as they were.
    void ResultsTxt_Change(const QString &boxText);
    void SaveSummaryRun_Click();
    void DeleteSummaryRun_Click();

    const std::vector<SummaryTreeNode> &tree() const { return m_tree; }
    ResultsArea resultsArea() const { return m_area; }
    bool gridEnabled() const { return m_gridEnabled; }
    // The text of the notes box.
    const QString &notesText() const { return m_notesText; }
    // The run the notes box writes to; 0 when none.
    int32_t notesRun() const { return m_notesRun; }
    kv::TableGrid &grid() { return m_grid; }

private:
    // The run the key names when SummaryRunList has it, else 0.
    int32_t runOfKey(const QString &key) const;
    void setGridEnabled(bool enabled);
    void showArea(ResultsArea area);
    void showNotes(int32_t run);
    void refillNotesBox();

    AppContext &m_ctx;
    SummaryExplorerView &m_view;
    kv::TableGrid &m_grid;
    std::vector<SummaryTreeNode> m_tree;
    ResultsArea m_area = ResultsArea::Hidden;
    bool m_gridEnabled = true;
    QString m_notesText;
    int32_t m_notesRun = 0;
    bool m_fillingNotes = false;
};

} // namespace results
