/*
 * Runs the runtool command line through the harness and checks its exit status, its standard
 * output, its standard error and the files it writes. Status 0 means success, 1 a run-time failure
 * such as a refused file or a failed write, and 2 a command line it rejects. The tests cover CSV
 * export of every active channel, loading and saving analysis files, the example run of each
 * family, and downloads from a simulated device. csvInMemory builds the expected CSV from a
 * context loaded from a saved analysis file, so streamed output can be compared byte for byte.
 */
#include "RunToolHarness.h"
#include "Simulator.h"

#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "runfiles/AnalysisFile.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <charconv>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using Result = RunToolResult;
Result run(const QStringList &args) { return runRunTool(args); }

// The CSV as runtool made it while it held the whole text in memory.
QByteArray csvInMemory(const AppContext &ctx)
{
    // The header is "Run", then each active channel's quoted name in channel order. Each row gives
    // its 1-based run number, then that row's value in each channel, with lines ending in '\n'.
    std::vector<const float *> data;
    QByteArray text("Run");
    // Channel 0 is never written.
    for (int c = 1; c < ch::Count; ++c) {
        if (!ctx.vars.active(c))
            continue;
        data.push_back(ctx.store.RunData.column(ctx.vars.column(c)));
        text += ",\"" + ctx.vars.entry(c).Name.toUtf8() + '"';
    }
    text += '\n';
    for (int32_t r = 1; r <= ctx.store.NumRuns; ++r) {
        const RunRecord &run = ctx.store.run(r);
        // Rows run from RunStart to RunEnd inclusive, but never include row 0, even when RunStart
        // is 0.
        for (int32_t row = std::max(run.RunStart, 1); row <= run.RunEnd; ++row) {
            text += QByteArray::number(r);
            for (const float *col : data) {
                char buf[32];
                text += ',';
                // to_chars writes the shortest form that reads back to the same float, with '.'
                // whatever the locale, so 0.01f becomes "0.01".
                text.append(buf, std::to_chars(buf, buf + sizeof buf, col[row]).ptr - buf);
            }
            text += '\n';
        }
    }
    return text;
}

} // namespace

TEST(RunTool, WritesEveryActiveChannelOfEveryRunAsCsv)
{
    TempDir dir;
    const QString a = tk40Run(dir, "a.run", 300);
    const QString b = tk40Run(dir, "b.run", 200);
    const Result r = run({"--build", "<tk40><car>", "--config", dir.file("cfg"), "--csv", "-", a, b});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    EXPECT_EQ(lines[0], "Run,\"Time [s]\",\"Accel Longitudinal [g]\",\"Accel Lateral [g]\",\"GPS Speed [kph]\","
                        "\"Wheel Speed [kph]\",\"Distance [km]\",\"Track Side Beacon [-]\"");
    // One header line, 300 and 200 rows, and an empty piece after the final newline.
    EXPECT_EQ(lines.size(), 1 + 300 + 200 + 1);
    EXPECT_TRUE(lines[1].startsWith("1,0,"));
    EXPECT_TRUE(lines[301].startsWith("2,0,")) << "each run's time starts at zero";
    EXPECT_TRUE(lines[2].startsWith("1,0.01,")) << "a point, never a comma";
    EXPECT_TRUE(QFile::exists(dir.file("cfg/TK40_Analysis.cfg"))) << "the configuration is created";
}

TEST(RunTool, RefusedFileGivesTheNoticeAndAFailingStatus)
{
    TempDir dir;
    const QString good = tk40Run(dir, "good.run", 100);
    const QString bad = dir.write("bad.run", "not a run");
    // One refused file fails the call even though the other file loads.
    const Result r = run({"--build", "<tk40>", good, bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("bad is not a recognised run file")) << r.err.toStdString();

    // A TK40 run loaded with a TK7 build is refused.
    const Result wrongBuild = run({"--build", "<tk7>", good});
    EXPECT_EQ(wrongBuild.status, 1);
    EXPECT_FALSE(wrongBuild.err.isEmpty());

    // Both are command-line errors: --csv has no value, and a build with no run files has nothing
    // to do.
    EXPECT_EQ(run({"--csv"}).status, 2);
    EXPECT_EQ(run({"--build", "<tk40>"}).status, 2);
}

// Each path the open dialog would not offer gets its own message, and when
// nothing loads no output file is written.
TEST(RunTool, PathsThatAreNotRunFilesAreToldApartAndNothingIsWritten)
{
    TempDir dir;
    const QString good = tk40Run(dir, "good.run", 100);
    // The named pipe exists but is not a regular file, which gives the "is not a file" case.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("pipe.run")).constData(), 0600), 0);
    const QString csv = dir.file("out.csv"), saved = dir.file("out.run");
    const struct {
        QString path;
        QByteArray message;
    } cases[] = {
        {dir.file("missing.run"), ": File specified at the command line cannot be found"},
        {dir.path(), " is a folder, not a run file"},
        {dir.file("pipe.run"), " is not a file"},
        {dir.write("bad.run", "not a run"), "bad is not a recognised run file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A good file is loaded before each bad path, showing that one bad path stops every output
        // file from being written.
        const Result r = run({"--build", "<tk40>", "--csv", csv, "--save", saved, good, c.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv));
        EXPECT_FALSE(QFile::exists(saved));
    }
}

TEST(RunTool, UnreadableFileIsToldApart)
{
    // Removing permissions does not stop root from reading, so the error could not appear.
    if (geteuid() == 0)
        GTEST_SKIP() << "a privileged process reads any file";
    TempDir dir;
    const QString locked = tk40Run(dir, "locked.run", 10);
    QFile::setPermissions(locked, {});
    const Result r = run({"--build", "<tk40>", locked});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(" cannot be read: ")) << r.err.toStdString();
}

TEST(RunTool, NoProcessLeavesTheRowsReservedButEmpty)
{
    TempDir dir;
    const QString a = tk40Run(dir, "a.run", 50);
    const Result r = run({"--build", "<tk40>", "--no-process", "--csv", "-", a});
    ASSERT_EQ(r.status, 0);
    const QList<QByteArray> lines = r.out.split('\n');
    EXPECT_EQ(lines.size(), 1 + 50 + 1);
    EXPECT_TRUE(lines[2].startsWith("1,0,")) << "time not computed without processing";
}

TEST(RunTool, SavesTheAnalysisAndLoadsItBackWithTheSameChannels)
{
    TempDir dir;
    const QString a = tk40Run(dir, "a.run", 120);
    const QString b = tk40Run(dir, "b.run", 80);
    const QString analysis = dir.file("both.run");
    const Result first = run({"--build", "<tk40>", "--csv", "-", "--save", analysis, a, b});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    ASSERT_TRUE(QFile::exists(analysis));

    // Loading the saved analysis must give the same CSV, and saving it again must give the same
    // bytes.
    const Result again = run({"--build", "<tk40>", "--csv", "-", analysis});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, first.out) << "the channels go out as stored";

    const QString resaved = dir.file("again.run");
    ASSERT_EQ(run({"--build", "<tk40>", "--save", resaved, analysis}).status, 0);
    EXPECT_EQ(TempDir::read(resaved), TempDir::read(analysis));
}

// The example run of every family loads, decodes and processes: one CSV line
// per row the run holds (the four examples are one drive of 25431 rows), its
// time running on to the last.
TEST(RunTool, ProcessesTheExampleRunOfEveryFamily)
{
    for (auto [build, file] : {std::pair{"<tk40>", "tk40_seed1.run"}, {"<tk7>", "tk7_seed1.run"},
                               {"<kw60>", "kw60_seed1.run"}, {"<km60>", "km60_seed1.run"}}) {
        TempDir dir;
        const Result r = run({"--build", build, "--config", dir.file("cfg"), "--csv", "-",
                              QStringLiteral(VELMORA_EXAMPLES "/") + file});
        ASSERT_EQ(r.status, 0) << file << ": " << r.err.toStdString();
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        // Trimming drops the final newline, leaving the header plus one line per row. The last
        // line's time, 254.3, is 25430 steps of 0.01 s after row 1's 0.
        EXPECT_EQ(lines.size(), 1 + 25431) << file;
        EXPECT_TRUE(lines.last().startsWith("1,254.3,")) << file << ": " << lines.last().left(40).toStdString();
    }
}

// The CSV is streamed to its file and to standard output with the bytes it
// had when it was made whole in memory: the analysis saved in the same call,
// loaded again, gives the expected text. The TK40 example goes in twice, so
// that the second run starts within a block of lines made on its own.
TEST(RunTool, CsvHoldsTheBytesOfTheWholeTextForEveryFamily)
{
    for (auto [family, build, file, times] :
         {std::tuple{Family::TK40, "<tk40>", "tk40_seed1.run", 2}, {Family::TK7, "<tk7>", "tk7_seed1.run", 1},
          {Family::KW60, "<kw60>", "kw60_seed1.run", 1}, {Family::KM60, "<km60>", "km60_seed1.run", 1}}) {
        SCOPED_TRACE(file);
        TempDir dir;
        // Repeats the example path "times" times; TK40 is loaded twice.
        const QStringList examples(times, QStringLiteral(VELMORA_EXAMPLES "/") + file);
        const QString csv = dir.file("out.csv"), saved = dir.file("all.run");
        // The first call streams the CSV to a file and saves the analysis; the second streams the
        // same CSV to standard output.
        const Result r = run(QStringList{"--build", build, "--csv", csv, "--save", saved} + examples);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const Result toOut = run(QStringList{"--build", build, "--csv", "-"} + examples);
        ASSERT_EQ(toOut.status, 0) << toOut.err.toStdString();

        TestContext t(family);
        // The expected text comes from the saved analysis, not from runtool's CSV.
        ASSERT_TRUE(LoadProcessedDataFromFile(t.ctx(), saved));
        ASSERT_EQ(t.ctx().store.NumRuns, times);
        const QByteArray expected = csvInMemory(t.ctx());
        // Over a megabyte, so the streamed text spans many blocks.
        EXPECT_GT(expected.size(), 1000000);
        EXPECT_TRUE(TempDir::read(csv) == expected);
        EXPECT_TRUE(toOut.out == expected);
    }
}

// A full disk behind standard output or the file fails the call: the CSV
// is never reported written when it was not.
TEST(RunTool, CsvThatCannotBeWrittenFails)
{
    TempDir dir;
    const QString a = tk40Run(dir, "a.run", 3000);
    // Every write to /dev/full fails for lack of space.
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    char *errBuf = nullptr;
    size_t errLen = 0;
    // runTool is called with FILE pointers so standard error is captured in memory. The buffer
    // stays valid after fclose and must then be freed.
    FILE *err = open_memstream(&errBuf, &errLen);
    const int status = runTool({"--build", "<tk40>", "--csv", "-", a}, full, err);
    std::fclose(full);
    std::fclose(err);
    const QByteArray errText(errBuf, qsizetype(errLen));
    std::free(errBuf);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errText.contains("runtool: cannot write the CSV to standard output: ")) << errText.toStdString();

    const Result toDevice = run({"--build", "<tk40>", "--csv", "/dev/full", a});
    EXPECT_EQ(toDevice.status, 1);
    EXPECT_TRUE(toDevice.err.contains("runtool: cannot write /dev/full: ")) << toDevice.err.toStdString();
    // runtool must write to the device itself, not put a new file in its place.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the device is not replaced by a file";

    // A file in a missing folder cannot be created, and none may appear.
    const Result nowhere = run({"--build", "<tk40>", "--csv", dir.file("missing/out.csv"), a});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_FALSE(QFile::exists(dir.file("missing/out.csv")));
}

TEST(RunTool, DownloadRefusesWhatItCannotDo)
{
    EXPECT_EQ(run({"--download", "/dev/ttyS0", "--mode", "all"}).status, 2);
    EXPECT_EQ(run({"--download", "/dev/ttyS0", "a.run"}).status, 2) << "a download takes no run files";
    const Result tk7 = run({"--download", "/dev/ttyS0", "--build", "<tk7>"});
    EXPECT_EQ(tk7.status, 2);
    EXPECT_TRUE(tk7.err.contains("downloads need a TK40 or KM60 build"));

    // A missing port is a run-time failure, status 1, not a command-line error.
    const Result missing = run({"--download", "/dev/velmora-no-such-port"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("The serial port is not available, or has been locked by another application"))
        << missing.err.toStdString();
}

TEST(RunTool, DownloadSavesEachRunAsTheDevicesRunFile)
{
    const QString example = QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run");
    TempDir dir;
    const QString second = tk40Run(dir, "second.run", 777);
    devsim::Options o;
    o.runFiles = {example, second};
    devsim::Simulator sim(o);
    // An empty port means the simulator did not start.
    const QString port = sim.start();
    ASSERT_FALSE(port.isEmpty()) << sim.errorString().toStdString();

    const QString runs = dir.file("runs");
    QDir().mkpath(runs);
    // RunPath sends downloaded runs into the runs folder.
    dir.write("cfg/TK40_Analysis.cfg", "\"RunPath\",\"" + runs.toUtf8() + "\"\r\n");
    const Result r = run({"--download", port, "--mode", "save", "--config", dir.file("cfg")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Sorted by name; each saved file must hold the bytes of the file the simulator served.
    const QStringList saved = QDir(runs).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved[0].endsWith("_Run#1.run"));
    EXPECT_EQ(TempDir::read(runs + "/" + saved[0]), TempDir::read(example));
    EXPECT_EQ(TempDir::read(runs + "/" + saved[1]), TempDir::read(second));

    // The simulator holds two runs, so asking for run 5 is rejected as status 2.
    const Result unknown = run({"--download", port, "--runs", "1,5", "--config", dir.file("cfg")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("no run 5")) << unknown.err.toStdString();
}

// In the KM60 build the meter's summary runs go to the summary list: their
// views are those of the same files loaded, and the analysis file holds them
// beside the processed continuous run.
TEST(RunTool, MeterDownloadKeepsSummaryRunsForTheirViewsAndTheAnalysisFile)
{
    const QString quarter = QStringLiteral(VELMORA_EXAMPLES "/km60_quarter_mile_metric.run");
    const QString speeds = QStringLiteral(VELMORA_EXAMPLES "/km60_between_speeds_imperial.run");
    const QString continuous = QStringLiteral(VELMORA_EXAMPLES "/km60_seed1.run");
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.runFiles = {quarter, continuous, speeds};
    devsim::Simulator sim(o);
    const QString port = sim.start();
    ASSERT_FALSE(port.isEmpty()) << sim.errorString().toStdString();

    TempDir dir;
    const QString summary = dir.file("summary.txt"), saved = dir.file("all.run");
    const Result r = run({"--download", port, "--build", "<km60>", "--config", dir.file("cfg"), "--summary", summary,
                          "--save", saved});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // (Processing's own notices follow: this configuration names no vehicle.)
    EXPECT_TRUE(r.err.startsWith("runtool: run 1: 128 of 128 records\nruntool: run 2: 32194 of 32194 records\n"
                                 "runtool: run 3: 128 of 128 records\n"))
        << r.err.toStdString();

    // The summary file written during the download must match the summary of the same two files
    // loaded directly.
    const Result files = run({"--summary", "-", quarter, speeds});
    ASSERT_EQ(files.status, 0) << files.err.toStdString();
    EXPECT_EQ(TempDir::read(summary), files.out);

    TestContext t(Family::KM60);
    ASSERT_TRUE(LoadProcessedDataFromFile(t.ctx(), saved));
    // The saved analysis holds the continuous run as its only run, and three entries in the
    // summary list.
    EXPECT_EQ(t.ctx().store.NumRuns, 1);
    EXPECT_GT(t.ctx().store.run(1).Length, 1000);
    ASSERT_EQ(t.ctx().store.SummaryRunList.size(), 3u);
    EXPECT_EQ(t.ctx().store.SummaryRunList[2].Data.items.size(), 1025u);
}
