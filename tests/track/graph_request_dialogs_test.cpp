#include "track/GraphRequestDialogs.h"

#include "TableRuns.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using namespace track;

namespace {

// A store whose active channels are those the track code uses and the extra
// ones given.
struct Dialogs {
    TestContext t;
    AppContext &ctx = t.ctx();

    explicit Dialogs(std::initializer_list<int> extra = {}) { activateTrackChannels(ctx, extra); }
    QString name(int channel) const { return ctx.vars.entry(channel).Name; }
    void deactivate(int channel)
    {
        ctx.vars.entry(channel).Active = false;
        ctx.vars.assignColumns();
    }
};

} // namespace

// Which option the X-axis dialog opens on, and what OK then gives: the
// previous choice when it is a time or distance channel still active,
// otherwise "Time [s]".
TEST(SelectGraphXAxis, OpensOnThePreviousTimeOrDistanceChoice)
{
    using O = SelectGraphXAxis;
    const struct {
        int previous; // channel, 0 none, -1 a name no channel has
        bool previousActive;
        int32_t opensOn;
    } cases[] = {
        {0, true, O::XAxisTime},                   // first use
        {ch::DistanceKm, true, O::XAxisDistKm},    //
        {ch::DistanceKm, false, O::XAxisTime},     // inactive now: its option is disabled
        {ch::DistanceMiles, true, O::XAxisDistMiles},
        {ch::DistanceFt, true, O::XAxisDistFt},
        {ch::SpeedKph, true, O::XAxisTime},        // an earlier "Other:" channel is not shown again
        {-1, true, O::XAxisTime},
    };
    for (const auto &c : cases) {
        Dialogs d({ch::DistanceMiles, ch::DistanceFt});
        if (c.previous > 0)
            d.ctx.DefaultXAxisVariable = d.name(c.previous);
        else if (c.previous < 0)
            d.ctx.DefaultXAxisVariable = "Nothing [-]";
        if (!c.previousActive)
            d.deactivate(c.previous);
        SelectGraphXAxis x(d.ctx);
        SCOPED_TRACE(d.ctx.DefaultXAxisVariable.toStdString());
        EXPECT_EQ(x.Selected, c.opensOn);
        EXPECT_EQ(x.Enabled[O::XAxisDistKm], c.previous != ch::DistanceKm || c.previousActive);
        EXPECT_TRUE(x.Enabled[O::XAxisOther]);
        EXPECT_EQ(x.OtherXVar.entries, QStringList{"Select Variable"});
        x.OK_Click();
        const int expected[] = {ch::Time, ch::DistanceKm, ch::DistanceMiles, ch::DistanceFt};
        EXPECT_EQ(d.ctx.DefaultXAxisVariable, d.name(expected[c.opensOn]));
    }
}

TEST(SelectGraphXAxis, OptionsGiveTheirChannelsAndOtherItsListsChoice)
{
    Dialogs d({ch::DistanceFt, ch::EngineSpeed});
    d.deactivate(ch::DistanceMiles);
    SelectGraphXAxis x(d.ctx);
    EXPECT_FALSE(x.Enabled[SelectGraphXAxis::XAxisDistMiles]);
    x.selectOption(SelectGraphXAxis::XAxisDistMiles); // a disabled option cannot be picked
    EXPECT_EQ(x.Selected, SelectGraphXAxis::XAxisTime);

    x.selectOption(SelectGraphXAxis::XAxisDistFt);
    x.OK_Click();
    EXPECT_EQ(d.ctx.DefaultXAxisVariable, "Distance [ft]") << "the option's caption says feet";

    // Opening the list twice offers each active channel once, after
    // "Select Variable", and selects "Other:"; left on "Select Variable" OK
    // gives the time channel.
    x.OtherXVar_DropDown();
    x.OtherXVar_DropDown();
    EXPECT_EQ(x.OtherXVar.entries, QStringList{"Select Variable"} + activeChannelNames(d.ctx));
    EXPECT_EQ(x.OtherXVar.entries.count(d.name(ch::EngineSpeed)), 1);
    EXPECT_EQ(x.Selected, SelectGraphXAxis::XAxisOther);
    EXPECT_EQ(x.OtherXVar.selected, 0);
    x.OK_Click();
    EXPECT_EQ(d.ctx.DefaultXAxisVariable, d.name(ch::Time));

    x.selectOtherXVar(int32_t(x.OtherXVar.entries.indexOf(d.name(ch::EngineSpeed))));
    x.OK_Click();
    EXPECT_EQ(d.ctx.DefaultXAxisVariable, d.name(ch::EngineSpeed));
}

// The pair the selector opens on: the previous pair (a channel no longer
// active falls back to distance or speed), on its ready-made option or on
// "other" with the lists usable.
TEST(SectorGraphSelector, OpensOnThePreviousPair)
{
    using S = SectorGraphSelector;
    const struct {
        int x, y; // previous channels, 0 none
        int deactivated;
        int32_t opensOn;
        int shownX, shownY;
    } cases[] = {
        {0, 0, 0, S::SpeedVDistance, ch::DistanceKm, ch::SpeedKph}, // first use
        {ch::DistanceKm, ch::AccelLat, 0, S::LateralVDistance, ch::DistanceKm, ch::AccelLat},
        {ch::DistanceKm, ch::TimeSlipRate, 0, S::TimeSlipVDistance, ch::DistanceKm, ch::TimeSlipRate},
        {ch::AccelLat, ch::AccelLong, 0, S::GCircle, ch::AccelLat, ch::AccelLong},
        {ch::Time, ch::EngineSpeed, 0, S::Other, ch::Time, ch::EngineSpeed},
        {ch::EngineSpeed, ch::AccelLat, ch::EngineSpeed, S::LateralVDistance, ch::DistanceKm, ch::AccelLat},
        {ch::Time, ch::EngineSpeed, ch::EngineSpeed, S::Other, ch::Time, ch::SpeedKph},
    };
    for (const auto &c : cases) {
        Dialogs d({ch::AccelLong, ch::TimeSlipRate, ch::EngineSpeed});
        if (c.x)
            d.ctx.SectorGraphXVariable = d.name(c.x);
        if (c.y)
            d.ctx.SectorGraphYVariable = d.name(c.y);
        if (c.deactivated)
            d.deactivate(c.deactivated);
        const QString keptX = d.ctx.SectorGraphXVariable;
        SectorGraphSelector s(d.ctx);
        s.Form_Activate();
        SCOPED_TRACE(keptX.toStdString());
        EXPECT_EQ(s.OptionGraphType, c.opensOn);
        EXPECT_EQ(s.ListsEnabled, c.opensOn == S::Other);
        EXPECT_EQ(s.CmboXAxisVar.entries, QStringList{d.name(c.shownX)});
        EXPECT_EQ(s.CmboYAxisVar.text(), d.name(c.shownY));
        EXPECT_EQ(d.ctx.SectorGraphXVariable, keptX) << "nothing is chosen before OK";
        s.CmdOkay_Click();
        EXPECT_EQ(d.ctx.SectorGraphXVariable, d.name(c.shownX));
        EXPECT_EQ(d.ctx.SectorGraphYVariable, d.name(c.shownY));
    }
}

TEST(SectorGraphSelector, OtherTakesTheListsOnlyWhileSelected)
{
    Dialogs d({ch::AccelLong, ch::EngineSpeed});
    SectorGraphSelector s(d.ctx);
    s.Form_Activate();
    s.selectOption(SectorGraphSelector::Other);
    EXPECT_TRUE(s.ListsEnabled);
    s.CmboXAxisVar_DropDown();
    EXPECT_EQ(s.CmboXAxisVar.entries, activeChannelNames(d.ctx));
    EXPECT_EQ(s.CmboXAxisVar.text(), d.name(ch::DistanceKm)) << "the shown channel stays selected";
    s.CmboXAxisVar.selected = int32_t(s.CmboXAxisVar.entries.indexOf(d.name(ch::EngineSpeed)));
    s.CmdOkay_Click();
    EXPECT_EQ(d.ctx.SectorGraphXVariable, d.name(ch::EngineSpeed));
    EXPECT_EQ(d.ctx.SectorGraphYVariable, d.name(ch::SpeedKph));

    // Reopened on "other" with the same pair; another option then disables
    // the lists and OK ignores them.
    SectorGraphSelector again(d.ctx);
    again.Form_Activate();
    EXPECT_EQ(again.OptionGraphType, SectorGraphSelector::Other);
    EXPECT_EQ(again.CmboXAxisVar.text(), d.name(ch::EngineSpeed));
    again.selectOption(SectorGraphSelector::GCircle);
    EXPECT_FALSE(again.ListsEnabled);
    again.CmdOkay_Click();
    EXPECT_EQ(d.ctx.SectorGraphXVariable, d.name(ch::AccelLat));
    EXPECT_EQ(d.ctx.SectorGraphYVariable, d.name(ch::AccelLong));

    // A list whose channel is no longer active opens with nothing selected.
    SectorGraphSelector gone(d.ctx);
    gone.Form_Activate();
    d.deactivate(ch::AccelLong);
    gone.CmboYAxisVar_DropDown();
    EXPECT_EQ(gone.CmboYAxisVar.selected, -1);
    EXPECT_EQ(gone.CmboYAxisVar.text(), "");
}
