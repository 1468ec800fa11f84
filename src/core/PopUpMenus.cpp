/*
 * Holds the grids' context menus as a constant table built once on first use, and finds a menu in
 * it by name.
 */
#include "core/PopUpMenus.h"

namespace {

// Converts the Latin-1 literals into the item's four fields in declaration order: name, caption,
// window, method.
PopUpItem item(const char *name, const char *caption, const char *window, const char *method)
{
    return {QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(window),
            QString::fromLatin1(method)};
}

} // namespace

const std::vector<PopUpMenuDef> &popUpMenus()
{
    // This static is built on the first call and lives until exit, so the pointers that
    // findPopUpMenu returns stay valid.
    static const std::vector<PopUpMenuDef> menus{
        {QStringLiteral("mnuResults"),
         QStringLiteral("Results"),
         {item("mnuAddMeas", "Add New Measurement", "frmTrackMeasurements", "AddMeasurement"),
          item("MnuDel", "Delete Measurement", "frmTrackMeasurements", "DeleteMeasurement")}},
        {QStringLiteral("mnuSectorDefs"),
         QStringLiteral("Sector"),
         {item("mnuEditSector", "Edit Sector Definition", "FrmLapsSectors", "EditSector"),
          item("mnuAddSector", "Add Sector Definition", "FrmLapsSectors", "InsertSector"),
          item("mnuDeleteSector", "Delete Sector Definition", "FrmLapsSectors", "DeleteSector")}},
    };
    return menus;
}

const PopUpMenuDef *findPopUpMenu(const QString &name)
{
    // A linear search with an exact, case-sensitive QString comparison; if two menus share a name,
    // the first one is returned.
    for (const PopUpMenuDef &m : popUpMenus())
        if (m.name == name)
            return &m;
    return nullptr;
}
