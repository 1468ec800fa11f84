#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class AppContext;

// The main window's menus as data: the designed tree, the per-build changes
// and the toolbar. The window builds its menu bar from this table, so which
// items each build shows is tested without a window.

struct MenuEntry {
    QString name;    // the item's name (the QAction's objectName)
    QString caption; // "&" marks the access key; "-" is a separator
    bool visible = true;
    int index = -1;  // element of a control array (mnuUserGraphs), -1 for a single item
    bool separator() const { return caption == QLatin1String("-"); }
};

struct TopMenu {
    MenuEntry menu;
    std::vector<MenuEntry> items;
};

// What the per-build routine and the Window menu change on the menus.
class MenuControls {
public:
    virtual ~MenuControls() = default;
    virtual QString itemCaption(const QString &item) const = 0;
    virtual void setItemCaption(const QString &item, const QString &caption) = 0;
    virtual void setItemVisible(const QString &item, bool visible) = 0;

    // Control arrays of items (mnuUserGraphs): element 0 is designed with the
    // menu; further elements are created by index, placed after the elements
    // of lower index, hidden and with element 0's caption, and removed by
    // index. Creating an element that exists changes nothing; removing one
    // returns whether it existed. A caption "-" makes the element a separator.
    virtual void createElement(const QString &item, int element) = 0;
    virtual bool removeElement(const QString &item, int element) = 0;
    virtual QString elementCaption(const QString &item, int element) const = 0;
    virtual void setElementCaption(const QString &item, int element, const QString &caption) = 0;
    virtual void setElementVisible(const QString &item, int element, bool visible) = 0;
};

class MenuModel : public MenuControls {
public:
    // The menus as designed (a car and a data logger).
    MenuModel();

    std::vector<TopMenu> menus;

    // The first entry (menu or item) of that name, or nullptr.
    MenuEntry *find(const QString &name);
    const MenuEntry *find(const QString &name) const;

    QString itemCaption(const QString &item) const override;
    void setItemCaption(const QString &item, const QString &caption) override;
    void setItemVisible(const QString &item, bool visible) override;

    // The element of a control array, or nullptr.
    MenuEntry *findElement(const QString &item, int element);
    const MenuEntry *findElement(const QString &item, int element) const;
    void createElement(const QString &item, int element) override;
    bool removeElement(const QString &item, int element) override;
    QString elementCaption(const QString &item, int element) const override;
    void setElementCaption(const QString &item, int element, const QString &caption) override;
    void setElementVisible(const QString &item, int element, bool visible) override;

    // The menus as the user sees them: one line per visible top-level menu,
    // "caption: item | item | -", hidden entries left out.
    QStringList visibleText() const;
};

// The toolbar's buttons in order: identifying text, tooltip and the menu item
// whose handler the button runs.
struct ToolbarButton {
    QString id;
    QString tooltip;
    QString item;
};
const std::vector<ToolbarButton> &toolbarButtons();
// The menu item a toolbar button runs (exact, case-sensitive), empty for none.
QString toolbarItem(const QString &buttonId);

// The top-level menus in the order the menu lock changes them.
const QStringList &mainMenuNames();

// Relabels and hides the menus for the build's device family and vehicle.
void EnableBuildMenus(const AppContext &ctx, MenuControls &menus);
