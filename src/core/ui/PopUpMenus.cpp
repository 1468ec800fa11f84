/*
 * Holds the grids' context menus as one static table and turns an entry into a QMenu whose actions
 * call handlers from a map of method names to functions. popUpMenu looks an entry up,
 * buildPopUpMenu makes the menu for a window, and popUpWithItems picks which of its items show
 * each time it opens.
 */
#include "core/ui/PopUpMenus.h"

#include <QAction>
#include <QMenu>

const std::vector<PopUpMenuSpec> &popUpMenus()
{
    // The table is built on the first call and kept for the program's life, so the pointers
    // popUpMenu returns stay valid.
    static const std::vector<PopUpMenuSpec> menus = {
        {QStringLiteral("mnuResults"),
         QStringLiteral("Results"),
         QStringLiteral("frmTrackMeasurements"),
         {{QStringLiteral("mnuAddMeas"), QStringLiteral("Add New Measurement"), QStringLiteral("AddMeasurement")},
          {QStringLiteral("MnuDel"), QStringLiteral("Delete Measurement"), QStringLiteral("DeleteMeasurement")}}},
        {QStringLiteral("MnuUserChannels"),
         QStringLiteral("User"),
         QStringLiteral("frmUserChannels"),
         {{QStringLiteral("mnuEditChannel"), QStringLiteral("Edit Channel Name"), QStringLiteral("EditChannel")},
          {QStringLiteral("MnuInsertChannel"), QStringLiteral("Insert Channel"), QStringLiteral("InsertChannel")},
          {QStringLiteral("MnuDeleteChannel"), QStringLiteral("Delete Channel"), QStringLiteral("DeleteChannel")}}},
        {QStringLiteral("mnuSectorDefs"),
         QStringLiteral("Sector"),
         QStringLiteral("FrmLapsSectors"),
         {{QStringLiteral("mnuEditSector"), QStringLiteral("Edit Sector Definition"), QStringLiteral("EditSector")},
          {QStringLiteral("mnuAddSector"), QStringLiteral("Add Sector Definition"), QStringLiteral("InsertSector")},
          {QStringLiteral("mnuDeleteSector"), QStringLiteral("Delete Sector Definition"),
           QStringLiteral("DeleteSector")}}},
    };
    return menus;
}

const PopUpMenuSpec *popUpMenu(const QString &name)
{
    for (const PopUpMenuSpec &m : popUpMenus())
        if (m.name == name)
            return &m;
    return nullptr;
}

QMenu *buildPopUpMenu(const QString &name, QWidget *window, const std::map<QString, std::function<void()>> &methods)
{
    const PopUpMenuSpec *spec = popUpMenu(name);
    if (!spec)
        return nullptr;
    auto *menu = new QMenu(spec->caption, window);
    menu->setObjectName(spec->name);
    for (const PopUpItem &item : spec->items) {
        QAction *a = menu->addAction(item.caption);
        a->setObjectName(item.name);
        const auto method = methods.find(item.method);
        if (method == methods.end()) {
            a->setEnabled(false);
            continue;
        }
        // The menu is the connection's context, so deleting the menu ends the connection; the
        // connection keeps its own copy of the std::function.
        QObject::connect(a, &QAction::triggered, menu, method->second);
    }
    return menu;
}

void popUpWithItems(QMenu *menu, const QStringList &visibleItems, const QPoint &globalPos)
{
    // Every action's visibility is set on each call, so an item hidden at an earlier pop-up comes
    // back when it is named here; a name that matches no item is ignored.
    for (QAction *a : menu->actions())
        a->setVisible(visibleItems.contains(a->objectName()));
    menu->popup(globalPos);
}
