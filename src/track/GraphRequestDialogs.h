#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class AppContext;

// The two questions of a graph asked for from the measurement table or the
// lap and sector times window: the X channel of a graph of section
// statistics (frmSelectGraphXAxis, "Select X Axis") and the channel pair of
// a graph of laps or sectors (frmSectorGraphSelector, "Graph Type"). Each
// answer is left in the context (DefaultXAxisVariable, SectorGraphXVariable
// and SectorGraphYVariable) and presets the dialog the next time. The
// windows (track/ui) bind these models to their controls.
namespace track {

// The names of the active channels 1 to 201 in channel order: what every
// channel list offers.
QStringList activeChannelNames(const AppContext &ctx);

// A drop-down list of a dialog: its entries and the selected one (-1: none).
struct DialogList {
    QStringList entries;
    int32_t selected = -1;

    // The selected entry's text; "" with none selected.
    QString text() const;
    // The list holds only text, selected.
    void setOnly(const QString &text);
};

// The logic of frmSelectGraphXAxis.
class SelectGraphXAxis {
public:
    // The option buttons in the frame "Variable".
    enum Option : int32_t { XAxisTime, XAxisDistKm, XAxisDistMiles, XAxisDistFt, XAxisOther, OptionCount };
    static QString caption(int32_t option);

    // Form_Load: the time and distance options enabled while their channels
    // are active, the list showing "Select Variable", and the option of the
    // previous choice selected when it is one of them and still active,
    // otherwise "Time [s]".
    explicit SelectGraphXAxis(AppContext &ctx);

    std::array<bool, OptionCount> Enabled{};
    int32_t Selected = XAxisTime;
    DialogList OtherXVar;

    // The user opens the list: "Select Variable" and every active channel,
    // the first entry selected, and "Other:" selected.
    void OtherXVar_DropDown();
    // The user picks an option (a disabled one cannot be picked) or an entry.
    void selectOption(int32_t option);
    void selectOtherXVar(int32_t entry);
    // OK: the chosen channel's name into DefaultXAxisVariable ("Other:"
    // without a channel picked gives "Time [s]").
    void OK_Click();

private:
    AppContext &m_ctx;
};

// The logic of frmSectorGraphSelector.
class SectorGraphSelector {
public:
    // The option buttons in the frame "Compare": four ready-made pairs and
    // "other", the pair of the two lists.
    enum Option : int32_t { SpeedVDistance, LateralVDistance, TimeSlipVDistance, GCircle, Other, OptionCount };
    static QString caption(int32_t option);

    explicit SectorGraphSelector(AppContext &ctx);

    int32_t OptionGraphType = -1; // the selected option
    bool ListsEnabled = false;    // the two lists can be used ("other")
    DialogList CmboXAxisVar;
    DialogList CmboYAxisVar;

    // The dialog shows: the previous pair, or "Distance [km]" and the speed
    // for a channel that is not active, in the lists, and the option of that
    // pair selected ("other" for any other pair).
    void Form_Activate();
    // The user opens a list: every active channel, the current one kept
    // selected when it is still active.
    void CmboXAxisVar_DropDown();
    void CmboYAxisVar_DropDown();
    // An option selected (by the user or by code) runs OptionGraphType_Click.
    void selectOption(int32_t option);
    void OptionGraphType_Click(int32_t index);
    // OK: the pair into SectorGraphXVariable and SectorGraphYVariable.
    void CmdOkay_Click();

private:
    // The X and Y channel of a ready-made pair.
    std::array<int, 2> pairOf(int32_t option) const;

    AppContext &m_ctx;
};

// Asks the two questions as modal dialogs owned by the main window. Each
// returns true after OK, which has left the choice in the context, and false
// when the dialog was closed otherwise (Escape, the window system), which
// leaves the context as it was.
class GraphRequestChooser {
public:
    virtual ~GraphRequestChooser() = default;
    virtual bool selectGraphXAxis() = 0;
    virtual bool selectSectorGraph() = 0;
};

} // namespace track
