/*
 * Drives the summary explorer between ctx.store.SummaryRunList and the window behind
 * SummaryExplorerView. RefreshRunTree rebuilds m_tree from that list. A click maps the selected
 * key to a run and a leaf kind. It then either binds the notes box to the run or fills the shared
 * m_grid through the Display function for the record's test kind. A double-click copies what is
 * shown into a new summary text window. m_gridEnabled doubles as a busy flag that the tree
 * handlers check, and m_notesRun with m_fillingNotes decides whether a notes edit reaches a run's
 * Name.
 */
#include "results/SummaryExplorer.h"

#include "common/Cp1252.h"
#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/MainWindow.h"
#include "results/SummaryViews.h"

#include <algorithm>

namespace results {

namespace {

// The notes are kept with the line breaks of the system's text boxes.
QString withCrLf(const QString &boxText)
{
    QString text = boxText;
    // Breaks are collapsed to LF before being widened to CR LF, because widening first would turn
    // each CR LF into CR CR LF. Example: "a\r\nb\rc" becomes "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

void copyGridContents(const kv::TableGrid &from, kv::TableGrid &to)
{
    // The target is emptied to 0 by 0 before taking the source's shape, so the copy starts from an
    // empty grid whatever the target held before.
    to.setRows(0);
    to.setCols(0);
    to.setCols(from.cols());
    to.setRows(from.rows());
    to.FontName = from.FontName;
    to.FontSize = from.FontSize;
    for (int32_t c = 0; c < from.cols(); ++c)
        to.setColWidth(c, from.colWidth(c));
    for (int32_t r = 0; r < from.rows(); ++r)
        for (int32_t c = 0; c < from.cols(); ++c) {
            to.setText(r, c, from.text(r, c));
            to.setAlignment(r, c, from.alignment(r, c));
        }
}

void releaseSummaryTextSlot(AppContext &ctx, int32_t slot, const ManagedWindow *window)
{
    WindowSlotList &list = ctx.windows.SummaryTextWindows;
    // Slots run from 1 to count(). The slot is freed only while it still records this window, so a
    // slot already taken by another window is left alone.
    if (slot >= 1 && slot <= list.count() && list.slot(slot).Form == window)
        list.release(slot);
}

SummaryExplorerLayout layOutSummaryExplorer(double w, double h)
{
    auto atLeast0 = [](double v) { return std::max(v, 0.0); };
    SummaryExplorerLayout l;
    // Example: an inner size of 10000 by 6000 gives the tree 4000 by 5500, and the grid and text
    // box 5600 wide and 5530 and 5500 high. Below 4400 wide the results width is 0.
    l.RunTree = {100, 400, 4000, atLeast0(h - 500)};
    l.ResultsFlexGrid = {4300, 385, atLeast0(w - 4400), atLeast0(h - 470)};
    l.ResultsTxt = {4300, 400, atLeast0(w - 4400), atLeast0(h - 500)};
    return l;
}

SummaryExplorer::SummaryExplorer(AppContext &ctx, SummaryExplorerView &view, kv::TableGrid &grid)
    : m_ctx(ctx), m_view(view), m_grid(grid)
{
}

int32_t SummaryExplorer::runOfKey(const QString &key) const
{
    const int32_t run = runIndexOfKey(key);
    // Index 0 is never a run, and the bound keeps the result a valid subscript: with four entries,
    // runs 1 to 3 pass and 4 gives 0.
    return run >= 1 && size_t(run) < m_ctx.store.SummaryRunList.size() ? run : 0;
}

void SummaryExplorer::setGridEnabled(bool enabled)
{
    m_gridEnabled = enabled;
    m_view.setGridEnabled(enabled);
}

void SummaryExplorer::showArea(ResultsArea area)
{
    m_area = area;
    m_view.showResultsArea(area);
}

void SummaryExplorer::RefreshRunTree()
{
    setGridEnabled(false);
    trapErrors(m_ctx, "RefreshRunTree", [&] {
        showArea(ResultsArea::Hidden);
        // Whatever run the notes box was filled for may have moved.
        m_notesRun = 0;
        m_tree = BuildRunTree(m_ctx.store.SummaryRunList, kv::userDecimalPoint());
        m_view.treeChanged();
    });
    setGridEnabled(true);
}

void SummaryExplorer::showNotes(int32_t run)
{
    // The box is unbound while it is refilled, so the change raised for the program's own text
    // writes into no run. The notes themselves live in the run's Name.
    m_notesRun = 0;
    m_notesText = m_ctx.store.SummaryRunList[size_t(run)].Name;
    refillNotesBox();
    m_notesRun = run;
}

void SummaryExplorer::refillNotesBox()
{
    // The box's own change, run as the program sets its text, stores nothing.
    m_fillingNotes = true;
    skipErrors([&] { m_view.notesChanged(); });
    m_fillingNotes = false;
}

void SummaryExplorer::RunTree_Click()
{
    if (!m_gridEnabled)
        return;
    trapErrors(m_ctx, "RunTree_Click", [&] {
        const QString key = m_view.selectedKey();
        const LeafKind leaf = leafKindOfKey(key);
        const int32_t run = runOfKey(key);
        if (leaf == LeafKind::None || run == 0)
            return;
        if (leaf == LeafKind::Notes) {
            showArea(ResultsArea::Notes);
            showNotes(run);
            return;
        }
        showArea(ResultsArea::Grid);
        if (leaf == LeafKind::CarDetails) {
            DisplayVehicleDetails(m_ctx, run, m_grid);
        } else {
            // With any other TestKind the grid keeps its earlier contents and current cell, and no
            // gridChanged is sent.
            switch (TestKind(SummaryRecord::of(m_ctx.store.SummaryRunList[size_t(run)]))) {
            case kQuarterMile: DisplayQuarterMile(m_ctx, run, m_grid); break;
            case kTimeBetweenSpeeds: DisplayTimeBetweenSpeeds(m_ctx, run, m_grid); break;
            case kTimeOverDistance: DisplayTimeOverDistance(m_ctx, run, m_grid); break;
            default: return;
            }
        }
        // A new view starts with its first cell current.
        m_grid.Row = m_grid.Col = m_grid.RowSel = m_grid.ColSel = 0;
        m_view.gridChanged();
    });
}

void SummaryExplorer::RunTree_DblClick()
{
    if (!m_gridEnabled)
        return;
    trapErrors(m_ctx, "RunTree_DblClick", [&] {
        const QString key = m_view.selectedKey();
        const LeafKind leaf = leafKindOfKey(key);
        const SummaryTreeNode *node = findNode(m_tree, key);
        if (leaf == LeafKind::None || runOfKey(key) == 0 || !node)
            return;
        const SummaryTreeNode *runNode = findNode(m_tree, node->parent);
        const QString prefix = leaf == LeafKind::Data         ? QStringLiteral("Data, ")
                               : leaf == LeafKind::CarDetails ? QStringLiteral("Car Details, ")
                                                              : QStringLiteral("User Notes, ");
        const QString caption = prefix + (runNode ? runNode->text : QString());

        WindowSlotList &list = m_ctx.windows.SummaryTextWindows;
        SummaryTextWindow *window = nullptr;
        // The window that is made is kept so it can be compared with the slot's Form after events
        // run. Slot 0 means none was opened.
        const int32_t slot = OpenWindowInSlot(m_ctx, list, [&]() -> ManagedWindow * {
            window = m_view.newTextWindow();
            return window;
        });
        if (slot == 0)
            return;
        m_ctx.events().yield();
        // The window may have gone while events ran.
        if (list.slot(slot).Form != window)
            return;
        window->setCaption(caption);
        if (leaf == LeafKind::Notes) {
            // This is m_notesText as last set by showNotes or an edit, not text read from this
            // key's run.
            window->showText(m_notesText);
            return;
        }
        copyGridContents(m_grid, window->ResultsFlexGrid());
        window->showGrid();
        // The copy walks the explorer's grid cell by cell and leaves its
        // last cell current.
        m_grid.Row = m_grid.RowSel = std::max(m_grid.rows() - 1, 0);
        m_grid.Col = m_grid.ColSel = std::max(m_grid.cols() - 1, 0);
        m_view.gridCurrentCellMoved();
    });
}

void SummaryExplorer::CopyDataToExcelbtn_Click()
{
    setGridEnabled(false);
    trapErrors(m_ctx, "CopyDataToExcelbtn_Click", [&] { m_view.setClipboardText(CopyDataText(m_grid)); });
    setGridEnabled(true);
}

void SummaryExplorer::ResultsFlexGrid_KeyPress(int keyAscii)
{
    if (keyAscii == 3)
        CopyDataToExcelbtn_Click();
}

void SummaryExplorer::ResultsTxt_Change(const QString &boxText)
{
    if (m_fillingNotes || m_notesRun == 0)
        return;
    trapErrors(m_ctx, "ResultsTxt_Change", [&] {
        std::vector<SummaryRun> &list = m_ctx.store.SummaryRunList;
        // The list may have shrunk since the box was bound; a run past its end is not written.
        if (size_t(m_notesRun) >= list.size())
            return;
        const QString text = withCrLf(boxText);
        // The size is counted in Windows-1252 bytes after the CR LF conversion, so each line break
        // costs two bytes: 65535 bytes are kept and 65536 are refused.
        if (cp1252::encodeText(text).size() > kMaxNotesBytes) {
            // More than an analysis file keeps: the box goes back.
            refillNotesBox();
            return;
        }
        m_notesText = text;
        list[size_t(m_notesRun)].Name = text;
    });
}

} // namespace results
