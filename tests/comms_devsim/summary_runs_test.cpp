#include "DevsimLink.h"

#include "comms/AdaptiveDownload.h"
#include "comms/RunDirectory.h"
#include "runfiles/RunFileFormat.h"

#include <gtest/gtest.h>

namespace {

struct QuietView : DownloadView {
    void setCaption(const QString &) override {}
    void setProgressText(const QString &) override {}
    bool abortRequested() override { return false; }
};

} // namespace

// The bundled summary run files, loaded into the simulated meter, are its
// summary runs: typed by their test kind, 128 records long, and taken by the
// program's own download with the record's bytes as the meter keeps them.
TEST(DevsimSummaryRuns, ExampleFilesAreTheMetersSummaryRuns)
{
    struct Example {
        const char *name;
        int type;
    };
    const Example examples[] = {{"quarter_mile_imperial", 3},   {"quarter_mile_metric", 3},
                                {"between_speeds_imperial", 5}, {"between_speeds_metric", 5},
                                {"over_distance_imperial", 7},  {"over_distance_metric", 7}};
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    for (const Example &e : examples)
        o.runFiles << QStringLiteral(VELMORA_EXAMPLES "/km60_%1.run").arg(e.name);
    DevsimLink d(o, Family::KM60);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();

    ASSERT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    const RunDirectory dir = CheckRunsAvailable(*d.link);
    d.link->DisconnectFromLogger();
    ASSERT_EQ(dir.RunCount, 6);
    QuietView view;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(examples[i].name);
        const DirectoryRun *run = dir.at(i + 1);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->RunType, examples[i].type);
        EXPECT_EQ(run->RunLength, 128);
        if (i % 2)
            continue; // one download of each kind: the meter's pauses make each take a while

        const DownloadResult r = AdaptiveDownloadRun(*d.link, *run, view);
        ASSERT_TRUE(r.complete);
        QFile f(o.runFiles[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const runfile::SummaryRunFile file = runfile::readSummaryRunFile(f.readAll());
        ASSERT_TRUE(file.ok());
        const std::vector<uint8_t> &record = file.run.Data.items;
        ASSERT_EQ(record.size(), 1025u);
        // The meter holds 1024 bytes; the file's last one is zero as the host keeps it.
        EXPECT_EQ(d.stored(d.ctx->store.NumRuns), QByteArray(reinterpret_cast<const char *>(record.data()), 1024));
        EXPECT_EQ(record.back(), 0);
    }
}
