#include "../track/TableRuns.h"
#include "MapRuns.h"
#include "core/WindowRegistry.h"
#include "support/CursorWindowFakes.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace trackview;

namespace {

// Clock steps of 1/64 s, so that positions add up without rounding.
constexpr double kTick = 1.0 / 64;

// Moves every playing slot 0..slotCount-1 from clock reading `from` to `to` in
// ticks, as the loop's steps would; returns the clock reading reached.
double stepEngine(PlaybackEngine &e, double from, double to, int32_t slotCount, int32_t length,
                  std::array<int32_t, kSlotTables> &offsets)
{
    double now = from;
    while (now < to) {
        now += kTick;
        for (int32_t s = 0; s < slotCount; ++s)
            if (e.Playing[size_t(s)])
                offsets[size_t(s)] = e.advance(s, now, kTick, length);
    }
    return now;
}

} // namespace

TEST(PlaybackEngine, RowsPerClockSecondFollowTheButtons)
{
    using B = PlayButton;
    const struct {
        std::vector<B> presses;
        int32_t rowsPerSecond;
    } cases[] = {
        {{B::Play}, 100},
        {{B::SlowPlay}, 25},
        {{B::FastForward}, 200},
        {{B::FastForward, B::FastForward}, 400},
        {{B::FastForward, B::FastForward, B::FastForward}, 800},
        {{B::SlowPlay, B::FastForward}, 50}, // doubles a forward speed
        {{B::Rewind}, -200},
        {{B::Rewind, B::Rewind}, -400},
        {{B::Rewind, B::FastForward}, 200}, // fast forward on a slot playing backwards
        {{B::FastForward, B::Rewind}, -200},
        {{B::Rewind, B::Play}, 100},
    };
    for (const auto &c : cases) {
        PlaybackEngine e;
        e.PlaySeconds[0] = 50; // offset 5000 of a long run
        for (B b : c.presses)
            e.press(b, 0, 1);
        e.startLoop(0, 1);
        std::array<int32_t, kSlotTables> at{};
        stepEngine(e, 0, 1, 1, 100000, at);
        EXPECT_EQ(at[0] - 5000, c.rowsPerSecond) << c.presses.size() << " presses";
        EXPECT_TRUE(e.Playing[0]);
    }
}

TEST(PlaybackEngine, ASlotStopsAtEitherEndAtNormalSpeed)
{
    std::array<int32_t, kSlotTables> at{};
    PlaybackEngine e;
    e.PlaySeconds[0] = 9.5;
    e.press(PlayButton::FastForward, 0, 1);
    e.startLoop(0, 1);
    stepEngine(e, 0, 1, 1, 1000, at);
    EXPECT_EQ(at[0], 999) << "the last row of 1000";
    EXPECT_FALSE(e.Playing[0]);
    EXPECT_FLOAT_EQ(e.PlaySpeed[0], 1.0f);
    EXPECT_DOUBLE_EQ(e.PlaySeconds[0], 9.99);

    // Play at the last row stops again in the first step, with no return to the start.
    e.press(PlayButton::Play, 0, 1);
    e.startLoop(10, 1);
    stepEngine(e, 10, 10 + kTick, 1, 1000, at);
    EXPECT_EQ(at[0], 999);
    EXPECT_FALSE(e.Playing[0]);

    e.PlaySeconds[0] = 0.5;
    e.press(PlayButton::Rewind, 0, 1);
    e.press(PlayButton::Rewind, 0, 1);
    e.startLoop(20, 1);
    stepEngine(e, 20, 21, 1, 1000, at);
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(e.PlaySeconds[0], 0);
    EXPECT_FALSE(e.Playing[0]);
    EXPECT_FLOAT_EQ(e.PlaySpeed[0], 1.0f);
}

// A start press starts the loop only when no slot was playing; an index past
// the last slot means every slot; Stop keeps the position.
TEST(PlaybackEngine, ButtonsActOnTheirSlotOrOnEverySlot)
{
    PlaybackEngine e;
    EXPECT_TRUE(e.press(PlayButton::Play, 0, 3));
    EXPECT_FALSE(e.press(PlayButton::SlowPlay, 1, 3)) << "the running loop takes slot 1 up";
    EXPECT_FLOAT_EQ(e.PlaySpeed[1], 0.25f);
    e.PlaySeconds[1] = 4;
    EXPECT_FALSE(e.press(PlayButton::Stop, 3, 3));
    EXPECT_FALSE(e.anyPlaying(3));
    EXPECT_FLOAT_EQ(e.PlaySpeed[1], 1.0f);
    EXPECT_EQ(e.PlaySeconds[1], 4);
    EXPECT_TRUE(e.press(PlayButton::FastForward, 7, 3));
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(e.Playing[size_t(s)]);
        EXPECT_FLOAT_EQ(e.PlaySpeed[size_t(s)], 2.0f);
    }
    EXPECT_FALSE(e.Playing[3]) << "slots past the count are left alone";
    e.press(PlayButton::Stop, -1, 3);
    EXPECT_TRUE(e.anyPlaying(3)) << "no slot has a negative index";
    e.endLoop(3);
    EXPECT_FALSE(e.anyPlaying(3));
}

// Slots at normal speed keep the offsets they had when the loop started;
// another speed moves a slot by its own elapsed time, from where it is.
TEST(PlaybackEngine, SlotsAtNormalSpeedKeepInStep)
{
    std::array<int32_t, kSlotTables> at{};
    PlaybackEngine e;
    e.PlaySeconds[1] = 10;
    ASSERT_TRUE(e.press(PlayButton::Play, 0, 2));
    e.startLoop(0, 2);
    double now = stepEngine(e, 0, 5, 2, 100000, at);
    EXPECT_FALSE(e.press(PlayButton::Play, 1, 2));
    now = stepEngine(e, now, 6, 2, 100000, at);
    EXPECT_EQ(at[0], 600);
    EXPECT_EQ(at[1], 1600) << "slot 1 starts 5 s further on than where it stood";

    e.press(PlayButton::Stop, 1, 2);
    now = stepEngine(e, now, 9, 2, 100000, at);
    EXPECT_EQ(at[1], 1600);
    e.press(PlayButton::Play, 1, 2);
    now = stepEngine(e, now, 10, 2, 100000, at);
    EXPECT_EQ(at[0], 1000);
    EXPECT_EQ(at[1], 2000) << "continues 3 s further on after 3 s stopped";

    // Twice the speed for a second, then normal speed again from there.
    e.press(PlayButton::FastForward, 0, 2);
    now = stepEngine(e, now, 11, 2, 100000, at);
    EXPECT_EQ(at[0], 1200);
    e.press(PlayButton::Play, 0, 2);
    now = stepEngine(e, now, 12, 2, 100000, at);
    EXPECT_EQ(at[0], 1300);
    EXPECT_EQ(at[1], 2200);

    // Once no slot plays, a new loop starts each slot from where it stands.
    e.press(PlayButton::Stop, 2, 2);
    e.endLoop(2);
    ASSERT_TRUE(e.press(PlayButton::Play, 2, 2));
    e.startLoop(30, 2);
    stepEngine(e, 30, 31, 2, 100000, at);
    EXPECT_EQ(at[0], 1400);
    EXPECT_EQ(at[1], 2300);
}

// A step's row is the whole part of its hundredths of a second (never the
// nearer row); the step that reaches the last row stops the slot there, and
// one that goes below the first row stops it at row 0.
TEST(PlaybackEngine, TheRowIsTheWholeHundredthAndTheEndsStopInTheirStep)
{
    using B = PlayButton;
    const struct {
        const char *why;
        B button;
        double from, elapsed;
        int32_t offset;
        bool playing;
        double seconds;
    } cases[] = {
        {"5.6789 s: row 567, not the nearer 568", B::Play, 5.67, 0.0089, 567, true, 5.6789},
        {"exactly the last row", B::Play, 9.98, 0.015, 999, false, 9.99},
        {"row 0 itself plays on", B::Rewind, 0.012, 0.0025, 0, true, 0.007},
        {"-0.001 s is below row 0, not row 0", B::Rewind, 0.004, 0.0025, 0, false, 0},
    };
    for (const auto &c : cases) {
        PlaybackEngine e;
        e.PlaySeconds[0] = c.from;
        e.press(c.button, 0, 1);
        e.startLoop(100, 1);
        EXPECT_EQ(e.advance(0, 100 + c.elapsed, c.elapsed, 1000), c.offset) << c.why;
        EXPECT_EQ(e.Playing[0], c.playing) << c.why;
        EXPECT_NEAR(e.PlaySeconds[0], c.seconds, 1e-9) << c.why;
    }
}

TEST(PlaybackEngine, JumpsLandOnTheNearerRowWithinTheRun)
{
    const struct {
        double seconds;
        int32_t offset;
    } cases[] = {{7.234, 723}, {7.236, 724}, {7.235, 724}, {0, 0}, {-3, 0}, {9.99, 999}, {150, 999}};
    for (const auto &c : cases)
        EXPECT_EQ(jumpOffset(c.seconds, 1000), c.offset) << c.seconds;
    EXPECT_EQ(jumpOffset(5, 0), 0) << "a run without rows";
    EXPECT_EQ(clampToRunTime(12.5, 0, 19.99), 12.5);
    EXPECT_EQ(clampToRunTime(25, 0, 19.99), 19.99);
    EXPECT_EQ(clampToRunTime(-1, 0, 19.99), 0);
}

// ---------------------------------------------------------------------------
// The track map's playback: the buttons, the jumps and the loop on a fake clock.

namespace {

class Playback : public TrackMapFixture {
protected:
    FakeClock &clock() { return t.services().clock; }
    // Time passes as each wait asks: the wait blocks for that long, and for
    // a millisecond at least, as the window's timer does.
    void clockFollowsWaits()
    {
        view.onWait = [this](double seconds) {
            clock().time += std::max(seconds, 0.001);
            return true;
        };
    }
    void twoSlots()
    {
        map->setRunsDisplayed("2");
        map->RunsDisplayed_LostFocus();
        map->setRunToDisplay(1, "2");
    }
    const RunRecord &run(int32_t r) { return ctx().store.run(r); }
};

} // namespace

// The loop draws at most one frame per 20 ms of the clock, whatever the
// clock's resolution, and every wait blocks for 20 ms at most.
TEST_F(Playback, TheLoopDrawsAtMostFiftyFramesPerClockSecond)
{
    addCircleRun(ctx(), 1, "Lap");
    load();
    for (double tick : {0.001, 0.02, 0.05}) {
        map->play.PlaySeconds[0] = 0;
        view.waits.clear();
        view.playTimeShows = 0;
        view.onWait = [&](double) {
            clock().time += tick;
            return true;
        };
        const double start = clock().time;
        map->PlayButton_Click(0);
        const double seconds = clock().time - start;
        EXPECT_EQ(ctx().windows.AnimationIndex[0], 999) << "played to the end";
        EXPECT_FALSE(map->play.Playing[0]);
        EXPECT_GE(seconds, 9.99);
        EXPECT_LE(view.playTimeShows, 50 * seconds + 1) << tick;
        EXPECT_GE(view.playTimeShows, 0.4 * std::min(50.0, 1 / tick) * seconds) << tick;
        for (double w : view.waits) {
            EXPECT_GT(w, 0);
            EXPECT_LE(w, kFrameSeconds);
        }
    }
}

// Each step sends every playing slot's row to the value table, in the slot's
// column, also the step in which a slot stops at its end; a slot that stopped
// sends nothing more, and the loop ends once no slot plays.
TEST_F(Playback, EachStepSendsThePlayingSlotsRowsToTheValueTable)
{
    addCircleRun(ctx(), 1, "Long");   // 1000 rows
    addPassesRun(ctx(), 2, "Short");  // 400 rows
    load();
    twoSlots();
    CursorLog log;
    FakeValueTable table(log);
    ctx().windows.registerWindow("frmValueTable", &table);
    clockFollowsWaits();
    map->PlayButton_Click(2);
    ctx().windows.unregisterWindow("frmValueTable", &table);

    struct Send {
        int32_t row, column, columns, slot;
    };
    std::vector<Send> slot0, slot1;
    for (const std::string &line : log.lines) {
        Send s{};
        ASSERT_EQ(std::sscanf(line.c_str(), "table %d %d %d %d", &s.row, &s.column, &s.columns, &s.slot), 4);
        EXPECT_EQ(s.columns, 2);
        EXPECT_EQ(s.column, s.slot + 1);
        (s.slot == 0 ? slot0 : slot1).push_back(s);
    }
    ASSERT_FALSE(slot0.empty());
    ASSERT_FALSE(slot1.empty());
    EXPECT_EQ(slot1.back().row, run(2).RunEnd) << "the step that stops it sends its last row";
    EXPECT_EQ(slot0.back().row, run(1).RunEnd);
    EXPECT_LT(slot1.size(), slot0.size());
    for (size_t i = 1; i < slot1.size(); ++i)
        EXPECT_GT(slot1[i].row, slot1[i - 1].row);
    for (const auto &s : slot1)
        EXPECT_TRUE(s.row >= run(2).RunStart && s.row <= run(2).RunEnd);
    EXPECT_FALSE(map->play.anyPlaying(2));
    EXPECT_EQ(ctx().windows.LastAnimationIndex, ctx().windows.AnimationIndex);
}

// A stop from another window takes effect at the next step; a window closed
// during a wait ends the loop at once.
TEST_F(Playback, StopAndClosingEndTheLoop)
{
    addCircleRun(ctx(), 2, "Lap");
    load();
    int waits = 0;
    view.onWait = [&](double seconds) {
        clock().time += std::max(seconds, 0.001);
        if (++waits == 10)
            map->StopButton_Click(map->RunSlotCount); // a press in a graph
        return true;
    };
    map->FForwardButton_Click(0);
    EXPECT_FALSE(map->play.Playing[0]);
    EXPECT_FLOAT_EQ(map->play.PlaySpeed[0], 1.0f);
    const int32_t stoppedAt = ctx().windows.AnimationIndex[0];
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 100);

    const int frames = view.playTimeShows;
    waits = 0;
    view.onWait = [&](double seconds) {
        clock().time += std::max(seconds, 0.001);
        if (++waits < 5)
            return true;
        map->Form_Unload();
        return false;
    };
    map->PlayButton_Click(0);
    EXPECT_EQ(waits, 5);
    EXPECT_LE(view.playTimeShows - frames, 5);
    EXPECT_FALSE(map->play.Playing[0]);
}

TEST_F(Playback, TheJumpBoxHoldsItsTimeWithinTheRun)
{
    addCircleRun(ctx(), 2, "Lap"); // times 0 to 19.99
    load();
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"12.3456", "12.35"}, {"25", "19.99"}, {"-4", "0.00"}, {"abc", "0.00"}, {"7", "7.00"}};
    for (const auto &c : cases) {
        map->rows[0].JumpToTime = c.typed;
        map->JumpToTime_LostFocus(0);
        EXPECT_EQ(map->rows[0].JumpToTime, c.shown) << c.typed;
    }
    EXPECT_EQ(ctx().windows.AnimationIndex[0], 0) << "leaving the box makes no jump";

    // The user's decimal separator.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    map->rows[0].JumpToTime = "12.3456";
    map->JumpToTime_LostFocus(0);
    QLocale::setDefault(before);
    EXPECT_EQ(map->rows[0].JumpToTime, "12,35");
}

TEST_F(Playback, AJumpGoesToTheNearerRowAndDrawsAFrame)
{
    addCircleRun(ctx(), 2, "Lap");
    load();
    map->play.PlaySpeed[0] = 4;
    const struct {
        const char *typed;
        int32_t offset;
        double seconds;
    } cases[] = {{"7.237", 724, 7.237}, {"7.234", 723, 7.234}, {"25", 1999, 19.99f}, {"-3", 0, 0}, {"x", 0, 0}};
    for (const auto &c : cases) {
        const int frames = view.playTimeShows;
        map->rows[0].JumpToTime = c.typed;
        map->JumpButton_Click(0);
        EXPECT_EQ(ctx().windows.AnimationIndex[0], c.offset) << c.typed;
        EXPECT_DOUBLE_EQ(map->play.PlaySeconds[0], c.seconds) << c.typed;
        EXPECT_EQ(view.playTimeShows, frames + 1);
        EXPECT_EQ(ctx().windows.LastAnimationIndex[0], c.offset);
    }
    EXPECT_EQ(map->rows[0].PlayTime, "0.00");
    EXPECT_FLOAT_EQ(map->play.PlaySpeed[0], 4) << "a jump leaves the speed";
    EXPECT_FALSE(map->play.Playing[0]);

    // A time channel that does not start at 0 with the run: the typed time
    // still counts from the run's first row, and the row stays in the run.
    float *time = col(ctx(), ch::Time);
    for (int32_t r = run(1).RunStart; r <= run(1).RunEnd; ++r)
        time[r] += 100;
    map->rows[0].JumpToTime = "105";
    map->JumpButton_Click(0);
    EXPECT_EQ(ctx().windows.AnimationIndex[0], 1999);
}

// Marker jumps walk from crossing to crossing of the slot's run, skipping
// deleted markers and crossing rows the list does not hold.
TEST_F(Playback, MarkerJumpsWalkTheCrossingsOfTheSlotsRun)
{
    addCircleRun(ctx(), 1, "One");
    addCircleRun(ctx(), 2, "Two");
    load();
    twoSlots();
    setCrossings(ctx(), 1, "A", {{100, 600}, {300}});
    setCrossings(ctx(), 2, "B", {{400}, {900, 1500}});
    setCrossings(ctx(), 3, "", {{500}, {1200}}); // deleted: its lists stay
    // A list claiming more crossings than it holds.
    TrackMarkerCrossing &c = ctx().store.TrackMarkers[2].Crossings.items[2];
    c.Count = 5;
    setCrossings(ctx(), 4, "C", {{}}); // no list for run 2 at all
    ctx().store.TrackMarkers[4].Crossings.items.resize(2);

    const int32_t start2 = run(2).RunStart;
    const auto offsetOf = [&](int slot) { return ctx().windows.AnimationIndex[size_t(slot)]; };
    map->ForwardToMarker_Click(1);
    EXPECT_EQ(offsetOf(1), 300);
    map->ForwardToMarker_Click(1);
    EXPECT_EQ(offsetOf(1), 900) << "the deleted marker at 1200 is passed over";
    map->ForwardToMarker_Click(1);
    EXPECT_EQ(offsetOf(1), 1500);
    map->ForwardToMarker_Click(1);
    EXPECT_EQ(offsetOf(1), 1999) << "none after it: the last row";
    map->RewindToMarker_Click(1);
    EXPECT_EQ(offsetOf(1), 1500);
    map->RewindToMarker_Click(1);
    map->RewindToMarker_Click(1);
    EXPECT_EQ(offsetOf(1), 300);
    map->RewindToMarker_Click(1);
    EXPECT_EQ(offsetOf(1), 0) << "none before it: the first row";
    EXPECT_EQ(offsetOf(0), 0) << "slot 0 did not move";
    EXPECT_DOUBLE_EQ(map->play.PlaySeconds[1], 0);
    (void)start2;

    // The all-slots row moves each slot in turn, with a frame after each.
    const int frames = view.playTimeShows;
    map->ForwardToMarker_Click(2);
    EXPECT_EQ(offsetOf(0), 100);
    EXPECT_EQ(offsetOf(1), 300);
    EXPECT_EQ(view.playTimeShows, frames + 2);
}

// The row a marker jump starts from is the nearer row of the slot's time;
// the row it lands on is the nearer row of the crossing's time, whose
// single-precision value may lie just below its hundredth.
TEST_F(Playback, MarkerJumpsRoundTheRowTheyStartFromAndLandOn)
{
    addCircleRun(ctx(), 1, "One");
    load();
    setCrossings(ctx(), 1, "A", {{29, 300, 600}});
    ASSERT_LT(double(col(ctx(), ch::Time)[run(1).RunStart + 29]) * 100, 29) << "0.29 as a single";
    const auto offset = [&] { return ctx().windows.AnimationIndex[0]; };
    map->ForwardToMarker_Click(0);
    EXPECT_EQ(offset(), 29);
    const struct {
        double seconds;
        bool forward;
        int32_t offset;
    } cases[] = {
        {2.996, true, 600},  // from row 300, the crossing itself skipped
        {2.994, true, 300},  // from row 299
        {3.006, false, 300}, // from row 301
        {3.004, false, 29},  // from row 300
    };
    for (const auto &c : cases) {
        map->play.PlaySeconds[0] = c.seconds;
        c.forward ? map->ForwardToMarker_Click(0) : map->RewindToMarker_Click(0);
        EXPECT_EQ(offset(), c.offset) << c.seconds;
    }
}
