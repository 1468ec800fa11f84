#pragma once

#include "core/MenuModel.h"
#include "core/Services.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class AppContext;
class ManagedWindow;
class WindowSlotList;

// The logic of the main window frmMain: its load, its shut-down and the menu
// actions that need no other subsystem. The window (core/ui/frmMain) binds
// these to its menus; tests drive them through a fake view.

// A child window's place in twips; left and top from the main window's client area.
struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// Why the main window closes: the user through its close box, the program
// itself (File > Exit), or the system shutting down.
enum class UnloadMode { User = 0, Code = 1, System = 2 };

// What the main window's logic asks of the window.
class MainWindowView : public MenuControls {
public:
    virtual void setWindowCaption(const QString &caption) = 0;
    // Creates the window of that class name (it shows and places itself);
    // nothing when the program has no such window.
    virtual void openWindow(const QString &className) = 0;
    // The place of the open child window of that class name.
    virtual std::optional<TwipsRect> childPlace(const QString &className) const = 0;
    // Closes every window that is still open, one after the other.
    virtual void closeAllWindows() = 0;
    // Closes the main window from code; its query-unload runs with UnloadMode::Code.
    virtual void closeFromCode() = 0;
};

// The three small windows whose visibility and place outlive the program run.
struct SmallWindow {
    QString className; // "frmMiniMap"
    QString showKey;   // "ShowMiniMaps"
    QString placeKey;  // "MiniMap": MiniMapLeft, MiniMapTop, MiniMapWidth, MiniMapHeight
    QString menuItem;  // "mnuShowMiniMap"
};
const std::vector<SmallWindow> &smallWindows();
// A small window's four place keys (placeKey "MiniMap": MiniMapLeft,
// MiniMapTop, MiniMapWidth, MiniMapHeight) in the analysis configuration
// file; a missing key reads as 0.
TwipsRect readWindowPlace(AppContext &ctx, const QString &placeKey);
void writeWindowPlace(AppContext &ctx, const QString &placeKey, const TwipsRect &place);

// Load: caption, the small windows that were open last time, menus for the
// build, the list of stored user graphs.
void MDIForm_Load(AppContext &ctx, MainWindowView &view);

// Raw data is loaded: the upper bound of RawData's first index is above 10.
bool RawDataLoaded(const AppContext &ctx);

// Query-unload: the save question (only when the user closes the window),
// the small windows' keys, clearing the store and closing every window.
// Returns true (Cancel) when the main window is to stay open.
bool MDIForm_QueryUnload(AppContext &ctx, MainWindowView &view, UnloadMode mode);

// File > Exit: the save question, then the window is closed from code.
void mnuFileExit_Click(AppContext &ctx, MainWindowView &view);
// File > Save Run Data; false when nothing was saved.
bool mnuFileSaveRun_Click(AppContext &ctx);
// File > Load Run Data: the open dialog and loading, then the refresh hook.
void mnuFileLoadRun_Click(AppContext &ctx);
// Data > Clear All Analysis, after the user agrees.
void ClearAll_Click(AppContext &ctx);
// Help > Help Contents / Help Index.
void ShowHelp(AppContext &ctx, HelpPage page);
// Results > Define User Graph for the active child window (its class name and slot).
void mnuAddUserGraph_Click(AppContext &ctx, const QString &activeClass, int32_t formIndex);
// Results > a stored user graph (element `index` of mnuUserGraphs): opens the
// graph its caption names.
void mnuUserGraphs_Click(AppContext &ctx, const MenuControls &menus, int index);
// The Window menu being opened: " (active)" after the items of the open small windows.
void mnuWindow_Click(const AppContext &ctx, MenuControls &menus);

// The menu lock of long file and download operations: the toolbar, then the
// top-level menus, on the loaded main window. No counter: one Enable undoes
// any number of Disables.
void DisableMainMenus(const AppContext &ctx);
void EnableMainMenus(const AppContext &ctx);

// Summary runs were added (a summary run file loaded, the meter's summary
// runs downloaded): the main window's Summary Runs command opens the summary
// results window or brings it forward, pending events run, its run tree is
// rebuilt (RefreshRunTree) and pending events run again.
void ShowSummaryRuns(AppContext &ctx);

// A new graph or bar chart window: takes the first free slot of the list
// (growing it when all are taken), sets NewWindowIndex to it and creates the
// window into it. Returns the slot, or 0 when no window was made (the slot is
// then free again).
int32_t OpenWindowInSlot(AppContext &ctx, WindowSlotList &list, const std::function<ManagedWindow *()> &create);
