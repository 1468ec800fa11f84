#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class QMenu;
class QWidget;

// The context menus of the program's grids, as one table. The window that
// owns a grid builds its own copy of its menu from the table, decides which
// items to offer (its model's rules), and each item calls one public method
// of that window.

struct PopUpItem {
    QString name;    // the QAction's objectName
    QString caption;
    QString method;  // the owning window's method the item calls
};

struct PopUpMenuSpec {
    QString name;    // the QMenu's objectName
    QString caption;
    QString window;  // the class of the window that owns it
    std::vector<PopUpItem> items;
};

const std::vector<PopUpMenuSpec> &popUpMenus();
// The menu of that name in the table, or nullptr.
const PopUpMenuSpec *popUpMenu(const QString &name);

// Builds the named menu as a child of its window. Each item triggers the
// window's method of the item's row in `methods`; an item whose method is
// missing there stays disabled. No menu of that name: nullptr.
QMenu *buildPopUpMenu(const QString &name, QWidget *window, const std::map<QString, std::function<void()>> &methods);
// Shows exactly the items named and pops the menu up at a screen position;
// returns at once, the chosen item acting later.
void popUpWithItems(QMenu *menu, const QStringList &visibleItems, const QPoint &globalPos);
