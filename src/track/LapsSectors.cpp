/*
 * Models two dialogs over the run store. AddSector picks a sector's name and its start and end
 * markers by name among the named marker slots 1 to 100, and hands the result back through a
 * SectorChoice. LapsSectors edits the auto-placing options, a grid of kRows sector definitions
 * from kFirstSector on, and the lap marker. Grid and option edits stay in the model until
 * OkayBtn_Click writes them to the configuration file, the measurement definitions and the lap
 * marker. The "now" buttons instead call the auto-placing routines at once and then
 * CheckInternalDataStillValid; the view is told of changes through valuesChanged and gridChanged.
 */
#include "track/LapsSectors.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/Refresh.h"
#include "track/SectorsAndLaps.h"

namespace track {

namespace {

const QString kAutoPlaceLaps = QStringLiteral("AutoPlaceLaps");
const QString kAutoPlaceSectors = QStringLiteral("AutoPlaceSectors");
const QString kNumOfAutoSectors = QStringLiteral("NumOfAutoSectorsTxt");
const QString kMarkerLength = QStringLiteral("MarkerLengthTxt");

// The option boxes' ranges.
constexpr float kLeastSectors = 2, kMostSectors = 10;
constexpr float kShortestMarker = 2, kLongestMarker = 200; // m

// Raises to low first, then caps at high: for the marker length, 250 gives 200 and 1 gives 2.
float clamped(float v, float low, float high) { return kv::FindMin(kv::FindMax(v, low), high); }

// A number typed into a box, "," or "." as the decimal point.
float typed(QString text) { return float(kv::GetVal(text)); }

// A number as the boxes show it, in the user's decimal point.
QString boxText(float v) { return kv::generalNumber(v, kv::userDecimalPoint()); }

const QString &markerName(const AppContext &ctx, int32_t slot)
{
    return ctx.store.TrackMarkers.at(size_t(slot)).Name;
}

// The lowest slot 1..100 whose name, "#" included, is the text; a later
// equal slot wins as the dialogs search. 0 for an empty text, which names
// no marker (free slots have empty names).
int32_t slotNamed(const AppContext &ctx, const QString &name, int32_t found = 0)
{
    if (name.isEmpty())
        return found;
    // Each matching slot overwrites found, so among duplicate names the highest slot is returned.
    // With no match, the caller's fallback comes back.
    for (int32_t slot = 1; slot <= 100; ++slot)
        if (markerName(ctx, slot) == name)
            found = slot;
    return found;
}

// The "now" buttons lay their markers across the run's track path. Without
// positions there is none, and a marker there would never be crossed: the
// user is told and nothing changes.
bool toldNoTrackPath(AppContext &ctx)
{
    if (ctx.vars.active(ch::PositionX) && ctx.vars.active(ch::PositionY))
        return false;
    NormOkOnly(ctx, noTrackMapText());
    return true;
}

} // namespace

// ---- frmAddSector

AddSector::AddSector(AppContext &ctx, AddSectorView &view, SectorChoice &choice)
    : m_ctx(ctx), m_view(view), m_choice(choice)
{
}

void AddSector::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        QStringList names;
        int32_t start = -1, end = -1;
        // The lists hold only named slots, so a list position differs from its slot number: with
        // slots 1 and 3 named, slot 3 is entry 1. A chosen slot that is unnamed gets -1, no
        // selection.
        for (int32_t slot = 1; slot <= 100; ++slot) {
            if (markerName(m_ctx, slot).isEmpty())
                continue;
            if (slot == m_choice.SectorStartSlot)
                start = int32_t(names.size());
            if (slot == m_choice.SectorEndSlot)
                end = int32_t(names.size());
            names << markerName(m_ctx, slot);
        }
        m_view.setMarkerLists(names, start, end);
        m_view.setSectorNameText(m_choice.SectorName);
    });
}

void AddSector::OkayButton_Click()
{
    trapErrors(m_ctx, "OkayButton_Click", [&] {
        // The fallback -1 marks a text naming no marker. The sector name is kept only when both
        // markers were found, and an empty name tells takeSectorChoice to leave the grid alone.
        const int32_t start = slotNamed(m_ctx, m_view.startMarkerText(), -1);
        const int32_t end = slotNamed(m_ctx, m_view.endMarkerText(), -1);
        m_choice.SectorStartSlot = start;
        m_choice.SectorEndSlot = end;
        m_choice.SectorName = start >= 1 && end >= 1 ? m_view.sectorNameText() : QString();
    });
    // Outside the trap, so the dialog closes even when reading the choice failed.
    m_view.closeDialog();
}

void AddSector::CancelButton_Click()
{
    // An empty name is what takeSectorChoice reads as cancelled.
    m_choice.SectorName.clear();
    m_view.closeDialog();
}

// ---- FrmLapsSectors

LapsSectors::LapsSectors(AppContext &ctx, LapsSectorsView &view) : m_ctx(ctx), m_view(view) {}

void LapsSectors::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        const QString &cfg = m_ctx.paths.AnalysisCfgPath;
        // A stored value that rounds to 1 ticks a box; any other value leaves it clear.
        AutoPlaceLapsCheck = kv::CLng(GetConfig(m_ctx, cfg, kAutoPlaceLaps)) == 1;
        AutoPlaceSectorsCheck = kv::CLng(GetConfig(m_ctx, cfg, kAutoPlaceSectors)) == 1;
        NumOfAutoSectorsTxt = boxText(clamped(GetConfig(m_ctx, cfg, kNumOfAutoSectors), kLeastSectors, kMostSectors));
        MarkerLengthTxt = boxText(clamped(GetConfig(m_ctx, cfg, kMarkerLength), kShortestMarker, kLongestMarker));
        LapMarkerCmbo_DropDown();
        fillGrid();
        // The run box starts at run 1, then RunToDisplay_Change brings it into range and fills in
        // the run name.
        RunToDisplay = QStringLiteral("1");
        RunToDisplay_Change();
    });
    m_view.valuesChanged();
}

void LapsSectors::LapMarkerCmbo_DropDown()
{
    trapErrors(m_ctx, "LapMarkerCmbo_DropDown", [&] {
        LapMarkerEntries.clear();
        LapMarkerIndex = -1;
        for (int32_t slot = 1; slot <= 100; ++slot) {
            const QString &name = markerName(m_ctx, slot);
            if (name.isEmpty())
                continue;
            // The slot whose name holds "#" is the lap marker. Its entry drops the "#", so the
            // list shows it by its plain name. With several such names, the last one is selected.
            if (name.contains(QLatin1Char('#')))
                LapMarkerIndex = int32_t(LapMarkerEntries.size());
            LapMarkerEntries << QString(name).remove(QLatin1Char('#'));
        }
    });
}

void LapsSectors::RunToDisplay_Change()
{
    trapErrors(m_ctx, "RunToDisplay_Change", [&] {
        const int32_t runs = m_ctx.store.NumRuns;
        double n = kv::GetVal(RunToDisplay);
        // The box wraps: with 4 runs, 5 becomes 1 and 0 becomes 4.
        if (n > runs) {
            RunToDisplay = QStringLiteral("1");
            n = 1;
        }
        if (n < 1) {
            RunToDisplay = QString::number(runs);
            n = runs;
        }
        const int32_t r = kv::CLng(n);
        AniRunNameTxt = r >= 0 && r <= runs ? m_ctx.store.run(r).Name : QString();
    });
}

void LapsSectors::RunUpDown_Change(int32_t step)
{
    trapErrors(m_ctx, "RunUpDown_Change", [&] {
        // The typed number is clipped to ±1e6, so rounding it to a whole number stays in range
        // before the step is added. With 3 runs, 3 stepped up gives 4, which wraps to 1.
        const double n = kv::FindClip(-1e6f, float(kv::GetVal(RunToDisplay)), 1e6f);
        RunToDisplay = QString::number(kv::CLng(n) + step);
        RunToDisplay_Change();
    });
    m_view.valuesChanged();
}

int32_t LapsSectors::chosenRun()
{
    // No runs gives 0, which the "now" buttons take as no run to place markers on.
    if (m_ctx.store.NumRuns < 1)
        return 0;
    RunToDisplay_Change();
    return kv::CLng(kv::GetVal(RunToDisplay));
}

void LapsSectors::AutoAddLapMarkerCmd_Click()
{
    trapErrors(m_ctx, "AutoAddLapMarkerCmd_Click", [&] {
        const int32_t run = chosenRun();
        if (run < 1 || toldNoTrackPath(m_ctx))
            return;
        // Truncated to a whole number before clamping, so "35.7" places a 35 m marker and the box
        // shows 35. Half the length is what gets passed on.
        const float length = clamped(float(kv::Int(typed(MarkerLengthTxt))), kShortestMarker, kLongestMarker);
        MarkerLengthTxt = boxText(length);
        m_view.valuesChanged();
        AutoAddLapMarker(m_ctx, run, length / 2.0f);
        CheckInternalDataStillValid(m_ctx);
        // The list shows the lap marker just placed, so that Ok keeps it.
        LapMarkerCmbo_DropDown();
    });
    m_view.valuesChanged();
}

void LapsSectors::AutoAddSectorsCmd_Click()
{
    trapErrors(m_ctx, "AutoAddSectorsCmd_Click", [&] {
        const int32_t run = chosenRun();
        if (run < 1 || toldNoTrackPath(m_ctx))
            return;
        const float sectors = clamped(float(kv::Int(typed(NumOfAutoSectorsTxt))), kLeastSectors, kMostSectors);
        const float length = clamped(float(kv::Int(typed(MarkerLengthTxt))), kShortestMarker, kLongestMarker);
        NumOfAutoSectorsTxt = boxText(sectors);
        MarkerLengthTxt = boxText(length);
        m_view.valuesChanged();
        // One less than the sector count is passed. Afterwards the grid is reread from the stored
        // definitions and the lap marker list is refilled.
        AutoAddSectorMarkers(m_ctx, run, kv::CLng(sectors - 1.0f), length / 2.0f);
        fillGrid();
        CheckInternalDataStillValid(m_ctx);
        LapMarkerCmbo_DropDown();
    });
    m_view.valuesChanged();
}

void LapsSectors::ClearAllSectorsBtn_Click()
{
    // Only the dialog's grid is emptied; the stored definitions change only on Ok.
    SectorDefinitionGrid.clear();
    m_view.gridChanged();
}

void LapsSectors::fillGrid()
{
    TableGrid &g = SectorDefinitionGrid;
    for (int32_t r = 0; r < kRows; ++r) {
        // Grid row r shows definition kFirstSector + r: its name, start marker and end marker in
        // columns 0 to 2.
        const MeasurementDef &d = m_ctx.store.MeasurementDefs.at(size_t(kFirstSector + r));
        g.setText(r, 0, d.Kind);
        g.setText(r, 1, d.StartMarker);
        g.setText(r, 2, d.EndMarker);
    }
    m_view.gridChanged();
}

void LapsSectors::SectorDefinitionGrid_MouseDown(bool leftButton, double x)
{
    trapErrors(m_ctx, "SectorDefinitionGrid_MouseDown", [&] {
        if (!leftButton || x >= kNameColumnWidth)
            return;
        const TableGrid &g = SectorDefinitionGrid;
        const bool named = g.contains(g.Row, 0) && !g.text(g.Row, 0).isEmpty();
        // Only a left click in the name column opens the menu. A named row enables the first and
        // third entries; an empty row enables only the second.
        m_view.popUpSectorMenu(SectorMenuItems{named, !named, named});
    });
}

void LapsSectors::takeSectorChoice()
{
    TableGrid &g = SectorDefinitionGrid;
    if (Sector.SectorName.isEmpty() || !g.contains(g.Row, 0))
        return;
    // A slot outside 1 to 100, such as the -1 AddSector leaves for an unknown marker, writes an
    // empty cell.
    const auto slotName = [&](int32_t slot) { return slot >= 1 && slot <= 100 ? markerName(m_ctx, slot) : QString(); };
    g.setText(g.Row, 0, Sector.SectorName);
    g.setText(g.Row, 1, slotName(Sector.SectorStartSlot));
    g.setText(g.Row, 2, slotName(Sector.SectorEndSlot));
    m_view.gridChanged();
}

void LapsSectors::InsertSector()
{
    trapErrors(m_ctx, "InsertSector", [&] {
        // Defaults shown in the dialog: the name numbered by the current row, and slots 1 and 2 as
        // start and end.
        Sector.SectorName = QStringLiteral("Sector ") + QString::number(SectorDefinitionGrid.Row);
        Sector.SectorStartSlot = 1;
        Sector.SectorEndSlot = 2;
        // The choice is read as soon as showAddSector returns.
        m_view.showAddSector(Sector);
        takeSectorChoice();
    });
}

void LapsSectors::EditSector()
{
    trapErrors(m_ctx, "EditSector", [&] {
        const TableGrid &g = SectorDefinitionGrid;
        if (!g.contains(g.Row, 0))
            return;
        Sector.SectorName = g.text(g.Row, 0);
        // A cell naming no marker leaves the slot as it was.
        Sector.SectorStartSlot = slotNamed(m_ctx, g.text(g.Row, 1), Sector.SectorStartSlot);
        Sector.SectorEndSlot = slotNamed(m_ctx, g.text(g.Row, 2), Sector.SectorEndSlot);
        m_view.showAddSector(Sector);
        takeSectorChoice();
    });
}

void LapsSectors::DeleteSector()
{
    TableGrid &g = SectorDefinitionGrid;
    if (!g.contains(g.Row, 0))
        return;
    // Every column of the row is cleared, so Ok stores a default definition for it.
    for (int32_t c = 0; c < kColumns; ++c)
        g.setText(g.Row, c, QString());
    m_view.gridChanged();
}

void LapsSectors::OkayBtn_Click()
{
    trapErrors(m_ctx, "OkayBtn_Click", [&] {
        RunStore &s = m_ctx.store;
        // Stored as typed, within range; "now" cuts them to whole numbers.
        SetConfigs(m_ctx, m_ctx.paths.AnalysisCfgPath,
                   {{kAutoPlaceLaps, AutoPlaceLapsCheck ? 1.0f : 0.0f},
                    {kAutoPlaceSectors, AutoPlaceSectorsCheck ? 1.0f : 0.0f},
                    {kNumOfAutoSectors, clamped(typed(NumOfAutoSectorsTxt), kLeastSectors, kMostSectors)},
                    {kMarkerLength, clamped(typed(MarkerLengthTxt), kShortestMarker, kLongestMarker)}});

        const TableGrid &g = SectorDefinitionGrid;
        const QString timeName = m_ctx.vars.entry(ch::Time).Name;
        for (int32_t r = 0; r < kRows; ++r) {
            MeasurementDef &d = s.MeasurementDefs.at(size_t(kFirstSector + r));
            // A row with all three cells empty stores a default definition. Any text stores the
            // name and both marker cells, with the time channel's name as the second field.
            const bool empty = g.text(r, 0).isEmpty() && g.text(r, 1).isEmpty() && g.text(r, 2).isEmpty();
            d = empty ? MeasurementDef{} : MeasurementDef{g.text(r, 0), timeName, g.text(r, 1), g.text(r, 2)};
        }

        // The list shows names without "#", so the present lap marker never
        // matches and keeps its place; any other marker chosen takes it.
        if (LapMarkerIndex >= 0 && LapMarkerIndex < LapMarkerEntries.size()) {
            const QString &chosen = LapMarkerEntries[LapMarkerIndex];
            // Every slot with exactly that name is set as lap marker in turn.
            for (int32_t slot = 1; slot <= 100; ++slot)
                if (markerName(m_ctx, slot) == chosen)
                    SetLapMarker(m_ctx, slot);
        }
        CheckInternalDataStillValid(m_ctx);
    });
    // Closes with true even when storing failed inside the trap.
    m_view.closeDialog(true);
}

void LapsSectors::CancelBtn_Click() { m_view.closeDialog(false); }

} // namespace track
