/*
 * Tests the loader entry points: raw record and stream runs append to the store with their raw
 * ranges and reserved rows, the check pass refuses damaged or mixed choices before anything
 * changes, and the run limit counts loaded plus chosen runs. Further tests check that
 * compatibility follows the build's family, that summary and analysis files take their own paths,
 * and that failed reads roll back. Each test builds a context for one family, queues dialog
 * results and answers through prompts(), calls the loader, then compares the store, the prompts
 * shown, the menu toggles and the progress events. A snapshot taken before a call proves that a
 * refusal left the store as it was.
 */
#include "runfiles/LoadDataOps.h"

#include "RunFileFixtures.h"
#include "runfiles/AnalysisFile.h"
#include "core/Notices.h"
#include "core/Refresh.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fixture;

namespace {

// Which question is asked depends on how many files were chosen: one file gets this text (see the
// KM60 test), two or more get the plural one below.
const QString kProcessOne = QStringLiteral("ask: Do you want to process the raw file automatically once it is loaded?");
const QString kProcessMany = QStringLiteral("ask: Do you want to process raw files as they are loaded?");

// The bytes of record i of the store.
QByteArray storedRecords(const RunStore &s, int64_t first, int64_t count)
{
    // Records are 8 bytes each, so record 1200 starts at byte 9600, and 500 records span the 4000
    // bytes compared in the first test.
    return QByteArray(reinterpret_cast<const char *>(s.RawData.data()) + 8 * first, static_cast<qsizetype>(8 * count));
}

// A window that counts its refreshes.
class CountingWindow : public ManagedWindow {
public:
    // Registered by the summary test's menu hook; each summary load should bump this once.
    int refreshes = 0;
    void refresh() override { ++refreshes; }
    void closeWindow() override {}
};

} // namespace

TEST(LoadRawRuns, RecordRunsAppendWithHeaderRowAndReservedRows)
{
    LoadContext t(Family::TK40);
    // The run name expected below drops the ".lap1.run" ending and keeps only "Brands Hatch".
    const QString a = t.file("Brands Hatch.lap1.run", recordFile(runfile::TK40Raw, 1200, 1));
    const QString b = t.file("second.run", recordFile(runfile::TK40Raw, 500, 2));
    // One dialog result holding both paths, and a single No to the plural process question.
    t.prompts().openResults = {{a, b}};
    t.prompts().answers = {Answer::No};

    LoadDataFromFile(t.ctx(), QString());

    const RunStore &s = t.ctx().store;
    ASSERT_EQ(s.NumRuns, 2);
    EXPECT_EQ(t.prompts().shown, (QStringList{"open: Load A Run From Disk", kProcessMany}));
    EXPECT_EQ(s.run(1).Name, "Brands Hatch");
    // Record runs sit back to back with no gap: 1200 records fill 0..1199, so the second starts at
    // 1200 and its 500 records end at 1200 + 500 - 1 = 1699.
    EXPECT_EQ(s.run(1).RawStart, 0);
    EXPECT_EQ(s.run(1).RawEnd, 1199);
    EXPECT_EQ(s.run(2).RawStart, 1200);
    EXPECT_EQ(s.run(2).RawEnd, 1699);
    EXPECT_EQ(s.run(2).RawHeader, headerRow(2));
    const std::vector<uint8_t> second = records(500, 2);
    EXPECT_EQ(storedRecords(s, 1200, 500), QByteArray(reinterpret_cast<const char *>(second.data()), 4000));
    // Answered No: rows reserved, nothing processed.
    EXPECT_EQ(s.run(1).RunStart, 1);
    EXPECT_EQ(s.run(2).RunEnd, s.RunData.lastRow());
    EXPECT_GT(s.run(2).Length, 0);
    EXPECT_TRUE(t.processed.empty());
    // Every marker has an empty crossing list per run.
    EXPECT_EQ(s.TrackMarkers[5].Crossings.items.size(), 3u);
    // The menus are disabled and re-enabled once per file, so two files give two pairs.
    EXPECT_EQ(t.menus, (QStringList{"disable", "enable", "disable", "enable"}));
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);
}

// Unlike record runs, each stream run is followed by a zero byte that belongs to its raw range.
TEST(LoadRawRuns, StreamRunGetsATrailingZeroAndTheNextRunStartsAfterIt)
{
    LoadContext t(Family::TK7);
    const QString a = t.file("a.run", streamFile(runfile::TK7Raw, 1000, 1));
    const QString b = t.file("b.run", streamFile(runfile::TK7Raw, 300, 2));
    t.prompts().openResults = {{a, b}};
    t.prompts().answers = {Answer::Yes};

    LoadDataFromFile(t.ctx(), QString());

    const RunStore &s = t.ctx().store;
    ASSERT_EQ(s.NumRuns, 2);
    EXPECT_EQ(s.run(1).RawStart, 0);
    // 1000 stream bytes fill 0..999; the added zero at 1000 makes RawEnd 1000 and pushes run 2 to
    // 1001; its 300 bytes end at 1300, with the zero at 1301.
    EXPECT_EQ(s.run(1).RawEnd, 1000);
    EXPECT_EQ(s.RawData.byte(1000), 0);
    EXPECT_EQ(s.run(2).RawStart, 1001);
    EXPECT_EQ(s.run(2).RawEnd, 1301);
    EXPECT_EQ(s.RawData.upper(), 1301);
    const QByteArray second = stream(300, 2);
    EXPECT_EQ(0, std::memcmp(s.RawData.data() + 1001, second.constData(), 300));
    EXPECT_EQ(s.RawData.byte(1301), 0);
    EXPECT_EQ(t.processed, (std::vector<int32_t>{1, 2}));
    // The whole sequence of wait messages repeats once per file, so each file goes through every
    // step on its own.
    EXPECT_EQ(t.services().progress.events.filter("wait: ").join('|'),
              "wait: Loading Raw Data File|wait: Allocating Raw Memory|wait: Allocate Memory For File|"
              "wait: Load File|wait: Copy Data To Memory|wait: Scanning Raw Data...|wait: Allocating Memory|"
              "wait: Loading Raw Data File|wait: Allocating Raw Memory|wait: Allocate Memory For File|"
              "wait: Load File|wait: Copy Data To Memory|wait: Scanning Raw Data...|wait: Allocating Memory");
}

TEST(LoadRawRuns, OneFileAsksTheSingularQuestionAndYesProcessesIt)
{
    LoadContext t(Family::KM60);
    t.prompts().openResults = {{t.file("one.run", recordFile(runfile::KM60Raw, 40))}};
    t.prompts().answers = {Answer::Yes};
    LoadDataFromFile(t.ctx(), QString());
    EXPECT_EQ(t.prompts().shown.last(), kProcessOne);
    EXPECT_EQ(t.processed, (std::vector<int32_t>{1}));
}

// A path given to the hook skips the open dialog, though the process question is still asked, and
// the time-slip refresh is not run.
TEST(LoadRawRuns, CommandLineFileLoadsWithoutDialogAndWithoutRefresh)
{
    LoadContext t(Family::TK40);
    int refreshes = 0;
    t.ctx().hooks.RecalcTimeSlip = [&](AppContext &) { ++refreshes; };
    installRunFileHooks(t.ctx());
    t.ctx().hooks.LoadDataFromFile(t.ctx(), t.file("cmd.run", recordFile(runfile::TK40Raw, 20)));
    EXPECT_EQ(t.ctx().store.NumRuns, 1);
    EXPECT_EQ(t.prompts().shown, QStringList{kProcessOne});
    EXPECT_EQ(refreshes, 0);

    // File > Load Run Data runs the refresh hook after the load.
    t.prompts().openResults = {{t.file("menu.run", recordFile(runfile::TK40Raw, 20))}};
    // The menu command goes through the dialog (queued below) and then runs the refresh hook once.
    loadRunDataCommand(t.ctx());
    EXPECT_EQ(t.ctx().store.NumRuns, 2);
    EXPECT_EQ(refreshes, 1);
}

TEST(LoadRawRuns, RefusedCommandLineFileOpensTheDialog)
{
    LoadContext t(Family::TK40);
    // The notice names the file by its stem, and the dialog then opens; with no queued result
    // nothing loads.
    LoadDataFromFile(t.ctx(), t.file("junk.run", "not a run"));
    EXPECT_EQ(t.prompts().shown,
              (QStringList{"notice: junk is not a recognised run file", "open: Load A Run From Disk"}));
    EXPECT_EQ(t.ctx().store.NumRuns, 0);
}

TEST(LoadRawRuns, RunLimitCountsTheRunsLoadedAndChosen)
{
    const struct {
        int loaded;
        int chosen;
        bool accepted;
    } cases[] = {{9, 1, true}, {10, 1, false}, {8, 2, true}, {8, 3, false}, {0, 11, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " loaded, " << c.chosen << " chosen");
        LoadContext t(Family::TK40);
        QStringList first, second;
        for (int i = 0; i < c.loaded; ++i)
            first << t.file(QStringLiteral("l%1.run").arg(i), recordFile(runfile::TK40Raw, 10, i));
        for (int i = 0; i < c.chosen; ++i)
            second << t.file(QStringLiteral("c%1.run").arg(i), recordFile(runfile::TK40Raw, 10, i));
        if (!first.isEmpty()) {
            t.prompts().openResults = {first};
            LoadDataFromFile(t.ctx(), QString());
            ASSERT_EQ(t.ctx().store.NumRuns, c.loaded);
        }
        t.prompts().shown.clear();
        const StoreSnapshot before = t.snapshot();
        t.prompts().openResults = {second};
        // On refusal the text is shown, the dialog opens a second time, and the snapshot proves no
        // file of the choice was loaded.
        LoadDataFromFile(t.ctx(), QString());
        if (c.accepted) {
            EXPECT_EQ(t.ctx().store.NumRuns, c.loaded + c.chosen);
        } else {
            EXPECT_EQ(t.prompts().texts(), QStringList{"You cannot load all these runs, it would exceed the "
                                                       "maximum number of runs allowed"});
            EXPECT_EQ(t.prompts().shown.filter("open: ").size(), 2); // the dialog reopened
            EXPECT_TRUE(t.snapshot() == before);
        }
    }
}

// Every refusal of the check pass shows its notice, asks nothing, reopens the
// dialog and leaves the store as it was (here holding one run already).
TEST(LoadCheckPass, RefusesBeforeAnythingChanges)
{
    // One byte fewer than 30 whole records, so the last record is incomplete.
    QByteArray oneShort = recordFile(runfile::TK40Raw, 30);
    oneShort.chop(1);
    QByteArray truncatedStream = recordFile(runfile::TK40Raw, 30);
    // Cut well inside the record data, leaving the declared count unfulfilled.
    truncatedStream.truncate(100);
    const QString oldVersion = QStringLiteral(
        " cannot be loaded, possibly because it is from an old version of the software. To load a run from a "
        "different version of the software, ensure it is saved as a raw data file without any analysis.");
    const struct {
        const char *name;
        QList<QByteArray> files;
        QString notice;
    } cases[] = {
        {"bad magic", {hex("991D0000 01000000 01000000") + QByteArray(16, 0)}, "f0 is not a recognised run file"},
        {"shorter than the magic", {hex("981D")}, "f0 is not a recognised run file"},
        {"empty file", {QByteArray()}, "f0 is not a recognised run file"},
        {"unknown code", {hex("981D0000 0B000000 00000000")}, "f0" + oldVersion},
        {"second file unknown",
         {recordFile(runfile::TK40Raw, 5), hex("981D0000 03000000")},
         "f1" + oldVersion},
        {"mixed types",
         {recordFile(runfile::TK40Raw, 5), streamFile(runfile::TK7Raw, 50)},
         "Not all the runs are of the same type"},
        {"raw then analysis",
         {recordFile(runfile::TK40Raw, 5), hex("981D0000 0A000000")},
         "Not all the runs are of the same type"},
        {"count zero", {hex("981D0000 01000000 00000000") + QByteArray(8, 1)}, "f0 is not a recognised run file"},
        {"count negative", {hex("981D0000 01000000 FEFFFFFF") + QByteArray(64, 1)}, "f0 is not a recognised run file"},
        {"huge count", {hex("981D0000 01000000 FFFFFF7F") + QByteArray(64, 1)}, "f0 is not a recognised run file"},
        {"no count", {hex("981D0000 CA000000")}, "f0 is not a recognised run file"},
        {"one byte short", {oneShort}, "f0 is not a recognised run file"},
        {"truncated", {truncatedStream}, "f0 is not a recognised run file"},
        {"summary bound past the end", {hex("981D0000 65000000 FFFFFF7F 0102")}, "f0 is not a recognised run file"},
        {"summary bound negative", {hex("981D0000 65000000 FFFFFFFF")}, "f0 is not a recognised run file"},
    };
    // Every case starts with one run loaded, so an unchanged snapshot shows the refusal touched
    // nothing; clearing the menus shows no disable/enable pair ran.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoadContext t(Family::TK40);
        t.prompts().openResults = {{t.file("loaded.run", recordFile(runfile::TK40Raw, 30, 9))}};
        LoadDataFromFile(t.ctx(), QString());
        ASSERT_EQ(t.ctx().store.NumRuns, 1);
        t.prompts().shown.clear();
        t.menus.clear();
        const StoreSnapshot before = t.snapshot();

        QStringList paths;
        for (const QByteArray &bytes : c.files)
            paths << t.file(QStringLiteral("f%1.run").arg(paths.size()), bytes);
        t.prompts().openResults = {paths};
        LoadDataFromFile(t.ctx(), QString());

        // The notice sits between two dialogs and no question is asked, so the check pass runs
        // before the process or overwrite questions.
        EXPECT_EQ(t.prompts().shown, (QStringList{"open: Load A Run From Disk", "notice: " + c.notice,
                                                  "open: Load A Run From Disk"}));
        EXPECT_TRUE(t.snapshot() == before);
        EXPECT_TRUE(t.menus.isEmpty());
    }
}

TEST(LoadCheckPass, MissingFileIsNotARunFile)
{
    LoadContext t(Family::TK40);
    // A path that does not exist gets the same notice as an unrecognised file, named by its stem.
    t.prompts().openResults = {{t.root() + "/nowhere/gone.run"}};
    LoadDataFromFile(t.ctx(), QString());
    EXPECT_EQ(t.prompts().texts(), QStringList{"gone is not a recognised run file"});
}

// Four builds against every code: which files load and the notices shown.
TEST(CheckFileHarwardwareCompatibility, FollowsTheBuildsDeviceFamily)
{
    const auto incompatible = [](const char *build, const char *file) {
        return QStringLiteral("This version of the Analysis software and the Run file are incompatible. This "
                              "version of Analysis if for the %1, but the run is from a %2. Loading will be "
                              "terminated.")
            .arg(QLatin1String(build), QLatin1String(file));
    };
    const QString backward = QStringLiteral(
        "This file is from an old version of the software and is supported for backward compatibility with the "
        "beta test version of the KM60 software, to ensure future compatibility please save the run from this "
        "version of the software");
    // Paired by index with codeFamily below: each code's family decides whether a build accepts
    // it.
    const int32_t codes[] = {1, 10, 200, 7, 201, 8, 202, 9, 101};
    const char *codeFamily[] = {"TK40", "TK40", "TK7", "TK7", "KW60", "KW60", "KM60", "KM60", "KM60"};
    const struct {
        Family build;
        const char *name;
    } builds[] = {{Family::TK40, "TK40"}, {Family::TK7, "TK7"}, {Family::KW60, "KW60"}, {Family::KM60, "KM60"}};
    for (const auto &b : builds) {
        for (size_t i = 0; i < std::size(codes); ++i) {
            SCOPED_TRACE(testing::Message() << b.name << " build, code " << codes[i]);
            TestContext t(b.build);
            const bool same = QLatin1String(codeFamily[i]) == QLatin1String(b.name);
            // The one cross-family acceptance: a KM60 build takes codes 1 and 10, whose family in
            // the table is TK40, with the backward-compatibility notice instead of a refusal.
            const bool oldTk40 = b.build == Family::KM60 && (codes[i] == 1 || codes[i] == 10);
            EXPECT_EQ(CheckFileHarwardwareCompatibility(t.ctx(), codes[i]), same || oldTk40);
            // Same family: silent acceptance; the KM60 case: the backward notice; any other
            // pairing: the incompatibility text naming the build and the file's family.
            const QStringList expected = same      ? QStringList{}
                                         : oldTk40 ? QStringList{backward}
                                                   : QStringList{incompatible(b.name, codeFamily[i])};
            EXPECT_EQ(t.prompts().texts(), expected);
        }
    }
    // A code outside the table is rejected by a TK40 build.
    TestContext t(Family::TK40);
    EXPECT_FALSE(CheckFileHarwardwareCompatibility(t.ctx(), 11));
}

TEST(CheckFileHarwardwareCompatibility, KM60BuildLoadsATK40RawFileAsARecordRun)
{
    LoadContext t(Family::KM60);
    // The KM60 build reads the TK40 raw file as a record run; the header row seeded with 3 shows
    // the file's own data arrived.
    LoadDataFromFile(t.ctx(), t.file("old.run", recordFile(runfile::TK40Raw, 64, 3)));
    ASSERT_EQ(t.ctx().store.NumRuns, 1);
    EXPECT_EQ(t.ctx().store.run(1).RawHeader, headerRow(3));
    EXPECT_TRUE(t.prompts().texts().first().startsWith("This file is from an old version"));
}

TEST(CheckFileHarwardwareCompatibility, IncompatibleFilesAreSkippedAndNothingChanges)
{
    LoadContext t(Family::TK40);
    const StoreSnapshot before = t.snapshot();
    t.prompts().openResults = {{t.file("a.run", recordFile(runfile::KM60Raw, 8)),
                                t.file("b.run", recordFile(runfile::KM60Raw, 8))}};
    LoadDataFromFile(t.ctx(), QString());
    // One incompatibility notice per file: each file is checked and skipped on its own.
    EXPECT_EQ(t.prompts().texts().size(), 2);
    EXPECT_TRUE(t.prompts().texts().first().contains("if for the TK40, but the run is from a KM60"));
    // Skipping incompatible files does not count as refusing the choice, so the dialog is not
    // reopened, yet the store stays unchanged.
    EXPECT_EQ(t.prompts().shown.filter("open: ").size(), 1); // not a refusal of the choice
    EXPECT_TRUE(t.snapshot() == before);
}

TEST(LoadSummaryRuns, OverwriteQuestionWhileRunsAreLoaded)
{
    LoadContext t(Family::KM60);
    CountingWindow summary;
    int opened = 0;
    // Stands in for the summary menu: counts how often the summary window is opened and registers
    // the counting window under the name the loader refreshes.
    t.ctx().hooks.mnuKm60Runs_Click = [&](AppContext &c) {
        ++opened;
        c.windows.registerWindow("frmKm60SummaryData", &summary);
    };
    const QString sum = t.file("meter.run", hex("981D0000 65000000 02000000 0A0B0C"));
    const QString question = "ask: Loading meter will overwrite all the existing data and analysis do you wish to "
                             "continue?";

    // No runs loaded: no question.
    LoadDataFromFile(t.ctx(), sum);
    // The list gains one entry after its first slot, which holds the file's payload with an empty
    // name.
    ASSERT_EQ(t.ctx().store.SummaryRunList.size(), 2u);
    EXPECT_EQ(t.ctx().store.SummaryRunList[1], (SummaryRun{QString(), {0, {0x0A, 0x0B, 0x0C}, true}}));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(summary.refreshes, 1);
    EXPECT_TRUE(t.prompts().shown.isEmpty());

    LoadDataFromFile(t.ctx(), t.file("run.run", recordFile(runfile::KM60Raw, 16)));
    ASSERT_EQ(t.ctx().store.NumRuns, 1);

    // No: the dialog reopens and nothing changes.
    t.prompts().shown.clear();
    const StoreSnapshot before = t.snapshot();
    t.prompts().answers = {Answer::No};
    t.prompts().openResults = {{sum}};
    LoadDataFromFile(t.ctx(), QString());
    // Answering No reopens the dialog after the question, and the snapshot shows nothing was
    // appended.
    EXPECT_EQ(t.prompts().shown, (QStringList{"open: Load A Run From Disk", question, "open: Load A Run From Disk"}));
    EXPECT_TRUE(t.snapshot() == before);

    // Yes: the summary run is appended, the runs stay.
    t.prompts().answers = {Answer::Yes};
    // With Yes the summary run is added alongside the loaded run, and the registered window is
    // refreshed a second time.
    LoadDataFromFile(t.ctx(), sum);
    EXPECT_EQ(t.ctx().store.SummaryRunList.size(), 3u);
    EXPECT_EQ(t.ctx().store.NumRuns, 1);
    EXPECT_EQ(summary.refreshes, 2);
}

TEST(LoadAnalysisFiles, GoThroughTheirHookOrAreRefusedWithANotice)
{
    LoadContext t(Family::TK7);
    const QString analysis = t.file("whole.run", {});
    // Saved from an empty TK7 store, this gives a whole analysis file to load back.
    ASSERT_TRUE(SaveAllDataToFile(t.ctx(), analysis));
    t.menus.clear();

    // A damaged analysis file is refused by the check pass, before the
    // question whether to overwrite what is loaded.
    QByteArray cut = TempDir::read(analysis);
    // One byte short is enough for the check pass to refuse the analysis file as unrecognised.
    cut.chop(1);
    t.prompts().openResults = {{t.file("cut.run", cut)}};
    LoadDataFromFile(t.ctx(), QString());
    EXPECT_EQ(t.prompts().shown, (QStringList{"open: Load A Run From Disk", "notice: cut is not a recognised run file",
                                              "open: Load A Run From Disk"}));
    t.prompts().shown.clear();

    LoadDataFromFile(t.ctx(), analysis);
    // With no analysis hook installed, an intact analysis file gets this notice instead of being
    // loaded.
    EXPECT_EQ(t.prompts().texts(),
              QStringList{"whole is an analysis file, which this version of Analysis cannot load yet"});

    QStringList loaded;
    // Once a hook is present, the loader hands it the path it was given.
    t.ctx().hooks.LoadAnalysisFile = [&](AppContext &, const QString &path) {
        loaded << path;
        return true;
    };
    LoadDataFromFile(t.ctx(), analysis);
    EXPECT_EQ(loaded, QStringList{analysis});
}

// Readers stop at the end of their data; a stream file may hold none.
TEST(LoadRawRuns, BytesAfterTheDataAreIgnoredAndAnEmptyStreamHasNoRows)
{
    LoadContext t(Family::TK40);
    // Trailing bytes after the declared records are ignored: only the 30 records are stored and
    // the run has 30 rows.
    LoadDataFromFile(t.ctx(), t.file("longer.run", recordFile(runfile::TK40Raw, 30, 4) + "left over"));
    ASSERT_EQ(t.ctx().store.NumRuns, 1);
    EXPECT_EQ(storedRecords(t.ctx().store, 0, 30), QByteArray(reinterpret_cast<const char *>(records(30, 4).data()), 240));
    EXPECT_EQ(t.ctx().store.run(1).Length, 30);

    LoadContext s(Family::TK7);
    LoadDataFromFile(s.ctx(), s.file("first.run", streamFile(runfile::TK7Raw, 40)));
    // A stream file with no samples still becomes a run: it holds only the loader's zero byte and
    // has no rows.
    LoadDataFromFile(s.ctx(), s.file("empty.run", hex("981D0000 C8000000")));
    LoadDataFromFile(s.ctx(), s.file("third.run", streamFile(runfile::TK7Raw, 40)));
    ASSERT_EQ(s.ctx().store.NumRuns, 3);
    const RunRecord &empty = s.ctx().store.run(2);
    EXPECT_EQ(empty.RawEnd, empty.RawStart) << "only the 0 byte the loader adds";
    EXPECT_EQ(empty.Length, 0);
    // The empty run reserves no rows, so the third run's rows follow the first run's directly.
    EXPECT_EQ(s.ctx().store.run(3).RunStart, s.ctx().store.run(1).RunEnd + 1);
    EXPECT_EQ(storeFault(s.ctx()), QString());
    EXPECT_EQ(s.prompts().texts(), QStringList{});
}

// A raw reader called directly refuses damage itself, and the store is put
// back when the raw data or the rows cannot be had.
TEST(LoadRawRuns, ReadersRefuseDamageAndRollBack)
{
    LoadContext t(Family::TK40);
    LoadDataFromFile(t.ctx(), t.file("first.run", recordFile(runfile::TK40Raw, 100, 1)));
    ASSERT_EQ(t.ctx().store.NumRuns, 1);
    t.prompts().shown.clear();
    t.menus.clear();
    const StoreSnapshot before = t.snapshot();

    // Four inputs the TK40 reader refuses when called directly: a header with a huge count, a
    // record file cut short, a stream-layout file and a KM60 file cut to 8 bytes.
    for (const QByteArray &bytes : {hex("981D0000 01000000 FFFFFF7F 00"), recordFile(runfile::TK40Raw, 30).left(60),
                                    streamFile(runfile::TK7Raw, 30), recordFile(runfile::KM60Raw, 3).left(8)}) {
        EXPECT_FALSE(LoadRawDataFromFileTK40(t.ctx(), t.file("bad.run", bytes)));
        EXPECT_TRUE(t.snapshot() == before);
    }
    EXPECT_EQ(t.prompts().texts(), QStringList(4, "bad is not a recognised run file"));
    // Each call disables and re-enables the menus even though it fails, giving four pairs.
    EXPECT_EQ(t.menus.join(' '), "disable enable disable enable disable enable disable enable");

    // The raw data fits but the rows do not: everything goes back, row 0
    // of the raw data included.
    t.prompts().shown.clear();
    // Lowers the test system's reported memory so the raw data still fits but the rows for 2000
    // records cannot be had.
    t.services().system.mem.availableVirtual = 30'000;
    LoadDataFromFile(t.ctx(), t.file("big.run", recordFile(runfile::TK40Raw, 2000, 4)));
    EXPECT_TRUE(t.snapshot() == before);
    EXPECT_TRUE(t.prompts().texts().contains(
        "There is not enough memory available to hold the run data, the operation has been abandoned"));
}

TEST(LoadRawRuns, FirstRunRollBackRestoresTheClearedRawRows)
{
    LoadContext t(Family::TK7);
    const StoreSnapshot before = t.snapshot();
    // The pre-scan places the last sample absurdly far: the rows cannot be had.
    t.ctx().hooks.streamLastSampleIndex = [](AppContext &, int32_t) -> int64_t { return 2'000'000'000; };
    LoadDataFromFile(t.ctx(), t.file("s.run", streamFile(runfile::TK7Raw, 1)));
    EXPECT_TRUE(t.snapshot() == before);
    // Upper 1 matches the empty store in the snapshot, so clearing the raw rows at the start of a
    // first load is undone along with the rest.
    EXPECT_EQ(t.ctx().store.RawData.upper(), 1);
}
