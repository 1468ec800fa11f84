/*
 * Keeps the main window's menus as a vector of top-level menus, each with its own entry and an
 * ordered list of items, and answers lookups and caption and visibility changes on it by name.
 * Entries of a control array share one name and differ by index: element 0 is designed in the
 * tree, and further elements are copied from it and inserted behind it on demand. The toolbar
 * table maps each button to the item whose handler it runs. EnableBuildMenus changes the menus
 * only through MenuControls, so it works on this model or on any other implementation. visibleText
 * flattens the current state into text lines.
 */
#include "core/MenuModel.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"

#include <algorithm>

namespace {

// Builds a designed entry; index -1 marks a single item rather than an array element, so
// findElement never matches it.
MenuEntry item(const char *name, const char *caption, bool visible = true)
{
    return MenuEntry{QString::fromLatin1(name), QString::fromLatin1(caption), visible, -1};
}

} // namespace

MenuModel::MenuModel()
{
    // Index 0 makes this entry element 0 of a control array, which createElement copies; every
    // other entry keeps -1.
    MenuEntry userGraphs = item("mnuUserGraphs", "-", false); // shown once a user graph exists
    userGraphs.index = 0;
    // The order here is the order shown. Separators are entries whose caption is "-", and
    // mnuRefOptions starts hidden until a build turns it on.
    menus = {
        {item("mnuFile", "&File"),
         {item("mnuFileSaveRun", "&Save Run Data"), item("mnuFileLoadRun", "&Load Run Data"),
          item("MnuExportRaw", "Export Raw Data"), item("mnuFileBar9", "-"), item("PrintSetup", "Print Setu&p"),
          item("PrintGraph", "&Print..."), item("PrintAll", "Print &All..."), item("MnuBar113", "-"),
          item("SetDirs", "Set &Default Paths"), item("mnuFileBar3", "-"), item("mnuFileExit", "E&xit")}},
        {item("mnuCarOptions", "&Car"),
         {item("mnuEditOptions", "&Edit Car Options"), item("mnuBar6", "-"), item("mnuSaveOptions", "&Save Car Options"),
          item("mnuLoadOptions", "&Load Car Options")}},
        {item("mnuLogger", "&Logger"),
         {item("mnuConnectLogger", "&Set Serial Port"), item("MNUbAR", "-"), item("mnuLoggerDownload", "Down&load Data"),
          item("mnuLoggerEraseData", "&Erase Data"), item("mnuLoggerSetupLogger", "Logger &Configuration")}},
        {item("mnuData", "&Data"),
         {item("RunManager", "Run &Manager"), item("mnuBar14", "-"), item("mnuVariables", "Select &Variables"),
          item("MnuUserChannels", "&User Defined Variables"), item("mnuBar13", "-"),
          item("mnuRefOptions", "&Reference Lap Options", false), item("mnuLapsAndSectors", "Laps and &Sectors"),
          item("mnuBar19", "-"), item("mnuVarOptions", "Analysis &Options"), item("ClearAll", "&Clear All Analysis")}},
        {item("mnuResults", "&Results"),
         {item("mnuKm60Runs", "Summary Runs"), item("mnuBar12", "-"), item("mnuTrackMap", "Track &Map"),
          item("Table", "&Track Measurements"), item("mnuGraphXYplot", "&Graph"),
          item("mnuGraphHistogram", "&Bar Chart"), item("mnuPerfTable", "&Performance Calculations"),
          item("mnuBar10", "-"), item("mnuAddUserGraph", "Define User Graph"),
          item("mnuRemoveUserGraph", "Remove User Graph"), userGraphs}},
        {item("mnuWindow", "&Window"),
         {item("mnuWindowCascade", "&Cascade"), item("mnuWindowTileHorizontal", "Tile &Horizontal"),
          item("mnuWindowTileVertical", "Tile &Vertical"), item("mnuWindowArrangeIcons", "&Arrange Icons"),
          item("mnuBar11", "-"), item("mnuShowMiniMap", "Show Mini Map"),
          item("mnuShowValueTable", "Show Values Table"), item("MnuLapSectorTimes", "Show Lap/Sector Times")}},
        {item("mnuHelp", "&Help"),
         {item("mnuHelpContents", "Help &Contents"), item("mnuHelpSearchForHelpOn", "Help &Index"),
          item("mnuHelpBar0", "-"), item("mnuHelpAbout", "&About Us")}},
    };
}

// Checks each top menu's own entry before its items, menu by menu, and returns the first match.
// Elements of a control array share a name and are kept behind element 0, so a search by name
// alone returns element 0.
MenuEntry *MenuModel::find(const QString &name)
{
    for (TopMenu &m : menus) {
        if (m.menu.name == name)
            return &m.menu;
        for (MenuEntry &e : m.items)
            if (e.name == name)
                return &e;
    }
    return nullptr;
}

// Casts away const only to share the search; nothing is modified through it.
const MenuEntry *MenuModel::find(const QString &name) const { return const_cast<MenuModel *>(this)->find(name); }

QString MenuModel::itemCaption(const QString &item) const
{
    const MenuEntry *e = find(item);
    // An unknown name gives an empty string, the same as an entry whose caption is empty.
    return e ? e->caption : QString();
}

void MenuModel::setItemCaption(const QString &item, const QString &caption)
{
    // Unknown names are ignored without notice, here and in setItemVisible.
    if (MenuEntry *e = find(item))
        e->caption = caption;
}

void MenuModel::setItemVisible(const QString &item, bool visible)
{
    if (MenuEntry *e = find(item))
        e->visible = visible;
}

// Searches items only, not top-menu entries; the element >= 0 test keeps single items (index -1)
// from ever matching.
MenuEntry *MenuModel::findElement(const QString &item, int element)
{
    for (TopMenu &m : menus)
        for (MenuEntry &e : m.items)
            if (e.name == item && e.index == element && element >= 0)
                return &e;
    return nullptr;
}

const MenuEntry *MenuModel::findElement(const QString &item, int element) const
{
    return const_cast<MenuModel *>(this)->findElement(item, element);
}

void MenuModel::createElement(const QString &item, int element)
{
    // Element 0 and negative indexes are never created; an existing element is left as it is.
    if (element <= 0 || findElement(item, element))
        return;
    for (TopMenu &m : menus) {
        auto &items = m.items;
        const auto first = std::find_if(items.begin(), items.end(),
                                        [&](const MenuEntry &e) { return e.name == item && e.index == 0; });
        // Menus without element 0 of this array are skipped; if no menu has it, nothing is
        // created.
        if (first == items.end())
            continue;
        // The copy keeps element 0's name and caption but starts hidden until the caller shows it.
        MenuEntry e = *first;
        e.index = element;
        e.visible = false;
        // The elements follow element 0 in index order.
        auto at = first + 1;
        // The walk stops at the first entry of another name, so the elements stay together.
        // Example: with elements 0, 2 and 5, creating 3 passes 2 and stops at 5, giving 0, 2, 3,
        // 5.
        while (at != items.end() && at->name == item && at->index < element)
            ++at;
        items.insert(at, std::move(e));
        return;
    }
}

bool MenuModel::removeElement(const QString &item, int element)
{
    // Element 0 and single items cannot be removed, so they report false.
    if (element <= 0)
        return false;
    for (TopMenu &m : menus)
        for (auto it = m.items.begin(); it != m.items.end(); ++it)
            if (it->name == item && it->index == element) {
                // Returning right after erase keeps the invalidated iterator from being used;
                // createElement refuses duplicates, so there is at most one match.
                m.items.erase(it);
                return true;
            }
    return false;
}

QString MenuModel::elementCaption(const QString &item, int element) const
{
    const MenuEntry *e = findElement(item, element);
    return e ? e->caption : QString();
}

void MenuModel::setElementCaption(const QString &item, int element, const QString &caption)
{
    if (MenuEntry *e = findElement(item, element))
        e->caption = caption;
}

void MenuModel::setElementVisible(const QString &item, int element, bool visible)
{
    if (MenuEntry *e = findElement(item, element))
        e->visible = visible;
}

// Hidden top menus are left out whole. A visible menu with no visible items still gives a line,
// "caption: " with nothing after it. Captions keep their "&" and separators appear as "-".
QStringList MenuModel::visibleText() const
{
    QStringList lines;
    for (const TopMenu &m : menus) {
        if (!m.menu.visible)
            continue;
        QStringList shown;
        for (const MenuEntry &e : m.items)
            if (e.visible)
                shown << e.caption;
        lines << m.menu.caption + QStringLiteral(": ") + shown.join(QStringLiteral(" | "));
    }
    return lines;
}

const std::vector<ToolbarButton> &toolbarButtons()
{
    // Built once on first call; the order is the order of the buttons on the toolbar.
    static const std::vector<ToolbarButton> buttons = {
        {QStringLiteral("open"), QStringLiteral("load a run file from disk"), QStringLiteral("mnuFileLoadRun")},
        {QStringLiteral("save"), QStringLiteral("save all the analysis to a run file"), QStringLiteral("mnuFileSaveRun")},
        {QStringLiteral("print"), QStringLiteral("print the current graph"), QStringLiteral("PrintGraph")},
        {QStringLiteral("XY"), QStringLiteral("open a new graph"), QStringLiteral("mnuGraphXYplot")},
        {QStringLiteral("HT"), QStringLiteral("open a new histogram"), QStringLiteral("mnuGraphHistogram")},
        {QStringLiteral("map"), QStringLiteral("show the track map"), QStringLiteral("mnuTrackMap")},
        {QStringLiteral("table"), QStringLiteral("show the measurements table"), QStringLiteral("Table")},
        {QStringLiteral("RM"), QStringLiteral("display the run manager"), QStringLiteral("RunManager")},
        {QStringLiteral("help"), QStringLiteral("Help"), QStringLiteral("mnuHelpContents")},
    };
    return buttons;
}

QString toolbarItem(const QString &buttonId)
{
    // A linear search with exact comparison; an unknown id gives an empty string.
    for (const ToolbarButton &b : toolbarButtons())
        if (b.id == buttonId)
            return b.item;
    return {};
}

const QStringList &mainMenuNames()
{
    // The same order as the top menus are built in the constructor.
    static const QStringList names = {QStringLiteral("mnuFile"),    QStringLiteral("mnuCarOptions"),
                                      QStringLiteral("mnuLogger"),  QStringLiteral("mnuData"),
                                      QStringLiteral("mnuResults"), QStringLiteral("mnuWindow"),
                                      QStringLiteral("mnuHelp")};
    return names;
}

void EnableBuildMenus(const AppContext &ctx, MenuControls &m)
{
    // The body runs inside trapErrors under the routine's name.
    trapErrors(ctx, "EnableBuildMenus", [&] {
        const BuildFlags &f = ctx.flags;
        // The hardware flags are tested in this order and only the first that is set applies, so
        // TK7 or KW60 wins over TK40, and TK40 over KM60.
        if (f.HardwareTK7 || f.HardwareKW60) {
            m.setItemVisible(QStringLiteral("mnuLogger"), false);
            m.setItemVisible(QStringLiteral("mnuKm60Runs"), false);
            m.setItemVisible(QStringLiteral("mnuBar12"), false);
        } else if (f.HardwareTK40) {
            m.setItemVisible(QStringLiteral("mnuKm60Runs"), false);
            m.setItemVisible(QStringLiteral("mnuBar12"), false);
        } else if (f.HardwareKM60) {
            // The new caption has no "&", so the Meter menu has no access key.
            m.setItemCaption(QStringLiteral("mnuLogger"), QStringLiteral("Meter"));
            m.setItemCaption(QStringLiteral("mnuLoggerSetupLogger"), QStringLiteral("Set-Up Meter"));
            m.setItemVisible(QStringLiteral("mnuLoadOptions"), false);
            m.setItemVisible(QStringLiteral("mnuSaveOptions"), false);
            m.setItemVisible(QStringLiteral("mnuBar6"), false);
        }

        QString kind;
        // The vehicle flags likewise apply only the first that is set; only the boat also shows
        // Reference Lap Options.
        if (f.VehicleCar) {
            kind = QStringLiteral("Car");
        } else if (f.VehicleKart) {
            kind = QStringLiteral("Kart");
        } else if (f.VehicleBike) {
            kind = QStringLiteral("Bike");
        } else if (f.VehicleBoat) {
            kind = QStringLiteral("Boat");
            m.setItemVisible(QStringLiteral("mnuRefOptions"), true);
        }
        // With no vehicle flag set, the car captions from the constructor stay as they are.
        if (kind.isEmpty())
            return;
        // For a kart this gives "&Kart", "&Load Kart Options", "&Save Kart Options" and "&Edit
        // Kart Options". Load and Save get new captions even where the KM60 branch has hidden
        // them.
        m.setItemCaption(QStringLiteral("mnuCarOptions"), QStringLiteral("&") + kind);
        m.setItemCaption(QStringLiteral("mnuLoadOptions"), QStringLiteral("&Load %1 Options").arg(kind));
        m.setItemCaption(QStringLiteral("mnuSaveOptions"), QStringLiteral("&Save %1 Options").arg(kind));
        m.setItemCaption(QStringLiteral("mnuEditOptions"), QStringLiteral("&Edit %1 Options").arg(kind));
    });
}
