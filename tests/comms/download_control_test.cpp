/*
 * Tests for the control that reads a device's run directory and downloads the chosen runs, driven
 * through ControlFixture's fake logger, port, window, prompts and config. The window's mode picks
 * how several runs are handled: kept in the run store, saved to files one by one, or kept and
 * processed, with the ten-run store limit checked first. The logger fakes can be made to leave
 * commands unanswered, stay silent, flip packets or deliver byte by byte, and the window can press
 * Abort at a set poll. Each test checks the notices, the store, the saved files and which runs
 * were asked for.
 */
#include "ControlFixture.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kAborted = QStringLiteral("Download aborted by user");
const QString kMaxRunsNotice = QStringLiteral("You have already loaded the maximum number of runs into memory");
const QString kQuestion = QStringLiteral("ask: Do you want to process data now ?");

} // namespace

TEST(DownloadControl, LoadingListsTheRunsOrSaysWhyNot)
{
    // A fixture built from two run lengths lists two directory lines, shows both captions in
    // order, and leaves the port closed after loading.
    ControlFixture f({100, 300});
    EXPECT_EQ(f.control.directory().lines.size(), 2u);
    EXPECT_EQ(f.window.events, (QStringList{"caption: Loading run information....", "caption: Select runs to download"}));
    EXPECT_FALSE(f.port.isOpen());

    // A device with no runs fails the load with the no-data notice rather than an empty list.
    DownloadFixture empty({});
    FakeWindow w;
    DownloadControl c(empty.link, w);
    EXPECT_FALSE(c.loadDirectory());
    EXPECT_EQ(empty.notices(), QStringList{"The device apparently contains no data"});

    LinkFixture corrupt;
    // A directory whose reply holds the '?' byte is taken as corrupted, and the load fails with
    // the advice to clear memory.
    corrupt.answer({{"V", {bytes({2, 0, 1, 44})}}, {"N", {bytes({0, 0, 0, 0, 0, 0, '?', 0, 0, 0, 0, 0, 0, 0, 0})}}});
    DownloadControl c2(corrupt.link, w);
    EXPECT_FALSE(c2.loadDirectory());
    EXPECT_EQ(corrupt.notices(), QStringList{"The device may contain corrupted data, you are advised to clear it's "
                                             "memory and to check the signals going to the unit and it's power supply"});

    LinkFixture absent;
    // With no port that can be opened, loading fails; no notice is checked here.
    absent.port.openable.clear();
    DownloadControl c3(absent.link, w);
    EXPECT_FALSE(c3.loadDirectory());
}

TEST(DownloadControl, SingleRunStaysInMemoryAndTheUserIsAskedAboutProcessing)
{
    ControlFixture f({100});
    // An empty selection keeps the window open and asks for a run, before anything is sent.
    EXPECT_EQ(f.control.download({}), AfterDownload::StayOpen);
    EXPECT_EQ(f.notices(), QStringList{"Please select a run"});

    // No prompt answer is queued, so the processing question gets No and nothing is processed.
    EXPECT_EQ(f.control.download({1}), AfterDownload::Close);
    EXPECT_EQ(f.ctx().store.NumRuns, 1);
    EXPECT_TRUE(f.shown().contains(kQuestion));
    EXPECT_TRUE(f.processed.empty()) << "answered No";
    const RunRecord &run = f.ctx().store.run(1);
    EXPECT_EQ(run.RunStart, 1);
    // A run of 100 records reserves more than 90 sample rows in the store.
    EXPECT_GT(run.Length, 90) << "its sample rows are reserved";
    EXPECT_EQ(f.stored(1), f.logger.runs[0]);

    // Queuing Yes downloads the same run again; it lands at store position 2, which is the
    // position that gets processed.
    f.tc.prompts().answers.push_back(Answer::Yes);
    EXPECT_EQ(f.control.download({1}), AfterDownload::Close);
    EXPECT_EQ(f.processed, std::vector<int32_t>{2});
    EXPECT_TRUE(f.window.events.contains("hidden")) << "the window goes before processing";
}

TEST(DownloadControl, RunLimitIsCheckedBeforeAnythingIsSent)
{
    ControlFixture full({100});
    // Ten runs already fill the store, so the download is refused and nothing is written to the
    // port.
    full.loadRuns(10);
    EXPECT_EQ(full.control.download({1}), AfterDownload::StayOpen);
    EXPECT_EQ(full.notices(), QStringList{kMaxRunsNotice});
    EXPECT_TRUE(full.port.writes.empty());

    ControlFixture nine({100});
    // Nine loaded plus one chosen makes exactly ten, which is allowed; the new run lands at
    // position 10.
    nine.loadRuns(9);
    EXPECT_EQ(nine.control.download({1}), AfterDownload::Close);
    EXPECT_EQ(nine.ctx().store.NumRuns, 10);
    EXPECT_EQ(nine.stored(10), nine.logger.runs[0]);
}

TEST(DownloadControl, SeveralRunsByModeWithEightInMemory)
{
    struct Case {
        int32_t mode;
        AfterDownload after;
        QStringList notices;
        int32_t numRuns;
        int files;
    };
    // Eight loaded plus three chosen makes 11: modes 2 and 3 refuse with their notices and request
    // nothing, mode 0 stays open silently, and only mode 1 goes ahead because it saves and removes
    // each run, so the store stays at 8.
    const Case cases[] = {
        {0, AfterDownload::StayOpen, {}, 8, 0},
        {2, AfterDownload::StayOpen,
         {"There Is Already 8 Loaded In Memory Out Of A Maximum of 10, So There Is Not Enough Space To Load The "
          "Selected 3 Runs"},
         8, 0},
        {3, AfterDownload::StayOpen, {kMaxRunsNotice}, 8, 0},
        {1, AfterDownload::Close, {}, 8, 3}, // each run is saved and removed before the next
    };
    for (const Case &c : cases) {
        ControlFixture f({100, 200, 300});
        f.loadRuns(8);
        f.window.mode = c.mode;
        EXPECT_EQ(f.control.download({1, 2, 3}), c.after) << c.mode;
        EXPECT_EQ(f.notices(), c.notices) << c.mode;
        EXPECT_EQ(f.ctx().store.NumRuns, c.numRuns) << c.mode;
        EXPECT_EQ(f.savedFiles().size(), c.files) << c.mode;
        EXPECT_EQ(f.logger.requested.size(), size_t(c.files)) << c.mode;
    }
}

TEST(DownloadControl, KeptRunsAreProcessedInModeThree)
{
    ControlFixture f({100, 200});
    f.window.mode = 3;
    // Mode 3 keeps both runs and processes them in position order.
    EXPECT_EQ(f.control.download({1, 2}), AfterDownload::Close);
    EXPECT_EQ(f.processed, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(f.stored(2), f.logger.runs[1]);

    ControlFixture keep({100, 200});
    keep.window.mode = 2;
    // Mode 2 keeps runs in the order given, so device run 2 lands at store position 1 and nothing
    // is processed.
    EXPECT_EQ(keep.control.download({2, 1}), AfterDownload::Close);
    EXPECT_TRUE(keep.processed.empty());
    EXPECT_EQ(keep.stored(1), keep.logger.runs[1]) << "in the order chosen";
}

TEST(DownloadControl, SavedRunsAreTheDevicesRunFilesNamedByDateAndPosition)
{
    ControlFixture f({100, 200});
    // 1 January 2026 (the fake clock's day): position 2's name and its first alternative are taken.
    QFile(f.runFolder + "/1-1-2026_Run#2.run").open(QIODevice::WriteOnly);
    QFile(f.runFolder + "/1-1-2026_Run#2__1.run").open(QIODevice::WriteOnly);
    f.window.mode = 1;
    EXPECT_EQ(f.control.download({1, 2}), AfterDownload::Close);
    EXPECT_EQ(f.savedFiles(),
              (QStringList{"1-1-2026_Run#1.run", "1-1-2026_Run#2.run", "1-1-2026_Run#2__1.run", "1-1-2026_Run#2__2.run"}));
    EXPECT_EQ(TempDir::read(f.runFolder + "/1-1-2026_Run#1.run"), f.runFile(1));
    EXPECT_EQ(TempDir::read(f.runFolder + "/1-1-2026_Run#2__2.run"), f.runFile(2));
    // Once saved, every run is removed from the store.
    EXPECT_EQ(f.ctx().store.NumRuns, 0);
    // A suffix number of 0 adds no "__" part, and the day and month carry no leading zero.
    EXPECT_EQ(downloadFileName(QDate(2004, 7, 5), 3, 0), QStringLiteral("5-7-2004_Run#3.run"));
}

TEST(DownloadControl, MissingRunFolderFallsBackToTheHomeFolderNamedInTheNotice)
{
    ControlFixture f({100, 200});
    TempDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points at a temporary folder, so the fallback folder is known, and is restored right
    // after the download, before the checks.
    qputenv("HOME", home.path().toUtf8());
    f.setConfig("RunPath", f.runFolder + "/gone");
    f.window.mode = 1;
    EXPECT_EQ(f.control.download({1, 2}), AfterDownload::Close);
    qputenv("HOME", oldHome);
    EXPECT_EQ(f.notices().value(0),
              QStringLiteral("The default run path does not exist, files will be saved to ") + home.path());
    // A single notice for two runs shows the fallback folder is kept for the second; the config's
    // RunPath is rewritten to it.
    EXPECT_EQ(f.notices().size(), 1) << "the folder is remembered";
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(GetConfigString(f.ctx(), f.ctx().paths.AnalysisCfgPath, "RunPath"), home.path());
}

TEST(DownloadControl, FailedSaveStopsTheBatchWithTheRunKept)
{
    ControlFixture f({100, 200});
    f.setConfig("RunPath", QStringLiteral("/proc")); // a folder no file can be made in
    f.window.mode = 1;
    // The first save fails, so that run stays in the store and the second run is never requested.
    EXPECT_EQ(f.control.download({1, 2}), AfterDownload::Close);
    EXPECT_EQ(f.notices(), QStringList{"File has been locked by another program or is otherwise inaccessible"});
    EXPECT_EQ(f.ctx().store.NumRuns, 1);
    EXPECT_EQ(f.stored(1), f.logger.runs[0]);
    EXPECT_EQ(f.logger.requested, std::vector<int>{1});
}

TEST(DownloadControl, AbortDuringTheSecondOfThreeRuns)
{
    // 16-block packets: a run of 100 records takes two packets, then one more
    // look at Abort after it; the third look falls in the second run.
    ControlFixture f({100, 1000, 100});
    f.window.mode = 3;
    // Abort is pressed at the fifth poll, so the first run is already processed, the second is
    // removed, and the last reply recorded by the logger is 'A'.
    f.window.abortAtPoll = 5;
    EXPECT_EQ(f.control.download({1, 2, 3}), AfterDownload::Close);
    EXPECT_EQ(f.notices(), QStringList{kAborted});
    EXPECT_EQ(f.processed, std::vector<int32_t>{1});
    EXPECT_EQ(f.ctx().store.NumRuns, 1) << "the second run is removed";
    EXPECT_EQ(f.logger.requested, (std::vector<int>{1, 2})) << "the third is never asked for";
    EXPECT_EQ(f.logger.replies.back(), 'A');
}

TEST(DownloadControl, NothingFollowsADownloadThatAppendedNoRun)
{
    // Mode 0 stands for a single run, which is asked no mode.
    for (int32_t mode : {0, 1, 3}) {
        ControlFixture f({100, 200});
        f.window.mode = mode;
        // The port is closed off after the directory is read, so every run's download fails.
        f.port.openable.clear(); // the port went away after the directory
        // Mode 0 is given one run, since a single run is asked no mode.
        const std::vector<int32_t> chosen = mode == 0 ? std::vector<int32_t>{1} : std::vector<int32_t>{1, 2};
        EXPECT_EQ(f.control.download(chosen), AfterDownload::Close);
        EXPECT_EQ(f.ctx().store.NumRuns, 0) << mode;
        EXPECT_FALSE(f.shown().contains(kQuestion)) << mode;
        EXPECT_TRUE(f.processed.empty()) << mode;
        EXPECT_TRUE(f.savedFiles().isEmpty()) << mode;
        // Exactly one port notice, even for two runs, shows the batch stops at the first failure.
        EXPECT_EQ(f.notices().count("The serial port is not available, or has been locked by another application"), 1)
            << mode << ": the batch stops at the first failure";
    }
}

TEST(DownloadControl, RunThatCannotBeTakenIsNamedAndTheOthersAreTaken)
{
    struct Case {
        const char *name;
        std::vector<int> lengths;
        std::function<void(TestLogger &)> spoil;
        QStringList notices;
        std::vector<int> kept; // positions, in the store's order
    };
    // Each case spoils one run; the failing run is named in a notice, and the runs around it are
    // still taken in mode 2.
    const Case cases[] = {
        {"no answer to the size command", {100, 200, 100}, [](TestLogger &l) { l.unansweredSize = 2; },
         {"Run 2 could not be downloaded: the device did not answer the packet size command"}, {1, 3}},
        {"silence after the run is asked for", {100, 200, 100}, [](TestLogger &l) { l.silentRuns = {2}; },
         {"Run 2 could not be downloaded: the device sent none of its records"}, {1, 3}},
        {"a run of one record", {1, 100}, [](TestLogger &) {}, {}, {1, 2}},
    };
    for (const Case &c : cases) {
        ControlFixture f(c.lengths);
        c.spoil(f.logger);
        f.window.mode = 2;
        std::vector<int32_t> all;
        // Every position from 1 to the number of runs is chosen, in order.
        for (size_t i = 1; i <= c.lengths.size(); ++i)
            all.push_back(int32_t(i));
        EXPECT_EQ(f.control.download(all), AfterDownload::Close) << c.name;
        EXPECT_EQ(f.notices(), c.notices) << c.name;
        ASSERT_EQ(f.ctx().store.NumRuns, int32_t(c.kept.size())) << c.name;
        for (size_t i = 0; i < c.kept.size(); ++i) {
            // kept holds device positions, so after a skipped run the store shifts: with kept {1,
            // 3}, store position 2 must match device run 3.
            const QByteArray &records = f.logger.runs[size_t(c.kept[i] - 1)];
            EXPECT_EQ(f.stored(int32_t(i) + 1).left(records.size()), records) << c.name; // a lone header has a zero row
        }
        // Even a one-record run reserves at least one sample row.
        EXPECT_GE(f.ctx().store.run(1).Length, 1) << c.name << ": its sample rows are reserved";
    }
}

TEST(DownloadControl, AbortPressedDuringTheLastPacket)
{
    // Two packets of 64 records, arriving byte by byte; Abort is pressed
    // while the second is on its way.
    ControlFixture f({100});
    // Each byte takes 1 ms, so a packet is still arriving while Abort is pressed.
    f.logger.byteTime = 0.001;
    double pressedAt = -1;
    f.pressAbortInWait(1, 0.2, f.window.pressed, pressedAt);
    EXPECT_EQ(f.control.download({1}), AfterDownload::Close);
    EXPECT_EQ(f.notices(), QStringList{kAborted});
    EXPECT_EQ(f.ctx().store.NumRuns, 0) << "the run is removed";
    // The logger records an 'O' reply for the first packet and then 'A'; the aborted run is
    // removed and no processing question follows.
    EXPECT_EQ(f.logger.replies, (std::vector<int>{'O', 'A'}));
    EXPECT_FALSE(f.shown().contains(kQuestion));
}

TEST(DownloadControl, AbortPressedWhileTheDirectoryIsReadClosesTheWindowQuietly)
{
    // A device that never sends its directory.
    LinkFixture f;
    f.answer({{"V", {bytes({2, 0, 1, 44})}}});
    FakeWindow w;
    DownloadControl control(f.link, w);
    // Abort is pressed once "N" has been written, while the control is waiting for the directory.
    f.tc.services().events.onYield = [&] {
        if (f.port.written().endsWith("N") && !w.pressed)
            w.pressed = true;
    };
    const double before = f.clock().time;
    // An aborted directory read fails without the corrupted-data notice and still closes the port.
    EXPECT_FALSE(control.loadDirectory());
    EXPECT_TRUE(f.notices().isEmpty()) << "no word of corrupted data";
    EXPECT_FALSE(f.port.isOpen());
    EXPECT_LT(f.clock().time - before, 0.5 + 0.6 + 0.5) << "the pause before N and the disconnection only";
}

TEST(DownloadControl, HundredAlternativeNamesThenTheDiskNotice)
{
    // 99 taken alternatives leave "__100" free for run 1; with 100 taken the name search gives up
    // with the disk notice.
    for (int taken : {99, 100}) {
        ControlFixture f({100, 200});
        QFile(f.runFolder + "/1-1-2026_Run#1.run").open(QIODevice::WriteOnly);
        for (int k = 1; k <= taken; ++k)
            QFile(f.runFolder + QStringLiteral("/1-1-2026_Run#1__%1.run").arg(k)).open(QIODevice::WriteOnly);
        f.window.mode = 1;
        EXPECT_EQ(f.control.download({1, 2}), AfterDownload::Close);
        if (taken == 99) {
            EXPECT_TRUE(f.notices().isEmpty());
            EXPECT_EQ(TempDir::read(f.runFolder + "/1-1-2026_Run#1__100.run"), f.runFile(1));
            EXPECT_EQ(f.ctx().store.NumRuns, 0);
        } else {
            EXPECT_EQ(f.notices(), QStringList{"There is a problem writing the runs to disk, please check the "
                                               "default run path is valid"});
            // The run that could not be saved stays in memory, and run 2 is never requested.
            EXPECT_EQ(f.ctx().store.NumRuns, 1) << "the run stays in memory";
            EXPECT_EQ(f.logger.requested, std::vector<int>{1}) << "and the batch ends";
        }
    }
}

TEST(DownloadControl, PartialRunSavedToItsFileIsSaidToBeSaved)
{
    ControlFixture f({2000, 100});
    // Seven is written to the config's PacketCount, and packets 2 to 4 are flipped, so run 1
    // arrives in part.
    SetConfig(f.ctx(), f.ctx().paths.AnalysisCfgPath, QStringLiteral("PacketCount"), 7);
    f.logger.fault = [](int packet) { return packet == 2 || packet == 3 || packet == 4 ? TestLogger::Fault::Flip
                                                                                       : TestLogger::Fault::None; };
    f.window.mode = 1;
    EXPECT_EQ(f.control.download({1, 2}), AfterDownload::Close);
    // Two notices are expected; the second names the partial run and says it was saved to its
    // file, which is listed with run 2's file.
    ASSERT_EQ(f.notices().size(), 2);
    EXPECT_EQ(f.notices()[1], QStringLiteral("Run 1 could not be downloaded whole: 56 of its 2000 records arrived "
                                             "and have been saved"));
    EXPECT_EQ(f.savedFiles(), (QStringList{"1-1-2026_Run#1.run", "1-1-2026_Run#2.run"}));
}

TEST(DownloadControl, PartialRunIsKeptAndTheUserToldHowMuchArrived)
{
    ControlFixture f({2000});
    SetConfig(f.ctx(), f.ctx().paths.AnalysisCfgPath, QStringLiteral("PacketCount"), 7);
    // Every packet from the second on is flipped; Yes is queued so the partial run is processed.
    f.logger.fault = [](int packet) { return packet >= 2 ? TestLogger::Fault::Flip : TestLogger::Fault::None; };
    f.tc.prompts().answers.push_back(Answer::Yes);
    EXPECT_EQ(f.control.download({1}), AfterDownload::Close);
    ASSERT_EQ(f.notices().size(), 2);
    EXPECT_EQ(f.notices()[1], QStringLiteral("Run 1 could not be downloaded whole: 56 of its 2000 records arrived "
                                             "and have been kept"));
    EXPECT_EQ(f.processed, std::vector<int32_t>{1});
    // The run's Notes say how many records arrived and still say so after processing.
    EXPECT_EQ(f.ctx().store.run(1).Notes,
              QStringLiteral("Only 56 of 2000 records were downloaded. Data was downloaded from device number 300. "))
        << "the note outlives processing";
}
