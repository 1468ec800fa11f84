#include "core/PopUpMenus.h"
#include "core/ui/PopUpMenu.h"

#include "support/TestApplication.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

TEST(PopUpMenus, EachWindowBuildsItsMenuFromTheTable)
{
    ensureApplication();
    QStringList table;
    for (const PopUpMenuDef &m : popUpMenus()) {
        QStringList items;
        for (const PopUpItem &i : m.items)
            items << i.name + " \"" + i.caption + "\" " + i.window + "." + i.method;
        table << m.name + " \"" + m.caption + "\": " + items.join(", ");
    }
    EXPECT_EQ(table, (QStringList{
                         "mnuResults \"Results\": mnuAddMeas \"Add New Measurement\" "
                         "frmTrackMeasurements.AddMeasurement, MnuDel \"Delete Measurement\" "
                         "frmTrackMeasurements.DeleteMeasurement",
                         "MnuUserChannels \"User\": mnuEditChannel \"Edit Channel Name\" frmUserChannels.EditChannel, "
                         "MnuInsertChannel \"Insert Channel\" frmUserChannels.InsertChannel, MnuDeleteChannel "
                         "\"Delete Channel\" frmUserChannels.DeleteChannel",
                         "mnuSectorDefs \"Sector\": mnuEditSector \"Edit Sector Definition\" FrmLapsSectors.EditSector, "
                         "mnuAddSector \"Add Sector Definition\" FrmLapsSectors.InsertSector, mnuDeleteSector "
                         "\"Delete Sector Definition\" FrmLapsSectors.DeleteSector"}));

    QWidget window;
    QStringList called;
    QMenu *menu = makePopUpMenu("MnuUserChannels",
                                {{"InsertChannel", [&] { called << "insert"; }},
                                 {"DeleteChannel", [&] { called << "delete"; }}},
                                &window);
    EXPECT_EQ(menu->objectName(), "MnuUserChannels");
    EXPECT_EQ(menu->title(), "User");
    EXPECT_EQ(menu->parent(), &window);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->objectName() + "=" + a->text();
    EXPECT_EQ(captions, (QStringList{"mnuEditChannel=Edit Channel Name", "MnuInsertChannel=Insert Channel",
                                     "MnuDeleteChannel=Delete Channel"}));
    menu->findChild<QAction *>("MnuDeleteChannel")->trigger();
    menu->findChild<QAction *>("MnuInsertChannel")->trigger();
    EXPECT_EQ(called, (QStringList{"delete", "insert"}));
    EXPECT_FALSE(menu->findChild<QAction *>("mnuEditChannel")->isEnabled()) << "no method behind it";
    EXPECT_TRUE(makePopUpMenu("mnuNoSuchMenu", {}, &window)->actions().isEmpty());

    setPopUpItemVisible(menu, "MnuDeleteChannel", false);
    QStringList visible;
    for (QAction *a : menu->actions())
        if (a->isVisible())
            visible << a->objectName();
    EXPECT_EQ(visible, (QStringList{"mnuEditChannel", "MnuInsertChannel"}));
}
