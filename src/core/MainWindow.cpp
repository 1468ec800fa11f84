/*
 * Carries the main window's logic against the MainWindowView and MenuControls interfaces and the
 * AppContext, so a fake view can drive it. Load reopens the small windows whose show key is 1 in
 * the analysis configuration. Query-unload writes their show keys and places back, clears the run
 * store and closes every window. Menu handlers run inside trapErrors under their own procedure
 * name, and each optional hook is called only when it is set. smallWindows links each small window
 * class to its configuration keys and Window menu item.
 */
#include "core/MainWindow.h"

#include "core/AppContext.h"
#include "core/BuildOptions.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/Refresh.h"
#include "core/RunStore.h"

namespace {

// Both appended to and removed from the Window menu captions, so one string serves both and a
// caption keeps at most one suffix.
const QString kActive = QStringLiteral(" (active)");

enum class SaveAnswer { GoOn, Stay };

// "Do you want to save the run analysis before quitting?" A save that fails
// or is cancelled keeps the program open with its runs.
SaveAnswer askToSave(AppContext &ctx)
{
    const Answer a = ctx.prompts().ask(QStringLiteral("Do you want to save the run analysis before quitting?"),
                                       QStringLiteral("Question"), Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Cancel)
        return SaveAnswer::Stay;
    if (a != Answer::Yes)
        return SaveAnswer::GoOn;
    // With no save hook set, the user is told and the program stays open rather than closing with
    // unsaved runs.
    if (!ctx.hooks.SaveAnalysis) {
        NormOkOnly(ctx, QStringLiteral("The run analysis could not be saved, the program will stay open so that no data is lost"));
        return SaveAnswer::Stay;
    }
    return ctx.hooks.SaveAnalysis(ctx) ? SaveAnswer::GoOn : SaveAnswer::Stay;
}

void writeSmallWindowKeys(AppContext &ctx, MainWindowView &view, const SmallWindow &w)
{
    const QString &file = ctx.paths.AnalysisCfgPath;
    // A window not open gets show key 0 and keeps its earlier place keys; an open one gets 1, has
    // its place written when the view reports one, and is then closed.
    if (!ctx.windows.IsFormLoaded(w.className)) {
        SetConfig(ctx, file, w.showKey, 0);
        return;
    }
    SetConfig(ctx, file, w.showKey, 1);
    if (const std::optional<TwipsRect> r = view.childPlace(w.className))
        writeWindowPlace(ctx, w.placeKey, *r);
    ctx.windows.closeIfLoaded(w.className);
}

void changeMainMenus(const AppContext &ctx, ControlChange change)
{
    ManagedWindow *main = ctx.windows.loaded(QStringLiteral("frmMain"));
    if (!main)
        return;
    main->changeControl(QStringLiteral("Toolbar1"), -1, change);
    for (const QString &menu : mainMenuNames())
        main->changeControl(menu, -1, change);
}

} // namespace

const std::vector<SmallWindow> &smallWindows()
{
    // Built once on the first call; this order is the order in which load opens the windows and
    // query-unload saves them.
    static const std::vector<SmallWindow> list = {
        {QStringLiteral("frmMiniMap"), QStringLiteral("ShowMiniMaps"), QStringLiteral("MiniMap"),
         QStringLiteral("mnuShowMiniMap")},
        {QStringLiteral("frmValueTable"), QStringLiteral("ShowValueTable"), QStringLiteral("ValueTable"),
         QStringLiteral("mnuShowValueTable")},
        {QStringLiteral("FrmLapAndSectorTimes"), QStringLiteral("ShowLapSectorTimes"), QStringLiteral("LapSectorTimes"),
         QStringLiteral("MnuLapSectorTimes")},
    };
    return list;
}

TwipsRect readWindowPlace(AppContext &ctx, const QString &placeKey)
{
    const QString &file = ctx.paths.AnalysisCfgPath;
    return TwipsRect{GetConfig(ctx, file, placeKey + QStringLiteral("Left")),
                     GetConfig(ctx, file, placeKey + QStringLiteral("Top")),
                     GetConfig(ctx, file, placeKey + QStringLiteral("Width")),
                     GetConfig(ctx, file, placeKey + QStringLiteral("Height"))};
}

void writeWindowPlace(AppContext &ctx, const QString &placeKey, const TwipsRect &place)
{
    const QString &file = ctx.paths.AnalysisCfgPath;
    SetConfig(ctx, file, placeKey + QStringLiteral("Left"), place.left);
    SetConfig(ctx, file, placeKey + QStringLiteral("Top"), place.top);
    SetConfig(ctx, file, placeKey + QStringLiteral("Width"), place.width);
    SetConfig(ctx, file, placeKey + QStringLiteral("Height"), place.height);
}

void MDIForm_Load(AppContext &ctx, MainWindowView &view)
{
    trapErrors(ctx, "MDIForm_Load", [&] {
        ctx.DebugLog(QStringLiteral("the main form has been loaded"));
        view.setWindowCaption(QStringLiteral("Kv Analysis - ") + BuildIdString(ctx));
        for (const SmallWindow &w : smallWindows())
            if (GetConfig(ctx, ctx.paths.AnalysisCfgPath, w.showKey) == 1.0f)
                view.openWindow(w.className);
        EnableBuildMenus(ctx, view);
        if (ctx.hooks.RefreshUserGraphMenus)
            ctx.hooks.RefreshUserGraphMenus(ctx, view);
    });
}

bool RawDataLoaded(const AppContext &ctx) { return ctx.store.RawData.upper() > 10; }

bool MDIForm_QueryUnload(AppContext &ctx, MainWindowView &view, UnloadMode mode)
{
    bool cancel = false;
    // The save question comes only for UnloadMode::User; File > Exit has already asked before
    // closing from code, and a system shutdown is not asked.
    trapErrors(ctx, "MDIForm_QueryUnload", [&] {
        if (mode == UnloadMode::User && RawDataLoaded(ctx) && askToSave(ctx) == SaveAnswer::Stay)
            cancel = true;
    });
    // Returning true here, before any key is written, leaves the configuration and the runs
    // untouched.
    if (cancel)
        return true;

    // From here the window closes; each step runs whatever became of the one before.
    auto step = [&](auto &&body) { trapErrors(ctx, "MDIForm_QueryUnload", body); };
    for (const SmallWindow &w : smallWindows())
        step([&] { writeSmallWindowKeys(ctx, view, w); });
    step([&] {
        ctx.DebugLog(QStringLiteral("End Of main form... clear the run data"));
        ClearCurrentRun(ctx, true);
        CheckInternalDataStillValid(ctx);
    });
    step([&] {
        ctx.DebugLog(QStringLiteral("End Of main form... unload all the child forms"));
        view.closeAllWindows();
    });
    ctx.DebugLog(QStringLiteral("End Of main form... now quiting!"));
    return false;
}

void mnuFileExit_Click(AppContext &ctx, MainWindowView &view)
{
    trapErrors(ctx, "mnuFileExit_Click", [&] {
        if (RawDataLoaded(ctx) && askToSave(ctx) == SaveAnswer::Stay)
            return;
        view.closeFromCode();
    });
}

bool mnuFileSaveRun_Click(AppContext &ctx)
{
    bool saved = false;
    trapErrors(ctx, "mnuFileSaveRun_Click", [&] {
        if (ctx.hooks.SaveAnalysis)
            saved = ctx.hooks.SaveAnalysis(ctx);
    });
    return saved;
}

void mnuFileLoadRun_Click(AppContext &ctx)
{
    trapErrors(ctx, "mnuFileLoadRun_Click", [&] {
        if (ctx.hooks.LoadDataFromFile)
            ctx.hooks.LoadDataFromFile(ctx, QString());
        CheckInternalDataStillValid(ctx);
    });
}

void ClearAll_Click(AppContext &ctx)
{
    trapErrors(ctx, "ClearAll_Click", [&] {
        const Answer a = ctx.prompts().ask(
            QStringLiteral("This will clear all raw and processed run data, do you wish to continue?"),
            QStringLiteral("Continue?"), Buttons::YesNo, Icon::Question);
        if (a != Answer::Yes)
            return;
        ClearCurrentRun(ctx, true);
        CheckInternalDataStillValid(ctx);
    });
}

void ShowHelp(AppContext &ctx, HelpPage page)
{
    // Failures here are always passed over; one raised on the way is shown.
    try {
        ctx.help().show(ctx.paths.HelpFilePath, page);
    } catch (...) {
        // The error is converted first, and its message goes through skipErrors, so a failure
        // while showing it cannot leave ShowHelp.
        const KvError e = toKvError(std::current_exception());
        skipErrors([&] { ctx.prompts().message(e.description()); });
    }
}

void mnuAddUserGraph_Click(AppContext &ctx, const QString &activeClass, int32_t formIndex)
{
    trapErrors(ctx, "mnuAddUserGraph_Click", [&] {
        int32_t type = 0;
        // Only XY graphs (type 1) and histogram bar charts (type 2) can be added; any other active
        // class gets a notice and no hook call.
        if (activeClass == QLatin1String("frmGraphXY"))
            type = 1;
        else if (activeClass == QLatin1String("frmHistoGraph"))
            type = 2;
        if (type == 0) {
            NormOkOnly(ctx, QStringLiteral("Only graphs And bar charts can be added to the user list"));
            return;
        }
        if (ctx.hooks.AddUserGraph)
            ctx.hooks.AddUserGraph(ctx, formIndex, type);
    });
}

void mnuUserGraphs_Click(AppContext &ctx, const MenuControls &menus, int index)
{
    trapErrors(ctx, "mnuUserGraphs_Click", [&] {
        if (ctx.hooks.GenerateUserGraph)
            ctx.hooks.GenerateUserGraph(ctx, menus.elementCaption(QStringLiteral("mnuUserGraphs"), index));
    });
}

void mnuWindow_Click(const AppContext &ctx, MenuControls &menus)
{
    for (const SmallWindow &w : smallWindows()) {
        QString caption = menus.itemCaption(w.menuItem);
        // Removing the suffix first keeps a caption from gaining a second one each time the menu
        // opens: "Mini Map (active)" becomes "Mini Map" and gets the suffix back only while the
        // window is loaded.
        caption.remove(kActive);
        if (ctx.windows.IsFormLoaded(w.className))
            caption += kActive;
        menus.setItemCaption(w.menuItem, caption);
    }
}

void DisableMainMenus(const AppContext &ctx) { changeMainMenus(ctx, ControlChange::Disable); }

void EnableMainMenus(const AppContext &ctx) { changeMainMenus(ctx, ControlChange::Enable); }

void ShowSummaryRuns(AppContext &ctx)
{
    if (ctx.hooks.mnuKm60Runs_Click)
        ctx.hooks.mnuKm60Runs_Click(ctx);
    ctx.events().yield();
    // A summary window that is not loaded after the hook and the events is not refreshed.
    if (ManagedWindow *w = ctx.windows.loaded(QStringLiteral("frmKm60SummaryData")))
        w->refresh();
    ctx.events().yield();
}

int32_t OpenWindowInSlot(AppContext &ctx, WindowSlotList &list, const std::function<ManagedWindow *()> &create)
{
    // The slot is taken with a null window and NewWindowIndex set before create runs, so code
    // running during create finds the slot taken and its number in NewWindowIndex.
    const int32_t slot = list.firstFree();
    list.take(slot, nullptr);
    ctx.windows.NewWindowIndex = slot;
    ManagedWindow *w = nullptr;
    // If create throws, the slot is released before the exception goes on; a null window likewise
    // frees the slot and gives 0.
    try {
        w = create();
    } catch (...) {
        list.release(slot);
        throw;
    }
    if (!w) {
        list.release(slot);
        return 0;
    }
    list.take(slot, w);
    return slot;
}
