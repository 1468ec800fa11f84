#include "core/ui/PopUpMenus.h"

#include "support/TestApplication.h"

#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

TEST(PopUpMenus, EachWindowBuildsItsMenuFromTheTable)
{
    ensureApplication();
    QStringList table;
    for (const PopUpMenuSpec &m : popUpMenus()) {
        QStringList items;
        for (const PopUpItem &i : m.items)
            items << i.name + " \"" + i.caption + "\" " + i.method;
        table << m.window + " " + m.name + " \"" + m.caption + "\": " + items.join(", ");
    }
    EXPECT_EQ(table, (QStringList{
                         "frmTrackMeasurements mnuResults \"Results\": mnuAddMeas \"Add New Measurement\" "
                         "AddMeasurement, MnuDel \"Delete Measurement\" DeleteMeasurement",
                         "frmUserChannels MnuUserChannels \"User\": mnuEditChannel \"Edit Channel Name\" EditChannel, "
                         "MnuInsertChannel \"Insert Channel\" InsertChannel, MnuDeleteChannel \"Delete Channel\" "
                         "DeleteChannel",
                         "FrmLapsSectors mnuSectorDefs \"Sector\": mnuEditSector \"Edit Sector Definition\" EditSector, "
                         "mnuAddSector \"Add Sector Definition\" InsertSector, mnuDeleteSector \"Delete Sector "
                         "Definition\" DeleteSector"}));

    QWidget window;
    QStringList called;
    QMenu *menu = buildPopUpMenu("MnuUserChannels", &window,
                                 {{"InsertChannel", [&] { called << "insert"; }},
                                  {"DeleteChannel", [&] { called << "delete"; }}});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "MnuUserChannels");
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
    EXPECT_EQ(buildPopUpMenu("mnuNoSuchMenu", &window, {}), nullptr);

    // Only the items offered show, and the menu comes up without waiting.
    popUpWithItems(menu, {"MnuInsertChannel"}, window.mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(menu->isVisible());
    QStringList visible;
    for (QAction *a : menu->actions())
        if (a->isVisible())
            visible << a->objectName();
    EXPECT_EQ(visible, QStringList{"MnuInsertChannel"});
    menu->close();
}
