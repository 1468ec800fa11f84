#include "DevsimLink.h"

#include "comms/DownloadControl.h"
#include "core/ConfigFiles.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"
#include "runfiles/SaveDataOps.h"

#include <gtest/gtest.h>

namespace {

const QString kContinuous = QStringLiteral(VELMORA_EXAMPLES "/km60_seed1.run");

QString summaryExample(const char *name) { return QStringLiteral(VELMORA_EXAMPLES "/km60_%1.run").arg(name); }

const char *const kSummaryNames[] = {"quarter_mile_imperial",   "quarter_mile_metric",  "between_speeds_imperial",
                                     "between_speeds_metric",   "over_distance_imperial", "over_distance_metric"};

struct QuietWindow : DownloadWindow {
    void setCaption(const QString &) override {}
    void setProgressText(const QString &) override {}
    bool abortRequested() override { return false; }
    void showDownloading() override {}
    int32_t askDownloadMode() override { return 0; }
    void hideWindow() override {}
};

// The record a summary run file holds.
std::vector<uint8_t> fileRecord(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const runfile::SummaryRunFile file = runfile::readSummaryRunFile(f.readAll());
    EXPECT_TRUE(file.ok()) << path.toStdString();
    return file.run.Data.items;
}

} // namespace

// The simulated meter holds the six summary run files and the continuous
// example run; the meter's download takes them all through the download
// window's logic: each summary entry holds its file's record as the meter
// keeps it (1017 bytes, then zeros), and the continuous run, processed,
// saves back as its own file.
TEST(DevsimMeterDownload, SummaryFilesAndTheContinuousRunEndToEnd)
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    for (const char *name : kSummaryNames)
        o.runFiles << summaryExample(name);
    o.runFiles << kContinuous;
    DevsimLink d(o, Family::KM60);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    installRunFileHooks(*d.ctx);
    installProcessingHooks(*d.ctx);
    // The meter's vehicle 0, which a downloaded run is processed with.
    SetConfig(*d.ctx, d.ctx->paths.CarCfgPath, QStringLiteral("Car0Mass"), 1200);

    QuietWindow window;
    DownloadControl control(*d.link, window);
    ASSERT_TRUE(control.loadDirectory());
    EXPECT_EQ(control.download({1, 2, 3, 4, 5, 6, 7}), AfterDownload::Close);
    EXPECT_TRUE(d.notices().isEmpty()) << d.notices().join('\n').toStdString();

    const std::vector<SummaryRun> &list = d.ctx->store.SummaryRunList;
    ASSERT_EQ(list.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(kSummaryNames[i]);
        const std::vector<uint8_t> record = fileRecord(summaryExample(kSummaryNames[i]));
        const std::vector<uint8_t> &data = list[i + 1].Data.items;
        ASSERT_EQ(data.size(), 1025u);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 1017, record.begin()));
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + 1017, data.end()), std::vector<uint8_t>(8, 0));
    }

    ASSERT_EQ(d.ctx->store.NumRuns, 1);
    EXPECT_GT(d.ctx->store.run(1).Length, 1000) << "processed";
    const QString saved = d.dir.file(QStringLiteral("saved.run"));
    ASSERT_TRUE(SaveRawDataToFile(*d.ctx, 1, saved));
    EXPECT_EQ(TempDir::read(saved), TempDir::read(kContinuous));
}

// With 10 runs loaded, a summary run whose packets never come: the meter's
// five empty waits (ten seconds each) end it with the notice, and the store
// keeps its 10 runs.
TEST(DevsimMeterDownload, SilentSummaryRunWithTenRunsLoaded)
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.runFiles << summaryExample("quarter_mile_metric") << summaryExample("over_distance_imperial");
    o.faults = {{devsim::Fault::Silence, 1, 0, devsim::kEveryPacket}};
    DevsimLink d(o, Family::KM60);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    for (int32_t r = 1; r <= 10; ++r) {
        ASSERT_TRUE(LoadRawDataFromFileTK40(*d.ctx, kContinuous));
        ASSERT_TRUE(AllocateRunArray(*d.ctx, r));
    }

    QuietWindow window;
    DownloadControl control(*d.link, window);
    ASSERT_TRUE(control.loadDirectory());
    EXPECT_EQ(control.download({1, 2}), AfterDownload::Close);
    EXPECT_EQ(d.notices(), QStringList{"Run 1 could not be downloaded: the device sent none of its records"});
    EXPECT_EQ(d.ctx->store.NumRuns, 10);
    EXPECT_EQ(storeFault(*d.ctx), QString());
    ASSERT_EQ(d.ctx->store.SummaryRunList.size(), 2u) << "the second run is taken";
    EXPECT_EQ(d.ctx->store.SummaryRunList[1].Data.items[0], 7);
}

// A meter whose first packet of a summary run comes shifted by one byte with
// a check byte over the shifted bytes: the packet passes its check, but the
// record's test kind is no longer the run type of the directory. The run is
// dropped with the notice of a summary run not downloaded whole, and the
// next run, sent clean, is taken.
TEST(DevsimMeterDownload, ShiftedSummaryRunIsDroppedWithTheNotice)
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.runFiles << summaryExample("quarter_mile_imperial") << summaryExample("over_distance_metric");
    o.faults = {{devsim::Fault::ShiftedPacket, 1, 0}};
    DevsimLink d(o, Family::KM60);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();

    QuietWindow window;
    DownloadControl control(*d.link, window);
    ASSERT_TRUE(control.loadDirectory());
    EXPECT_EQ(control.download({1, 2}), AfterDownload::Close);
    ASSERT_FALSE(d.sim.packets().empty());
    EXPECT_EQ(d.sim.packets().front().fault, devsim::Fault::ShiftedPacket) << "the fault was sent";

    EXPECT_EQ(d.notices(), QStringList{"Run 1 could not be downloaded whole: 0 of its 128 records arrived and have "
                                       "been discarded"});
    ASSERT_EQ(control.results.size(), 2u);
    EXPECT_FALSE(control.results[0].second.complete);
    EXPECT_TRUE(control.results[1].second.complete);
    const std::vector<SummaryRun> &list = d.ctx->store.SummaryRunList;
    ASSERT_EQ(list.size(), 2u) << "only the second run is stored";
    EXPECT_EQ(list[1].Data.items[0], 7);
    EXPECT_EQ(d.ctx->store.NumRuns, 0);
}
