#pragma once

#include "track/CellSelections.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class AppContext;

// The logic of the laps and sectors dialog FrmLapsSectors ("Lap and Sector
// Options") and of its sector dialog frmAddSector. The dialog chooses the lap
// marker, edits the sector definitions 90 to 99 as a working copy in its
// grid, keeps the options of the automatic lap marker and sectors, and
// places either at once. Grid edits and the lap marker choice take effect on
// Ok; the two "now" buttons act on the data straight away. The windows
// (track/ui) bind these models to their controls; tests drive them through
// fake views.
namespace track {

// What the laps and sectors dialog hands to the sector dialog and takes
// back: a name (empty on return: leave the row as it was) and the start and
// end marker slots (-1 on return when the chosen name matched no marker).
struct SectorChoice {
    QString SectorName;
    int32_t SectorStartSlot = 0;
    int32_t SectorEndSlot = 0;
};

// What the sector dialog's logic asks of its window.
class AddSectorView {
public:
    virtual ~AddSectorView() = default;
    virtual QString sectorNameText() const = 0; // SectorNameText
    virtual void setSectorNameText(const QString &text) = 0;
    // The entries of both marker lists, and each one's selection (-1: none).
    virtual void setMarkerLists(const QStringList &names, int32_t startIndex, int32_t endIndex) = 0;
    virtual QString startMarkerText() const = 0; // StartMarkerCmbo, empty without a choice
    virtual QString endMarkerText() const = 0;   // EndMarkerCmbo
    virtual void closeDialog() = 0;
};

// frmAddSector: names one sector and picks its start and end markers.
class AddSector {
public:
    AddSector(AppContext &ctx, AddSectorView &view, SectorChoice &choice);

    // Both lists get every marker's name in slot order (the lap marker's
    // "#" kept), the choice's slots selected, and the name box its name.
    void Form_Load();
    // Takes the markers named by the two lists; when both name a marker the
    // name box becomes the choice's name, otherwise the name is emptied. A
    // list left without a choice names no marker.
    void OkayButton_Click();
    void CancelButton_Click();

private:
    AppContext &m_ctx;
    AddSectorView &m_view;
    SectorChoice &m_choice;
};

// The items of the "Sector" menu (mnuSectorDefs) to offer.
struct SectorMenuItems {
    bool mnuEditSector = false;
    bool mnuAddSector = false;
    bool mnuDeleteSector = false;
    bool operator==(const SectorMenuItems &) const = default;
};

// What the laps and sectors dialog's logic asks of its window.
class LapsSectorsView {
public:
    virtual ~LapsSectorsView() = default;
    // The model's control values changed in code: show them again.
    virtual void valuesChanged() = 0;
    // The grid's texts changed.
    virtual void gridChanged() = 0;
    // Pops the "Sector" menu up at the pointer, with these items visible.
    virtual void popUpSectorMenu(const SectorMenuItems &items) = 0;
    // frmAddSector, modal over the dialog, on the choice.
    virtual void showAddSector(SectorChoice &choice) = 0;
    virtual void closeDialog(bool accepted) = 0;
};

class LapsSectors {
public:
    static constexpr int32_t kFirstSector = 90;
    static constexpr int32_t kRows = 10; // definitions 90 to 99; 100 is not shown
    static constexpr int32_t kColumns = 3; // name, from marker, to marker
    // Presses left of this (twips from the grid's edge, the name column) pop
    // the sector menu up.
    static constexpr double kNameColumnWidth = 2000;

    LapsSectors(AppContext &ctx, LapsSectorsView &view);

    // The controls' values; the window copies every edit into them.
    bool AutoPlaceLapsCheck = false;
    bool AutoPlaceSectorsCheck = false;
    QString NumOfAutoSectorsTxt;
    QString MarkerLengthTxt;
    QString RunToDisplay;
    QString AniRunNameTxt;
    QStringList LapMarkerEntries; // LapMarkerCmbo's list
    int32_t LapMarkerIndex = -1;  // its selection, -1 for none
    // SectorDefinitionGrid: row r holds sector definition 90 + r.
    TableGrid SectorDefinitionGrid{kRows, kColumns};
    // The hand-over to frmAddSector (SectorName, SectorStartSlot, SectorEndSlot).
    SectorChoice Sector;

    // Fills every control from the options and the store.
    void Form_Load();
    // The marker names without "#", the lap marker's selected (also run
    // whenever the list is opened).
    void LapMarkerCmbo_DropDown();
    // The run box wraps: past the last run to 1, below 1 to the last run;
    // the run's name beside it follows.
    void RunToDisplay_Change();
    // The up-down arrows beside the run box: one run up (+1) or down (-1).
    void RunUpDown_Change(int32_t step);
    // "Automatically add a new lap marker now" and "Automatically add
    // sectors now": the boxes cut to whole numbers within their ranges, the
    // markers placed on the run in the run box, the data refreshed, and the
    // lap marker list refilled. Nothing happens while no run is loaded;
    // without Position X and Y (no track path to lay a marker across) the
    // user is told that the run has no track map, and nothing changes.
    void AutoAddLapMarkerCmd_Click();
    void AutoAddSectorsCmd_Click();
    // Empties the grid; the definitions follow only on Ok.
    void ClearAllSectorsBtn_Click();
    // A press on the grid, whose current cell is now the pressed one; x in
    // twips from the grid's left edge. A left press in the name column pops
    // the sector menu: Add on an empty row, Edit and Delete on a named one.
    void SectorDefinitionGrid_MouseDown(bool leftButton, double x);
    // The sector menu's items, on the grid's current row.
    void InsertSector();
    void EditSector();
    void DeleteSector();
    // Stores the options, the sector definitions and the lap marker chosen,
    // refreshes the data and closes.
    void OkayBtn_Click();
    // Closes; what the "now" buttons did stays done.
    void CancelBtn_Click();

private:
    void fillGrid();
    // The row's three cells from the choice's name and markers, when it
    // has a name.
    void takeSectorChoice();
    // The run box's run, 0 when no run is loaded.
    int32_t chosenRun();

    AppContext &m_ctx;
    LapsSectorsView &m_view;
};

} // namespace track
