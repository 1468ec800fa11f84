/*
 * Checks two communication windows. frmCommSetup is built from a given PortTable, lists its ports
 * as numbered entries, and preselects the port path stored in the analysis configuration. On Open
 * it stores the chosen number and path there. frmDownloadControl is driven by a DownloadFixture
 * whose fake transport answers the window's writes. A hook on that transport lets the test act on
 * the window in the middle of a download.
 */
#include "comms/DownloadFixture.h"
#include "comms/ui/frmCommSetup.h"
#include "comms/ui/frmDownloadControl.h"
#include "support/TestApplication.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

PortTable twoPorts()
{
    return PortTable({PortEntry{0, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB serial"), false},
                      PortEntry{0, QStringLiteral("/dev/ttyS0"), {}, false}});
}

// Reads a stored string from the analysis configuration file, where the setup dialog keeps its
// port choice.
QString key(AppContext &ctx, const char *name)
{
    return GetConfigString(ctx, ctx.paths.AnalysisCfgPath, QString::fromLatin1(name));
}

} // namespace

TEST(frmCommSetup, ListsTheSystemsPortsAndStoresNumberAndPath)
{
    ensureApplication();
    LinkFixture f;
    f.setConfig("CommPortName", QStringLiteral("/dev/ttyUSB0"));
    frmCommSetup dialog(f.ctx(), twoPorts());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Serial Port"));
    ASSERT_EQ(dialog.SelectPort->count(), 2);
    // /dev/ttyS0 is listed first although it is second in the table. Its entry is therefore
    // numbered 1 and is stored as CommPort 1 below.
    EXPECT_EQ(dialog.SelectPort->itemText(0), QStringLiteral("Serial Port 1  /dev/ttyS0"));
    EXPECT_EQ(dialog.SelectPort->currentIndex(), 1) << "the stored port is preselected";

    dialog.SelectPort->setCurrentIndex(0);
    dialog.OpenPort->click();
    EXPECT_EQ(key(f.ctx(), "CommPort"), QStringLiteral("1"));
    EXPECT_EQ(key(f.ctx(), "CommPortName"), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(frmCommSetup, WithoutPortsOkWaitsForATypedPath)
{
    ensureApplication();
    LinkFixture f;
    f.setConfig("CommPortName", QString());
    frmCommSetup dialog(f.ctx(), PortTable());
    EXPECT_TRUE(f.tc.prompts().shown.contains("message: Cannot find any accessible serial ports!"));
    EXPECT_FALSE(dialog.OpenPort->isEnabled());
    // Typing a path into the editable box is what enables Open. With no ports listed, typing is
    // the only way to make a choice.
    dialog.SelectPort->setEditText(QStringLiteral("/dev/pts/7"));
    EXPECT_TRUE(dialog.OpenPort->isEnabled());
    dialog.OpenPort->click();
    EXPECT_EQ(key(f.ctx(), "CommPortName"), QStringLiteral("/dev/pts/7"));

    // The typed path is listed the next time.
    frmCommSetup again(f.ctx(), PortTable());
    EXPECT_EQ(again.SelectPort->currentText(), QStringLiteral("Serial Port 1  /dev/pts/7"));
}

TEST(frmDownloadControl, ListsTheDirectoryAndIgnoresItsCloseBoxWhileDownloading)
{
    ensureApplication();
    DownloadFixture f({patternRecords(300), patternRecords(200, 1)}, 4);
    frmDownloadControl window(f.link);
    window.show();
    // The directory is read once the window shows.
    QElapsedTimer t;
    t.start();
    // The directory arrives through the event loop, so events are pumped for up to 5 s until the
    // list fills.
    while (window.RunListBox->count() == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(window.RunListBox->count(), 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Select runs to download"));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(window.AbortBtn->isVisible());

    // The user tries to close the window halfway through the download.
    bool stillOpen = false;
    bool abortShown = false;
    auto device = f.port.device;
    // The hook passes each write on to the original device handler. When the window sends 'M', it
    // tries both ways of closing the window while the download is still running.
    f.port.device = [&](FakeTransport &t, const QByteArray &w) {
        device(t, w);
        if (w == "M") {
            window.close();
            window.reject();
            stillOpen = window.isVisible();
            abortShown = window.AbortBtn->isVisible() && !window.RunListBox->isVisible();
        }
    };
    window.RunListBox->item(1)->setSelected(true);
    window.DownloadBtn->click();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(abortShown);
    EXPECT_EQ(f.ctx().store.NumRuns, 1);
    EXPECT_EQ(f.stored(1), f.logger.runs[1]);
    EXPECT_FALSE(window.isVisible()) << "closed once the download is over";
}
