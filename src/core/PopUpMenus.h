#pragma once

#include <QString>
#include <vector>

// The grids' context menus as data, as the hidden holder window frmPopUpMenu
// carries them: each menu with its items in order, and the window class and
// public method each item forwards to. A grid's window builds the menu it
// pops up from this table (core/ui/PopUpMenu.h), so a further grid's menu is
// one more entry here.

struct PopUpItem {
    QString name;    // the item's name (the QAction's objectName)
    QString caption;
    QString window;  // the class of the window whose method it calls
    QString method;  // that window's public method, without arguments
};

struct PopUpMenuDef {
    QString name; // the menu's name (the QMenu's objectName)
    QString caption;
    std::vector<PopUpItem> items;
};

// Every menu of frmPopUpMenu, in its order.
const std::vector<PopUpMenuDef> &popUpMenus();
// The menu of that name, or nullptr.
const PopUpMenuDef *findPopUpMenu(const QString &name);
