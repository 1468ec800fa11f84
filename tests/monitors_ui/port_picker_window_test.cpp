/*
 * Tests CommSetup, the port picker, with a FakeTransport that opens only the paths listed as
 * openable. The port tables hold 17 listed /dev/ttyS paths, optionally followed by one path typed
 * with "--port", which gets number 18. Form_Load fills the list from the ports that open. The
 * tests check the entries and their tooltips, the callback's port number and path, the prompts,
 * and that the window goes away after Connect or Cancel.
 */
#include "UiSupport.h"
#include "comms/FakeTransport.h"
#include "monitors/ui/PortPickerWindow.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using monitors::CommSetup;
using monitors::PickerRules;

namespace {

// Seventeen ports the system lists, /dev/ttyS1 to /dev/ttyS17.
PortTable listedPorts()
{
    std::vector<PortEntry> listed;
    for (int n = 1; n <= 17; ++n)
        listed.push_back({0, QStringLiteral("/dev/ttyS%1").arg(n), {}, false});
    return PortTable(std::move(listed));
}

// Those and a path given with "--port", which is number 18.
PortTable portsAndATypedPath()
{
    PortTable t = listedPorts();
    // The typed path is appended after the 17 listed ones, so it is numbered 18.
    t.addTyped(QStringLiteral("/dev/pts/92"));
    return t;
}

} // namespace

TEST(PortPickerWindow, ConnectHandsOverTheChosenPortAndCloses)
{
    ensureMonitorApplication();
    ScriptedServices s;
    FakeTransport trial(s.clock);
    // Only /dev/ttyS3 and /dev/ttyS17 open during the trial. In this table, all other ports fail
    // to open.
    trial.openable = {QStringLiteral("/dev/ttyS3"), QStringLiteral("/dev/ttyS17")};
    std::vector<std::pair<int32_t, QString>> connected;
    // The picker can delete itself when it closes, so a QPointer is used to see that without
    // touching freed memory.
    QPointer<CommSetup> picker = new CommSetup(s.prompts, portsAndATypedPath(), trial, PickerRules{},
                                               [&](int32_t n, const QString &path) { connected.emplace_back(n, path); });
    picker->Form_Load();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Open Communication Port"));
    // Port 17 lies beyond the ports tried; the path given with "--port"
    // is listed although it comes after them.
    ASSERT_EQ(picker->SelectPort->count(), 2);
    EXPECT_EQ(picker->SelectPort->currentText(), QStringLiteral("Serial Port 3"));
    EXPECT_EQ(picker->SelectPort->itemText(1), QStringLiteral("Serial Port 18"));
    EXPECT_EQ(picker->SelectPort->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("/dev/pts/92"));
    EXPECT_EQ(picker->OpenPort->text(), QStringLiteral("Connect"));
    picker->SelectPort->setCurrentIndex(1);
    picker->OpenPort->click();
    // The callback receives the port's number and path exactly once.
    EXPECT_EQ(connected, (std::vector<std::pair<int32_t, QString>>{{18, QStringLiteral("/dev/pts/92")}}));
    // The picker may have been deleted or only hidden after Connect; either counts as closed.
    EXPECT_TRUE(runUntil([&] { return !picker || !picker->isVisible(); }, 2000));
    closeAllWindows();
}

TEST(PortPickerWindow, WithoutPortsItSaysSoAndCancelCloses)
{
    ensureMonitorApplication();
    ScriptedServices s;
    FakeTransport trial(s.clock);
    bool connected = false;
    QPointer<CommSetup> picker =
        new CommSetup(s.prompts, listedPorts(), trial, PickerRules{}, [&](int32_t, const QString &) { connected = true; });
    picker->Form_Load();
    EXPECT_EQ(s.prompts.texts(), QStringList{"Cannot find any accessible serial ports!"});
    EXPECT_EQ(picker->SelectPort->count(), 0);
    // With an empty list, the current index is -1, which the picker rejects with a range prompt
    // instead of connecting.
    picker->OpenPort->click(); // nothing chosen: out of range, the picker stays
    EXPECT_EQ(s.prompts.texts().last(), QStringLiteral("Com port selection out of range"));
    EXPECT_TRUE(picker->isVisible());
    picker->Cancel->click();
    EXPECT_TRUE(runUntil([&] { return !picker || !picker->isVisible(); }, 2000));
    EXPECT_FALSE(connected);
    closeAllWindows();
}
