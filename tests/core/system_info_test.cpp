/*
 * Tests systemDescription's text, built from the host queries that TestContext scripts, and
 * HostSystemQueries' parsing of meminfo text and listing of the machine's real mounted volumes.
 */
#include "core/HostSystem.h"
#include "core/SystemInfo.h"

#include "support/TestContext.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(SystemInfo, DescribesVersionProcessorAndMemoryUnderTheirLabels)
{
    TestContext t;
    // Bytes in the order total physical, available physical, total virtual, available virtual.
    // Shown in K: 4096 MiB is 4,194,304K and 1536 KiB is 1,536K, while 0 and 1023 bytes show no
    // digits at all.
    t.services().system.mem = {4096LL * 1024 * 1024, 1536LL * 1024, 0, 1023};
    const QString text = systemDescription(t.ctx());
    EXPECT_TRUE(text.startsWith("Windows NT 10.0 (Build 19045)\r\n\r\nCPU: Intel Pentium\r\n\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Total Physical Memory: 4,194,304K\r\n"));
    EXPECT_TRUE(text.contains("Available Physical Memory: 1,536K\r\n"));
    EXPECT_TRUE(text.contains("Total Virtual Memory: K\r\n")) << "zero shows no digits";
    EXPECT_TRUE(text.endsWith("Available Virtual Memory: K\r\n\r\n"));
}

TEST(SystemInfo, MissingVersionDoesNotStopTheProgram)
{
    TestContext t;
    // Emptying the scripted version checks the description still comes back non-empty.
    t.services().system.version.reset();
    EXPECT_FALSE(systemDescription(t.ctx()).isEmpty());
}

TEST(HostSystem, MeminfoGivesAvailableVirtualAsAvailablePlusFreeSwap)
{
    // Values in kB are multiplied by 1024. Total virtual is MemTotal plus SwapTotal, 1000 + 200 =
    // 1200; available virtual is MemAvailable plus SwapFree, 400 + 50 = 450.
    const MemoryStatus m = HostSystemQueries::parseMeminfo("MemTotal:  1000 kB\nMemFree: 10 kB\n"
                                                           "MemAvailable:   400 kB\nSwapTotal: 200 kB\nSwapFree: 50 kB\n");
    EXPECT_EQ(m.totalPhysical, 1000 * 1024);
    EXPECT_EQ(m.availablePhysical, 400 * 1024);
    EXPECT_EQ(m.totalVirtual, 1200 * 1024);
    EXPECT_EQ(m.availableVirtual, 450 * 1024);
}

// The folder chooser's drives: the machine's mounted volumes, the one
// holding a folder just made among them and ready.
TEST(HostSystem, VolumesListTheReadyVolumeHoldingAFolder)
{
    TempDir dir;
    // The canonical path resolves links, so it can be compared with volume roots.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const std::vector<VolumeInfo> volumes = HostSystemQueries().volumes();
    const VolumeInfo *holding = nullptr;
    for (const VolumeInfo &v : volumes) {
        // A trailing slash keeps a root like /mnt/a from matching a folder under /mnt/ab.
        const QString root = v.rootPath.endsWith('/') ? v.rootPath : v.rootPath + '/';
        // The longest matching root wins, picking the innermost of nested mounts.
        if ((folder + '/').startsWith(root) && (!holding || v.rootPath.size() > holding->rootPath.size()))
            holding = &v;
    }
    ASSERT_NE(holding, nullptr) << folder.toStdString();
    EXPECT_TRUE(holding->ready) << holding->rootPath.toStdString();
}
