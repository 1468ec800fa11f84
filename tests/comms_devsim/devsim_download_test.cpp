/*
 * Drives whole downloads from a simulated device over a real serial link and compares what lands
 * in the run store with the device's records byte for byte. Each test reads the run directory and
 * then hands one run to AdaptiveDownloadRun, or runs DownloadControl for several runs. The
 * simulator's packet log, stop count and received bytes show how the program sized its packets,
 * adapted to faults and ended the transfer.
 */
#include "DevsimLink.h"

#include "comms/AdaptiveDownload.h"
#include "comms/DownloadControl.h"
#include "comms/RunDirectory.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The only behaviour of this view is its abort answer. With abortAtPoll at 0 or below it never
// aborts; otherwise it counts polls and answers true from that poll on, so 4 gives false, false,
// false, true.
struct AbortingView : DownloadView {
    int abortAtPoll = -1;
    int polls = 0;
    void setCaption(const QString &) override {}
    void setProgressText(const QString &) override {}
    bool abortRequested() override { return abortAtPoll > 0 && ++polls >= abortAtPoll; }
};

// Downloads the run at a position as the window would: directory, then the run.
DownloadResult downloadRun(DevsimLink &d, int position, DownloadView &view)
{
    EXPECT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    const RunDirectory dir = CheckRunsAvailable(*d.link);
    // The directory is read in a connection of its own, which is closed before AdaptiveDownloadRun
    // is called.
    d.link->DisconnectFromLogger();
    const DirectoryRun *run = dir.at(position);
    if (!run) {
        ADD_FAILURE() << "no run " << position;
        return {};
    }
    return AdaptiveDownloadRun(*d.link, *run, view);
}

devsim::Options runsOf(std::initializer_list<int> lengths)
{
    devsim::Options o;
    int seed = 0;
    for (int n : lengths)
        o.runs.push_back(deviceRun(n, seed++));
    return o;
}

} // namespace

TEST(DevsimDownload, RunsArriveByteForByte)
{
    // A short run and one of 50000 records, each on a fresh device; after a clean download the
    // stored packet count reads 255.
    for (int length : {100, 50000}) {
        DevsimLink d(runsOf({length}));
        AbortingView view;
        const DownloadResult r = downloadRun(d, 1, view);
        EXPECT_TRUE(r.complete) << length;
        EXPECT_EQ(d.stored(1), d.sim.runs()[0].records) << length;
        EXPECT_EQ(d.sim.stats().stops, 1) << length << ": the download ends with A";
        EXPECT_EQ(d.packetCount(), 255.0f) << length;
    }
}

TEST(DevsimDownload, MeterRunArrivesWithTheMetersPauses)
{
    devsim::Options o = runsOf({3000});
    o.kind = devsim::Kind::KM60Meter;
    DevsimLink d(o, Family::KM60);
    AbortingView view;
    const DownloadResult r = downloadRun(d, 1, view);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(d.stored(1), d.sim.runs()[0].records);
    EXPECT_FALSE(d.sim.received().contains('c')) << "a meter is sent no checksum toggle";
}

TEST(DevsimDownload, SizeAdaptsToInjectedFaults)
{
    using devsim::Fault;
    struct Case {
        const char *name;
        int start;
        devsim::FaultRule rule;
        std::vector<int> blocks; // the sizes of the first transmissions
    };
    // Three damaged transmissions at 83 are followed by 78. In the second case one intact packet
    // of 86 comes first, so 86 shows four times before 81. Short packets, silence and a late tail
    // keep the size at 20.
    const Case cases[] = {
        {"three damaged at 83", 83, {Fault::FlipByte, 0, 0, 3}, {83, 83, 83, 78, 78}},
        {"three damaged at 86", 86, {Fault::FlipByte, 0, 1, 3}, {86, 86, 86, 86, 81}},
        {"short packets", 20, {Fault::ShortPacket, 0, 1, 2}, {20, 20, 20, 20}},
        {"silence", 20, {Fault::Silence, 0, 0, 1}, {20, 20, 20}},
        {"late tail", 20, {Fault::DelayedTail, 0, 1, 1}, {20, 20, 20, 20}},
        {"eleven intact", 55, {Fault::FlipByte, 0, 100, 0}, std::vector<int>(11, 55)},
    };
    for (const Case &c : cases) {
        devsim::Options o = runsOf({20000});
        o.faults = {c.rule};
        DevsimLink d(o);
        d.setPacketCount(float(c.start));
        AbortingView view;
        const DownloadResult r = downloadRun(d, 1, view);
        EXPECT_TRUE(r.complete) << c.name;
        EXPECT_EQ(d.stored(1), d.sim.runs()[0].records) << c.name;
        const std::vector<devsim::PacketLog> packets = d.sim.packets();
        ASSERT_GE(packets.size(), c.blocks.size()) << c.name;
        std::vector<int> blocks;
        for (size_t i = 0; i < c.blocks.size(); ++i)
            blocks.push_back(packets[i].blocks);
        EXPECT_EQ(blocks, c.blocks) << c.name;
        // After eleven intact packets of 55 the size grows, and the twelfth is expected at 66.
        if (std::string(c.name) == "eleven intact") {
            EXPECT_EQ(packets[11].blocks, 66) << "65 is the letter A";
        }
    }
}

TEST(DevsimDownload, AbortEndsTheDownloadWithA)
{
    DevsimLink d(runsOf({20000}));
    d.setPacketCount(10);
    AbortingView view;
    // At 10 blocks a packet, each packet brings 40 records, so aborting on the fourth poll leaves
    // three packets, 120 records. The last byte sent is A, and the packet count stays 10.
    view.abortAtPoll = 4;
    const DownloadResult r = downloadRun(d, 1, view);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.records, 3 * 40);
    EXPECT_EQ(d.sim.received().right(1), QByteArray("A"));
    EXPECT_EQ(d.sim.stats().stops, 1);
    EXPECT_EQ(d.packetCount(), 10.0f);
}

TEST(DevsimDownload, FiveEmptyWaitsEndTheRun)
{
    devsim::Options o = runsOf({20000});
    // The device falls silent after two packets, 80 records, for five waits of more than 3 s each.
    // The run ends after over 15 s and is kept as appended but not complete, with no notice.
    o.faults = {{devsim::Fault::Silence, 0, 2, 5}};
    DevsimLink d(o);
    d.setPacketCount(10);
    AbortingView view;
    QElapsedTimer t;
    t.start();
    const DownloadResult r = downloadRun(d, 1, view);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.appended);
    EXPECT_EQ(r.records, 2 * 40);
    EXPECT_TRUE(d.notices().isEmpty());
    EXPECT_GT(t.elapsed(), 5 * 3000);
    EXPECT_EQ(d.stored(1), d.sim.runs()[0].records.left(80 * 8));
    // Waits briefly on the simulator before its stop count is read, so a stop sent at the end of
    // the run is counted.
    d.sim.waitForReceived(d.sim.received().size(), 100);
    EXPECT_EQ(d.sim.stats().stops, 1) << "the device is told the download is over";
}

// Two example runs taken as the window's "process them" choice, against the
// same runs loaded from their files and processed.
TEST(DevsimDownload, TwoRunsEndToEndIntoTheStore)
{
    // The device holds the example run file and a generated run, and DownloadControl stores both.
    // The first is then compared column by column with the same file loaded and processed in a
    // second context.
    const QString file = QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run");
    devsim::Options o;
    o.runFiles = {file};
    o.runs = {deviceRun(3000, 5)};
    DevsimLink d(o);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    installProcessingHooks(*d.ctx);

    struct Window : DownloadWindow {
        void setCaption(const QString &) override {}
        void setProgressText(const QString &) override {}
        bool abortRequested() override { return false; }
        void showDownloading() override {}
        int32_t askDownloadMode() override { return 3; }
        void hideWindow() override {}
    } window;
    DownloadControl control(*d.link, window);
    ASSERT_TRUE(control.loadDirectory());
    EXPECT_EQ(control.download({1, 2}), AfterDownload::Close);
    ASSERT_EQ(d.ctx->store.NumRuns, 2);
    EXPECT_EQ(d.stored(1), d.sim.runs()[0].records);
    EXPECT_EQ(d.stored(2), d.sim.runs()[1].records);

    // The same file loaded and processed.
    DevsimLink loaded({});
    installProcessingHooks(*loaded.ctx);
    ASSERT_TRUE(LoadRawDataFromFileTK40(*loaded.ctx, file));
    ASSERT_TRUE(AllocateRunArray(*loaded.ctx, 1));
    loaded.ctx->hooks.ConvertRawToRunData(*loaded.ctx, 1);

    const RunRecord &a = d.ctx->store.run(1);
    const RunRecord &b = loaded.ctx->store.run(1);
    ASSERT_EQ(a.Length, b.Length);
    ASSERT_GT(a.Length, 1000);
    EXPECT_EQ(d.ctx->vars.NumVars, loaded.ctx->vars.NumVars);
    // Each data column must match over the run's whole length, counted from each store's own
    // RunStart, since the two runs may sit at different offsets.
    for (int32_t col = 0; col < d.ctx->store.RunData.columns(); ++col) {
        const float *x = d.ctx->store.RunData.column(col) + a.RunStart;
        const float *y = loaded.ctx->store.RunData.column(col) + b.RunStart;
        EXPECT_TRUE(std::equal(x, x + a.Length, y)) << "column " << col;
    }
    EXPECT_TRUE(a.Notes.startsWith("Data was downloaded from device number 1234"));
}
