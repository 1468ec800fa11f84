#include "core/ui/PopUpMenu.h"

#include "support/TestApplication.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Every action of the menu as "objectName=caption", in order; with `shown`,
// only the visible ones.
QStringList itemsOf(QMenu *menu, bool shown = false)
{
    QStringList items;
    for (QAction *a : menu->actions())
        if (!shown || a->isVisible())
            items << a->objectName() + "=" + a->text();
    return items;
}

} // namespace

// Each grid's context menu built with the handlers its window passes (by
// the window's method names): its title, its items in order with their
// captions, and each item reaching the handler of its own method.
TEST(PopUpMenus, EachItemShowsItsCaptionAndReachesItsWindowsHandler)
{
    ensureApplication();
    const struct {
        const char *menu, *title;
        QStringList items;   // objectName=caption, in order
        QStringList methods; // the handler each item reaches, in the same order
    } cases[] = {
        {"mnuResults", "Results",
         {"mnuAddMeas=Add New Measurement", "MnuDel=Delete Measurement"},
         {"AddMeasurement", "DeleteMeasurement"}},
        {"MnuUserChannels", "User",
         {"mnuEditChannel=Edit Channel Name", "MnuInsertChannel=Insert Channel", "MnuDeleteChannel=Delete Channel"},
         {"EditChannel", "InsertChannel", "DeleteChannel"}},
        {"mnuSectorDefs", "Sector",
         {"mnuEditSector=Edit Sector Definition", "mnuAddSector=Add Sector Definition",
          "mnuDeleteSector=Delete Sector Definition"},
         {"EditSector", "InsertSector", "DeleteSector"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        QWidget window;
        QStringList reached;
        std::map<QString, std::function<void()>> handlers;
        for (const QString &method : c.methods)
            handlers[method] = [&reached, method] { reached << method; };
        QMenu *menu = makePopUpMenu(c.menu, handlers, &window);
        EXPECT_EQ(menu->objectName(), c.menu);
        EXPECT_EQ(menu->title(), c.title);
        EXPECT_EQ(menu->parent(), &window);
        EXPECT_EQ(itemsOf(menu), c.items);
        for (QAction *a : menu->actions()) {
            EXPECT_TRUE(a->isEnabled() && a->isVisible()) << a->objectName().toStdString();
            a->trigger();
        }
        EXPECT_EQ(reached, c.methods);
    }
}

// The items a row offers: an item is shown or hidden by name, the others
// stay as they are; an item whose method the window does not pass is there
// but cannot be chosen; a menu the table does not hold has no items.
TEST(PopUpMenus, RowsOfferTheirItemsAndMissingHandlersDisableTheirs)
{
    ensureApplication();
    QWidget window;
    int inserted = 0;
    QMenu *menu = makePopUpMenu("MnuUserChannels", {{"InsertChannel", [&] { ++inserted; }}}, &window);
    EXPECT_FALSE(menu->findChild<QAction *>("mnuEditChannel")->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction *>("MnuDeleteChannel")->isEnabled());
    menu->findChild<QAction *>("MnuInsertChannel")->trigger();
    EXPECT_EQ(inserted, 1);

    const struct {
        const char *item;
        bool visible;
        QStringList shown;
    } steps[] = {
        {"mnuEditChannel", false, {"MnuInsertChannel=Insert Channel", "MnuDeleteChannel=Delete Channel"}},
        {"MnuDeleteChannel", false, {"MnuInsertChannel=Insert Channel"}},
        {"mnuEditChannel", true, {"mnuEditChannel=Edit Channel Name", "MnuInsertChannel=Insert Channel"}},
        {"mnuNoSuchItem", false, {"mnuEditChannel=Edit Channel Name", "MnuInsertChannel=Insert Channel"}},
    };
    for (const auto &s : steps) {
        setPopUpItemVisible(menu, s.item, s.visible);
        EXPECT_EQ(itemsOf(menu, true), s.shown) << s.item << " " << s.visible;
    }

    QMenu *unknown = makePopUpMenu("mnuNoSuchMenu", {{"InsertChannel", [] {}}}, &window);
    EXPECT_EQ(unknown->objectName(), "mnuNoSuchMenu");
    EXPECT_TRUE(unknown->actions().isEmpty());
}
