/*
 * Checks the display-slot helpers: typed run counts held to 1 to 10, run numbers wrapped round the
 * loaded runs, and playback row geometry.
 */
#include "trackview/DisplaySlots.h"

#include <gtest/gtest.h>

using namespace trackview;

TEST(RunsDisplayed, IsCorrectedToAWholeNumberFrom1To10)
{
    // Text below 1 or not a number becomes 1, and text above 10 becomes 10; a fraction keeps its
    // whole part, so "3.7" keeps 3.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "1"}, {"abc", "1"}, {"-2", "1"}, {"", "1"}, {"11", "10"}, {"99", "10"},
        {"3.7", "3"}, {"3", "3"}, {"10", "10"}, {"2,9", "2"}};
    for (const auto &[typed, kept] : cases) {
        EXPECT_EQ(validRunsDisplayed(typed), kept) << typed;
        EXPECT_EQ(slotCountOf(typed), QString(kept).toInt()) << typed;
    }
}

TEST(RunNumber, WrapsRoundTheLoadedRuns)
{
    struct Case {
        const char *text;
        int32_t runs;
        const char *wrapped;
    };
    // Zero, negative or non-numeric text goes to the last run; with no runs it becomes "1", and
    // "2.5" is left as typed.
    for (const Case &c : {Case{"4", 3, "1"}, Case{"0", 3, "3"}, Case{"2", 3, "2"}, Case{"-5", 3, "3"},
                          Case{"x", 3, "3"}, Case{"2", 0, "1"}, Case{"0", 0, "1"}, Case{"2.5", 3, "2.5"}}) {
        EXPECT_EQ(wrapRunNumber(c.text, c.runs), c.wrapped) << c.text << " of " << c.runs;
    }
    EXPECT_EQ(slotRunOf("2.5"), 2);
    EXPECT_EQ(slotRunOf("junk"), 0);
}

TEST(PlaybackRows, GeometryFor1_2And10Slots)
{
    struct Case {
        int32_t count, panel;
        float lastRowTop, allSlotsTop;
    };
    // The expected numbers step 255 a slot: the panel is 710 plus 255 for each further slot, and
    // row tops are 60 plus 255 per row. The all-slots row sits 60 below where the next slot's row
    // would start, so for 2 slots that is 570 + 60 = 630.
    for (const Case &c : {Case{1, 710, 60, -1}, Case{2, 965, 315, 630}, Case{10, 3005, 2355, 2670}}) {
        EXPECT_EQ(playbackPanelHeight(c.count), c.panel) << c.count;
        EXPECT_FLOAT_EQ(slotRowTop(c.count - 1), c.lastRowTop) << c.count;
        if (c.count > 1)
            EXPECT_FLOAT_EQ(allSlotsRowTop(c.count), c.allSlotsTop) << c.count;
    }
    EXPECT_FLOAT_EQ(slotRowTop(0), 60);
}
