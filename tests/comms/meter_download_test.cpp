#include "ControlFixture.h"

#include "core/RunStore.h"

#include <gtest/gtest.h>

namespace {

const QString kAborted = QStringLiteral("Download aborted by user");
const QString kMaxRunsNotice = QStringLiteral("You have already loaded the maximum number of runs into memory");

// The summary results window as the core reaches it: it counts its rebuilds.
struct FakeExplorer : ManagedWindow {
    int refreshes = 0;
    void refresh() override { ++refreshes; }
    void closeWindow() override {}
};

// The meter's download over a test meter holding runs of these lengths and
// types, with the main window's Summary Runs command and the explorer faked.
struct MeterFixture : ControlFixture {
    MeterFixture(std::vector<int> lengths, std::vector<int> types)
        : ControlFixture(std::move(lengths), Family::KM60, std::move(types))
    {
        // A summary run's record starts with its test kind, the run's type.
        for (size_t i = 0; i < logger.runs.size() && i < logger.types.size(); ++i)
            if (logger.types[i] != 0)
                logger.runs[i][0] = char(logger.types[i]);
        ctx().hooks.mnuKm60Runs_Click = [this](AppContext &c) {
            window.events << QStringLiteral("Summary Runs");
            c.windows.registerWindow(QStringLiteral("frmKm60SummaryData"), &explorer);
        };
        // The most runs the store held at any moment of the download.
        auto device = port.device;
        port.device = [this, device](FakeTransport &t, const QByteArray &w) {
            mostRuns = std::max(mostRuns, ctx().store.NumRuns);
            device(t, w);
        };
    }
    ~MeterFixture() { ctx().windows.unregisterWindow(QStringLiteral("frmKm60SummaryData"), &explorer); }

    const std::vector<SummaryRun> &summaries() { return ctx().store.SummaryRunList; }
    // The entry's bytes as the meter sent them: all but the last record's last 7.
    QByteArray sent(const SummaryRun &run) const
    {
        return QByteArray(reinterpret_cast<const char *>(run.Data.items.data()), qsizetype(run.Data.items.size()) - 8);
    }
    int opened() const { return int(window.events.count(QStringLiteral("Summary Runs"))); }

    FakeExplorer explorer;
    int32_t mostRuns = 0;
};

// Positions 1, 3 and 5 are summary runs of the three kinds, 2 and 4 continuous.
const std::vector<int> kLengths = {128, 100, 128, 300, 128};
const std::vector<int> kTypes = {3, 0, 5, 0, 7};

} // namespace

// Summary runs take no place among the 10 runs: only the continuous ones count.
TEST(DownloadKm60, RunLimitCountsContinuousRunsOnly)
{
    MeterFixture nine(kLengths, kTypes);
    nine.loadRuns(9);
    EXPECT_EQ(nine.control.download({1, 2, 3, 4, 5}), AfterDownload::StayOpen);
    EXPECT_EQ(nine.notices(), QStringList{kMaxRunsNotice});
    EXPECT_TRUE(nine.port.writes.empty());
    EXPECT_EQ(nine.opened(), 0);

    MeterFixture eight(kLengths, kTypes);
    eight.loadRuns(8);
    EXPECT_EQ(eight.control.download({1, 2, 3, 4, 5}), AfterDownload::Close);
    EXPECT_TRUE(eight.notices().isEmpty());
    EXPECT_FALSE(eight.window.events.contains("options")) << "the meter's download has no options dialog";
    ASSERT_EQ(eight.ctx().store.NumRuns, 10);
    EXPECT_EQ(eight.stored(9), eight.logger.runs[1]);
    EXPECT_EQ(eight.stored(10), eight.logger.runs[3]);
    EXPECT_EQ(eight.processed, (std::vector<int32_t>{9, 10}));
    ASSERT_EQ(eight.summaries().size(), 4u);
    for (int i : {1, 2, 3}) {
        const SummaryRun &entry = eight.summaries()[size_t(i)];
        EXPECT_TRUE(entry.Name.isEmpty());
        EXPECT_EQ(eight.sent(entry), eight.logger.runs[size_t(2 * i - 2)].left(1017)) << i;
    }
    EXPECT_EQ(eight.opened(), 1);
    EXPECT_EQ(eight.explorer.refreshes, 1);
    EXPECT_EQ(eight.window.events.indexOf("hidden"), eight.window.events.indexOf("Summary Runs") - 1)
        << "the window goes before the explorer comes";
    EXPECT_EQ(storeFault(eight.ctx()), QString());

    MeterFixture empty(kLengths, kTypes);
    EXPECT_EQ(empty.control.download({}), AfterDownload::StayOpen);
    EXPECT_EQ(empty.notices(), QStringList{"Please select a run"});
    EXPECT_EQ(empty.opened(), 0);
}

TEST(DownloadKm60, SummaryRunsWithTenRunsLoadedNeverMakeAnEleventh)
{
    MeterFixture f(kLengths, kTypes);
    f.loadRuns(10);
    const RunRecord tenth = f.ctx().store.run(10);
    EXPECT_EQ(f.control.download({1, 3, 5}), AfterDownload::Close);
    EXPECT_TRUE(f.notices().isEmpty());
    EXPECT_EQ(f.summaries().size(), 4u);
    EXPECT_EQ(f.ctx().store.NumRuns, 10);
    EXPECT_EQ(f.mostRuns, 10);
    EXPECT_EQ(f.ctx().store.run(10), tenth);
    EXPECT_EQ(storeFault(f.ctx()), QString());
    EXPECT_EQ(f.explorer.refreshes, 1);
}

TEST(DownloadKm60, ContinuousRunsAloneOpenNoExplorer)
{
    MeterFixture f(kLengths, kTypes);
    EXPECT_EQ(f.control.download({2, 4}), AfterDownload::Close);
    EXPECT_EQ(f.ctx().store.NumRuns, 2);
    EXPECT_EQ(f.processed, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(f.summaries().size(), 1u);
    EXPECT_EQ(f.opened(), 0);
}

// Each run of 128 or 100 records takes two 64-record packets, each after a
// look at Abort, and one more look after the run: the fifth look is in the
// second run's second packet.
TEST(DownloadKm60, AbortRemovesTheRunInProgressAndRefreshesNothing)
{
    struct Case {
        const char *name;
        std::vector<int> types;
        size_t summaries; // entries after the abort, entry 0 counted
        int32_t numRuns;
    };
    const Case cases[] = {
        {"continuous run aborted after a summary run", {3, 0, 5}, 2, 0},
        {"summary run aborted after a continuous run", {0, 3, 0}, 1, 1},
    };
    for (const Case &c : cases) {
        MeterFixture f({128, 128, 128}, c.types);
        f.window.abortAtPoll = 5;
        EXPECT_EQ(f.control.download({1, 2, 3}), AfterDownload::Close) << c.name;
        EXPECT_EQ(f.notices(), QStringList{kAborted}) << c.name;
        EXPECT_EQ(f.summaries().size(), c.summaries) << c.name;
        EXPECT_EQ(f.ctx().store.NumRuns, c.numRuns) << c.name;
        EXPECT_EQ(f.processed.size(), size_t(c.numRuns)) << c.name;
        EXPECT_EQ(f.logger.requested, (std::vector<int>{1, 2})) << c.name << ": the third is never asked for";
        EXPECT_EQ(f.opened(), 0) << c.name;
        EXPECT_EQ(f.explorer.refreshes, 0) << c.name;
        EXPECT_EQ(storeFault(f.ctx()), QString()) << c.name;
    }
}

TEST(DownloadKm60, RunNeverAppendedLeavesTheStoreAsItWas)
{
    MeterFixture f(kLengths, kTypes);
    f.loadRuns(3);
    const auto before = f.ctx().store.RunInfo;
    f.port.openable.clear(); // the port went away after the directory
    EXPECT_EQ(f.control.download({2, 3}), AfterDownload::Close);
    EXPECT_EQ(f.ctx().store.NumRuns, 3);
    EXPECT_EQ(f.ctx().store.RunInfo, before);
    EXPECT_TRUE(f.processed.empty());
    EXPECT_EQ(f.summaries().size(), 1u);
    EXPECT_EQ(f.notices().count("The serial port is not available, or has been locked by another application"), 1)
        << "the batch stops at the first failure";
    EXPECT_EQ(f.explorer.refreshes, 1) << "summary runs were asked for";
}

// Three damaged packets in a row at size 5 end a download: a summary run
// that stops there is dropped, a continuous one kept unprocessed with its
// note, and the explorer still refreshed.
TEST(DownloadKm60, RunsThatStopEarly)
{
    MeterFixture f({128, 300, 128}, {3, 0, 7});
    SetConfig(f.ctx(), f.ctx().paths.AnalysisCfgPath, QStringLiteral("PacketCount"), 5);
    // The first packet of positions 1 and 2 arrives, then three damaged ones.
    f.logger.fault = [](int packet) {
        return (packet >= 1 && packet <= 3) || (packet >= 5 && packet <= 7) ? TestLogger::Fault::Flip
                                                                              : TestLogger::Fault::None;
    };
    EXPECT_EQ(f.control.download({1, 2, 3}), AfterDownload::Close);
    const QString comms =
        QStringLiteral("There has been a communications problem that has prevented the whole run being downloaded");
    EXPECT_EQ(f.notices(),
              (QStringList{comms, "Run 1 could not be downloaded whole: 20 of its 128 records arrived and have been "
                                  "discarded",
                           comms, "Run 2 could not be downloaded whole: 20 of its 300 records arrived and have been "
                                  "kept"}));
    ASSERT_EQ(f.summaries().size(), 2u) << "only the whole summary run";
    EXPECT_EQ(f.sent(f.summaries()[1]), f.logger.runs[2].left(1017));
    ASSERT_EQ(f.ctx().store.NumRuns, 1);
    EXPECT_TRUE(f.processed.empty());
    EXPECT_TRUE(f.ctx().store.run(1).Notes.startsWith("Only 20 of 300 records were downloaded. "));
    EXPECT_EQ(f.explorer.refreshes, 1);
    EXPECT_EQ(storeFault(f.ctx()), QString());
}

// The entry of a summary run is the meter's 128 records to the first byte of
// the last, then zeros: 1025 bytes, as saved summary run files hold them.
TEST(DownloadKm60, SummaryRunDataLayout)
{
    QByteArray records;
    for (int k = 0; k < 128; ++k)
        records += bytes({k, 1, 2, 3, 4, 5, 6, k == 0 ? 3 : 7});
    records.replace(127 * 8, 8, QByteArray(8, char(0xAA)));
    const SummaryRun run = meterSummaryRun(records);
    EXPECT_TRUE(run.Name.isEmpty());
    EXPECT_EQ(run.Data.lowerBound, 0);
    EXPECT_TRUE(run.Data.hasStorage);
    const std::vector<uint8_t> &d = run.Data.items;
    ASSERT_EQ(d.size(), 1025u);
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 8), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 3}));
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 1008, d.begin() + 1016), (std::vector<uint8_t>{126, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(d[1016], 0xAA) << "the last record's first byte";
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 1017, d.end()), std::vector<uint8_t>(8, 0));
}
