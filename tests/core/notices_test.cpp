/*
 * Drives the notice, progress and prompt routines through a TestContext whose clock, memory
 * figures, progress window and prompt queue are set or read by the test. Each test seeds the
 * services, calls one routine and compares what was recorded: prompt texts, progress text, window
 * events, yield and idle counts, or the debug log. Several tests depend on call order, such as
 * ShowNonModal before DispProg, or ShowPleaseWait before NormOkOnly.
 */
#include "core/Notices.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

// Expected notice texts, compared exactly against what the prompts record, so any change to the
// wording in the checked routine must be copied here.
const QString kInMoreThan = "The memory required for the operation in more than that available, you may not be able to continue";
const QString kNearlyVirtual = "The memory required for the operation will use nearly all the virtual memory on the PC, the program may run excessively slowly";
const QString kMoreThanInstalled = "The memory required for the operation requires more memory than the PC has installed, the program may run excessively slowly";
const QString kNearlyPhysical = "The memory requires nearly all the remaining physical memory on the PC, the program may start to run slowly";
const QString kAdvice = "To increase program performance, reduce the number of variables selected, trim the run length, reduce the number of runs loaded, close other Windows programs or upgrade the PCs memory";

} // namespace

TEST(CheckMemoryAvailable, NoticesByNeedAgainstFreeMemory)
{
    struct Case {
        int64_t physical, virt, need;
        QStringList notices;
    };
    // With 1000000 physical and 2000000 virtual: 990000 is within 50000 of physical and gives the
    // nearly-physical notice; 1000001 passes physical; 1960000 is within 50000 of virtual and also
    // above physical; 2000001 passes virtual. The advice line follows the notice in each of those
    // four cases.
    const Case cases[] = {
        {1000000, 2000000, 500000, {}},
        {1000000, 2000000, 990000, {kNearlyPhysical, kAdvice}},
        {1000000, 2000000, 1000001, {kMoreThanInstalled, kAdvice}},
        {1000000, 2000000, 1960000, {kNearlyVirtual, kAdvice}},
        {1000000, 2000000, 2000001, {kInMoreThan, kAdvice}},
        // Above the virtual figure but well below the physical one: no advice.
        {1000000, 500000, 600000, {kInMoreThan}},
        // Within 50000 of the virtual figure, below both: nothing.
        {1000000, 900000, 880000, {}},
    };
    for (const Case &c : cases) {
        // A fresh context for each case, so prompts from one case are not counted in the next.
        TestContext t;
        t.services().system.mem.availablePhysical = c.physical;
        t.services().system.mem.availableVirtual = c.virt;
        CheckMemoryAvailable(t.ctx(), c.need);
        // The need is streamed into the failure message to tell the cases apart.
        EXPECT_EQ(t.prompts().texts(), c.notices) << c.need;
    }
}

TEST(DispProg, TimedLinesNewestFirst)
{
    TestContext t;
    FakeClock &clock = t.services().clock;
    clock.time = 100;
    ShowNonModal(t.ctx());
    // An empty text restarts the stopwatch and adds no line. Later figures are seconds since that
    // restart, so Filtering shows 2.34 + 10.06 = 12.4 rather than its own 10.06.
    DispProg(t.ctx(), "");
    clock.time += 2.34;
    DispProg(t.ctx(), "Decoding");
    clock.time += 10.06;
    DispProg(t.ctx(), "Filtering");
    EXPECT_EQ(t.services().progress.progressText, " 12.4s  :  Filtering\r\n  2.3s  :  Decoding\r\n");

    // A restart of the stopwatch keeps the lines; a long time is kept whole.
    DispProg(t.ctx(), "");
    clock.time += 123456.71;
    DispProg(t.ctx(), "Done");
    // 123456.7 is wider than five characters and is printed in full; startsWith is used because
    // the older lines stay below it.
    EXPECT_TRUE(t.services().progress.progressText.startsWith("123456.7s  :  Done\r\n 12.4s  :  Filtering"));

    // Hiding and showing again empties the text, so only the Next line is counted.
    HideNonModal(t.ctx());
    ShowNonModal(t.ctx());
    clock.time += 1;
    DispProg(t.ctx(), "Next");
    EXPECT_EQ(t.services().progress.progressText.count("\r\n"), 1);
    // DispProg is called six times in this test, which gives the lower bound of 6.
    EXPECT_GE(t.services().events.yields, 6); // every call yields once
}

TEST(ShowNonModal, DevelopmentModeNeitherAnimatesNorKeepsOnTop)
{
    TestContext t;
    RecordingProgress &p = t.services().progress;
    // The busy bar stands in for the clip, which the program does not ship.
    ShowNonModal(t.ctx());
    // By default the window animates its busy bar and stays on top; after setInterp(true) neither
    // holds.
    EXPECT_TRUE(p.animated);
    EXPECT_TRUE(p.topMost);
    t.setInterp(true);
    ShowNonModal(t.ctx());
    EXPECT_FALSE(p.animated);
    EXPECT_FALSE(p.topMost);
}

TEST(Pause, WaitsOnTheClockWhileYielding)
{
    TestContext t;
    FakeClock &clock = t.services().clock;
    clock.time = 86399.9; // the monotonic clock does not restart at midnight
    // Each read of the clock advances it by 0.1, so the wait ends only because Pause keeps
    // reading. Covering 1.5 takes about fifteen reads, which is why the end may overshoot to at
    // most 1.8 and at least 14 idle calls are required.
    clock.stepPerRead = 0.1;
    Pause(t.ctx(), 1.5);
    EXPECT_GE(clock.time - 86399.9, 1.5);
    EXPECT_LE(clock.time - 86399.9, 1.8);
    EXPECT_GE(t.services().events.idles, 14);
}

TEST(NormOkOnly, RemovesThePleaseWaitWindowFirst)
{
    TestContext t;
    t.setDebug(true);
    ShowPleaseWait(t.ctx(), "Loading");
    NormOkOnly(t.ctx(), "File is damaged");
    // The events show that the please-wait window is removed before the notice is shown. The debug
    // log keeps the wait text ahead of the user message.
    EXPECT_EQ(t.services().progress.events, (QStringList{"wait: Loading", "unwait"}));
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);
    EXPECT_EQ(t.prompts().shown, QStringList{"notice: File is damaged"});
    EXPECT_TRUE(t.debugLog().contains("Waittext: Loading\r\nUser Message : File is damaged\r\n"));
}

TEST(ReprocessQuestion, TrueOnlyForYes)
{
    TestContext t;
    // Answers are consumed in order, one for each question asked.
    t.prompts().answers = {Answer::Yes, Answer::No};
    EXPECT_TRUE(ReprocessQuestion(t.ctx()));
    EXPECT_FALSE(ReprocessQuestion(t.ctx()));
    EXPECT_EQ(t.prompts().shown, QStringList(2, "ask: Do you want to process data now ?"));
}
