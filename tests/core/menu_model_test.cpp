/*
 * Tests the menu model the main window builds: which menus and items each of the four logger
 * families shows for each of the four vehicles, how toolbar button ids map to menu items, the
 * Window menu's active marks, the order in which the main menus are locked and unlocked, and the
 * Results menu's user-graph control array. RecordingMain stands in for the registered main window
 * and logs every control change; OpenWindow does nothing and exists only to be registered.
 */
#include "core/MainWindow.h"
#include "core/MenuModel.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

// Records each control change as the control's name plus on or off, so the lock test can compare
// the exact order.
class RecordingMain : public ManagedWindow {
public:
    QStringList changes;
    void closeWindow() override {}
    void changeControl(const QString &control, int, ControlChange change) override
    {
        changes << control + (change == ControlChange::Disable ? " off" : " on");
    }
};

class OpenWindow : public ManagedWindow {
public:
    void closeWindow() override {}
};

} // namespace

// The visible menus of all 16 builds, composed from the per-family and
// per-vehicle rows of the menu table.
TEST(EnableBuildMenus, VisibleMenusOfEveryBuild)
{
    // A menu is written as caption, colon, then its visible items separated by bars, with a dash
    // for a separator, matching the form visibleText returns.
    const QString file = "&File: &Save Run Data | &Load Run Data | Export Raw Data | - | Print Setu&p | &Print... | "
                         "Print &All... | - | Set &Default Paths | - | E&xit";
    const QString tail = "Track &Map | &Track Measurements | &Graph | &Bar Chart | &Performance Calculations | - | "
                         "Define User Graph | Remove User Graph";
    const QString window = "&Window: &Cascade | Tile &Horizontal | Tile &Vertical | &Arrange Icons | - | "
                           "Show Mini Map | Show Values Table | Show Lap/Sector Times";
    const QString help = "&Help: Help &Contents | Help &Index | - | &About Us";
    const QString logger = ": &Set Serial Port | - | Down&load Data | &Erase Data | ";

    struct FamilyRow {
        Family family;
        bool carFiles;       // Save and Load in the vehicle menu
        QString loggerMenu;  // empty when absent
        QString resultsHead;
    };
    // KM60 alone drops the Save and Load options items, names its logger menu Meter with Set-Up
    // Meter in place of Logger Configuration, and heads Results with Summary Runs. TK7 and KW60
    // have no logger menu.
    const FamilyRow families[] = {
        {Family::TK40, true, "&Logger" + logger + "Logger &Configuration", ""},
        {Family::TK7, true, "", ""},
        {Family::KW60, true, "", ""},
        {Family::KM60, false, "Meter" + logger + "Set-Up Meter", "Summary Runs | - | "},
    };
    const std::pair<Vehicle, QString> vehicles[] = {
        {Vehicle::Car, "Car"}, {Vehicle::Kart, "Kart"}, {Vehicle::Bike, "Bike"}, {Vehicle::Boat, "Boat"}};

    for (const FamilyRow &f : families) {
        for (const auto &[vehicle, kind] : vehicles) {
            TestContext t(f.family, vehicle);
            MenuModel menus;
            EnableBuildMenus(t.ctx(), menus);

            QStringList expected{file};
            // The vehicle's name appears in both the menu caption and the item captions.
            QString car = "&" + kind + ": &Edit " + kind + " Options";
            if (f.carFiles)
                car += " | - | &Save " + kind + " Options | &Load " + kind + " Options";
            expected << car;
            if (!f.loggerMenu.isEmpty())
                expected << f.loggerMenu;
            // Reference Lap Options appears only for boats.
            expected << "&Data: Run &Manager | - | Select &Variables | &User Defined Variables | - | " +
                            QString(vehicle == Vehicle::Boat ? "&Reference Lap Options | " : "") +
                            "Laps and &Sectors | - | Analysis &Options | &Clear All Analysis";
            expected << "&Results: " + f.resultsHead + tail << window << help;

            EXPECT_EQ(menus.visibleText(), expected) << familyPrefix(f.family).toStdString() << " " << kind.toStdString();
            // Hidden items still carry the vehicle's captions.
            EXPECT_EQ(menus.itemCaption("mnuLoadOptions"), "&Load " + kind + " Options");
            EXPECT_EQ(menus.itemCaption("mnuSaveOptions"), "&Save " + kind + " Options");
        }
    }
}

TEST(ToolbarButtons, RunTheirMenuItemsByExactId)
{
    EXPECT_EQ(toolbarButtons().size(), 9u);
    // There are nine buttons, and ids are matched case-sensitively, so Help and xy map to no item,
    // and neither does an empty id.
    const std::pair<const char *, const char *> cases[] = {
        {"open", "mnuFileLoadRun"}, {"save", "mnuFileSaveRun"}, {"print", "PrintGraph"}, {"XY", "mnuGraphXYplot"},
        {"HT", "mnuGraphHistogram"}, {"map", "mnuTrackMap"}, {"table", "Table"}, {"RM", "RunManager"},
        {"help", "mnuHelpContents"}, {"Help", ""}, {"xy", ""}, {"", ""}};
    for (const auto &[id, item] : cases)
        EXPECT_EQ(toolbarItem(id), item) << id;
}

TEST(WindowMenu, MarksTheOpenSmallWindowsActive)
{
    TestContext t;
    MenuModel menus;
    OpenWindow valueTable;
    t.ctx().windows.registerWindow("frmValueTable", &valueTable);
    mnuWindow_Click(t.ctx(), menus);
    // Opening the menu a second time must not add a second active suffix.
    mnuWindow_Click(t.ctx(), menus); // opened again: one suffix only
    EXPECT_EQ(menus.itemCaption("mnuShowValueTable"), "Show Values Table (active)");
    EXPECT_EQ(menus.itemCaption("mnuShowMiniMap"), "Show Mini Map");

    // The lower-case name of a window is not that window.
    OpenWindow miniMap;
    t.ctx().windows.registerWindow("frmminimap", &miniMap);
    // Unregistering the value table removes its mark the next time the menu opens.
    t.ctx().windows.unregisterWindow("frmValueTable", &valueTable);
    mnuWindow_Click(t.ctx(), menus);
    EXPECT_EQ(menus.itemCaption("mnuShowValueTable"), "Show Values Table");
    EXPECT_EQ(menus.itemCaption("mnuShowMiniMap"), "Show Mini Map");
}

TEST(MainMenuLock, ChangesToolbarThenTopLevelMenusInOrder)
{
    TestContext t;
    DisableMainMenus(t.ctx()); // no main window: nothing to do
    RecordingMain main;
    t.ctx().windows.registerWindow("frmMain", &main);
    DisableMainMenus(t.ctx());
    EnableMainMenus(t.ctx());
    // The toolbar changes first, then the top-level menus in menu-bar order, the same way for
    // locking and unlocking; mnuLogger is changed too.
    EXPECT_EQ(main.changes, (QStringList{"Toolbar1 off", "mnuFile off", "mnuCarOptions off", "mnuLogger off",
                                         "mnuData off", "mnuResults off", "mnuWindow off", "mnuHelp off",
                                         "Toolbar1 on", "mnuFile on", "mnuCarOptions on", "mnuLogger on",
                                         "mnuData on", "mnuResults on", "mnuWindow on", "mnuHelp on"}));
}

// The Results menu's control array: elements created after the ones of lower
// index, hidden and with element 0's separator caption until set.
TEST(MenuControlArray, ElementsAreCreatedAndRemovedByIndex)
{
    MenuModel menus;
    const QString array = "mnuUserGraphs";
    // Element 2 is made before element 1, and element 1 still takes its place below it. New
    // elements start hidden, with the caption of element 0's separator.
    menus.createElement(array, 2);
    menus.createElement(array, 1);
    EXPECT_EQ(menus.elementCaption(array, 1), "-");
    EXPECT_FALSE(menus.findElement(array, 1)->visible);
    menus.setElementCaption(array, 1, "Speed trace");
    menus.createElement(array, 1); // exists: unchanged
    menus.setElementCaption(array, 2, "Lap");
    for (int e : {0, 1, 2})
        menus.setElementVisible(array, e, true);
    // Element 0 is the designed separator. Entry 4 of visibleText is the Results menu, which ends
    // with its visible elements in index order.
    EXPECT_TRUE(menus.visibleText()[4].endsWith("Define User Graph | Remove User Graph | - | Speed trace | Lap"))
        << menus.visibleText()[4].toStdString();

    // Removal succeeds only once. Element 0 and elements that never existed cannot be removed, and
    // a removed element's caption reads as empty.
    EXPECT_TRUE(menus.removeElement(array, 1));
    EXPECT_FALSE(menus.removeElement(array, 1));
    EXPECT_FALSE(menus.removeElement(array, 0)); // the designed element stays
    EXPECT_FALSE(menus.removeElement(array, 7));
    EXPECT_EQ(menus.elementCaption(array, 1), "");
    EXPECT_TRUE(menus.visibleText()[4].endsWith("Remove User Graph | - | Lap"));
    // createElement on an item that is not a control array creates nothing.
    menus.createElement("mnuFileExit", 1); // not an array: nothing
    EXPECT_EQ(menus.findElement("mnuFileExit", 1), nullptr);
}
