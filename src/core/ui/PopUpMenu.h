#pragma once

#include <QString>
#include <functional>
#include <map>

class QMenu;
class QWidget;

// A context menu of the popUpMenus() table as a QMenu: the menu's name as its
// objectName and its caption as its title, one action per item with the
// item's name as objectName and its caption as text. Each action calls the
// handler given for its item's method (by method name); an item without a
// handler is disabled. Every item starts visible.
QMenu *makePopUpMenu(const QString &menuName, const std::map<QString, std::function<void()>> &methods,
                     QWidget *parent);
// Shows or hides the menu's item of that name.
void setPopUpItemVisible(QMenu *menu, const QString &itemName, bool visible);
