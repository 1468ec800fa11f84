/*
 * Tests the add-marker dialog logic against a fake view, with a fresh store for each case. The
 * logic reads and writes the view through its interface and reports its answer in the shared
 * newMarkerText string: "-1" for no marker, otherwise the chosen slot number. Form_Load proposes a
 * slot, a name and the lap box. cmdOK_Click validates the name and then names the slot.
 * cmdCancel_Click answers with no marker.
 */
#include "track/AddTrackMarker.h"

#include "support/TestContext.h"

#include <gtest/gtest.h>

using track::AddTrackMarker;

namespace {

// Plain fields stand in for the widgets, so tests can set what the user typed or ticked and read
// what the logic wrote. closeDialog only records that it was called.
class FakeMarkerDialog : public track::AddTrackMarkerView {
public:
    QString name;
    bool useAsLap = false;
    bool closed = false;

    QString markerNameText() const override { return name; }
    void setMarkerNameText(const QString &text) override { name = text; }
    bool useAsLapChecked() const override { return useAsLap; }
    void setUseAsLapChecked(bool checked) override { useAsLap = checked; }
    void closeDialog() override { closed = true; }
};

// The dialog as the track map opens it: NewMarkerText "-1" first.
struct Dialog {
    TestContext t;
    FakeMarkerDialog view;
    QString newMarkerText = QStringLiteral("-1");
    // Declared last so that it is constructed after the context, the view and the string it is
    // given.
    AddTrackMarker logic{t.ctx(), view, newMarkerText};

    TrackMarker &marker(int slot) { return t.ctx().store.TrackMarkers[size_t(slot)]; }
};

} // namespace

// Slots 1 to 6 and 8 are taken, so 7 is the lowest free slot. A name starting with "#" marks the
// lap marker, and its presence leaves the lap box unticked.
TEST(frmAddTrackMarker, ProposesTheLowestFreeSlotAndTicksTheLapBoxOnlyWithoutALapMarker)
{
    for (bool lapExists : {false, true}) {
        Dialog d;
        for (int i = 1; i <= 6; ++i)
            d.marker(i).Name = QStringLiteral("T%1").arg(i);
        d.marker(8).Name = lapExists ? "#Start" : "Start";
        d.logic.Form_Load();
        EXPECT_EQ(d.logic.slot(), 7);
        EXPECT_EQ(d.view.name, "Marker 7");
        EXPECT_EQ(d.view.useAsLap, !lapExists);
        EXPECT_FALSE(d.view.closed);
    }
}

// Filling slots 1 to 99 is enough for Form_Load to treat the marker set as full.
TEST(frmAddTrackMarker, WithEveryMarkerUsedItClosesAtOnceWithNoMarker)
{
    Dialog d;
    for (int i = 1; i <= 99; ++i)
        d.marker(i).Name = QStringLiteral("T%1").arg(i);
    d.newMarkerText = "12"; // whatever was there, the answer is no marker
    d.logic.Form_Load();
    EXPECT_TRUE(d.view.closed);
    EXPECT_EQ(d.newMarkerText, "-1");
    EXPECT_EQ(d.t.prompts().texts(), QStringList{"The maximum number of track markers has been exceeded"});
    d.logic.cmdOK_Click(); // a click that still reaches it changes nothing
    EXPECT_EQ(d.newMarkerText, "-1");
}

// A name that another marker has (with every "#" removed, the lap marker
// and slot 100 included), or no name at all, is refused with a notice and
// the dialog stays open for the user to correct it.
TEST(frmAddTrackMarker, RefusesEmptyAndTakenNames)
{
    // "Beacon 1" clashes with slot 100's "Beacon #1" once hashes are removed, and "##" becomes
    // empty, so it gets the no-name notice.
    const struct {
        QString typed;
        QString notice;
    } cases[] = {
        {"Start", "Track markers must have a unique name"},
        {"Turn 3", "Track markers must have a unique name"},
        {"Beacon 1", "Track markers must have a unique name"},
        {"", "Track markers must have a name"},
        {"##", "Track markers must have a name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Dialog d;
        d.marker(1).Name = "#Start";
        d.marker(2).Name = "Turn 3";
        d.marker(100).Name = "Beacon #1";
        d.logic.Form_Load();
        d.view.name = c.typed;
        d.logic.cmdOK_Click();
        EXPECT_FALSE(d.view.closed);
        EXPECT_EQ(d.newMarkerText, "-1");
        EXPECT_EQ(d.t.prompts().texts(), QStringList{c.notice});
        // Slots 1 and 2 are taken, so slot 3 is the proposed slot, and it is named only once a
        // name is accepted.
        EXPECT_TRUE(d.marker(3).Name.isEmpty());
        d.view.name = "Turn 4"; // corrected
        d.logic.cmdOK_Click();
        EXPECT_TRUE(d.view.closed);
        EXPECT_EQ(d.newMarkerText, "3");
        EXPECT_EQ(d.marker(3).Name, "Turn 4");
    }
}

// When the box is ticked, the old lap marker loses its "#" both in its slot and in definition 90's
// start marker, which leaves a single lap marker.
TEST(frmAddTrackMarker, OkNamesTheSlotAndMakesItTheLapMarkerWhenTicked)
{
    for (bool tick : {false, true}) {
        Dialog d;
        d.marker(1).Name = "#Old";
        d.t.ctx().store.MeasurementDefs[90].StartMarker = "#Old";
        d.logic.Form_Load();
        d.view.name = "Finish";
        d.view.useAsLap = tick;
        d.logic.cmdOK_Click();
        EXPECT_TRUE(d.view.closed);
        EXPECT_EQ(d.newMarkerText, "2");
        EXPECT_EQ(d.marker(2).Name, tick ? "#Finish" : "Finish");
        EXPECT_EQ(d.marker(1).Name, tick ? "Old" : "#Old");
        EXPECT_EQ(d.t.ctx().store.MeasurementDefs[90].StartMarker, tick ? "Old" : "#Old");
    }
}

// "#" is kept for the lap marker: a typed one never reaches the box, a
// pasted one is taken out again.
TEST(frmAddTrackMarker, KeepsHashOutOfTheName)
{
    EXPECT_FALSE(AddTrackMarker::acceptsKey(QLatin1Char('#')));
    EXPECT_TRUE(AddTrackMarker::acceptsKey(QLatin1Char('a')));
    Dialog d;
    d.logic.Form_Load();
    d.view.name = "#Pit #In";
    d.logic.MarkerNameText_Change();
    EXPECT_EQ(d.view.name, "Pit In");
    // Form_Load ticks the box here because no lap marker exists, so it is cleared to check the
    // plain name.
    d.view.useAsLap = false;
    d.logic.cmdOK_Click();
    EXPECT_EQ(d.marker(1).Name, "Pit In");
}

TEST(frmAddTrackMarker, CancelAnswersNoMarker)
{
    Dialog d;
    d.logic.Form_Load();
    // Any earlier answer is overwritten by cancelling.
    d.newMarkerText = "5";
    d.logic.cmdCancel_Click();
    EXPECT_TRUE(d.view.closed);
    EXPECT_EQ(d.newMarkerText, "-1");
    EXPECT_TRUE(d.marker(1).Name.isEmpty());
}
