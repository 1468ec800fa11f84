/*
 * Builds a QMenu from a menu definition looked up by name, and later shows or hides its items by
 * objectName.
 */
#include "core/ui/PopUpMenu.h"

#include "core/PopUpMenus.h"

#include <QAction>
#include <QMenu>

QMenu *makePopUpMenu(const QString &menuName, const std::map<QString, std::function<void()>> &methods,
                     QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(menuName);
    const PopUpMenuDef *def = findPopUpMenu(menuName);
    // An unknown name still gives a menu, empty and without a title, with the name as its
    // objectName; it is never nullptr.
    if (!def)
        return menu;
    menu->setTitle(def->caption);
    for (const PopUpItem &item : def->items) {
        QAction *action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        const auto handler = methods.find(item.method);
        if (handler == methods.end())
            action->setEnabled(false);
        else
            QObject::connect(action, &QAction::triggered, menu, [call = handler->second] { call(); });
    }
    return menu;
}

void setPopUpItemVisible(QMenu *menu, const QString &itemName, bool visible)
{
    if (QAction *action = menu->findChild<QAction *>(itemName, Qt::FindDirectChildrenOnly))
        action->setVisible(visible);
}
