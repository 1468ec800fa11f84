#include "track/RefLapOptions.h"

#include "core/ConfigFiles.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

using track::RefLapOptions;

namespace {

const QString kAsked = "ask: This will require that all the runs are\nreprocessed. Do you wish to continue?";
const QString kRefused = "notice: The number of lap beacons must be between 2 and 100";

// The dialog over a store with `runs` runs named "Lap 1", "Lap 2", ..., the
// reference lap taken from run `chosen` with `beacons` beacons a lap, as the
// key holds them. Reprocessing is recorded with the reference run it met and
// whether the dialog had closed by then.
struct Dialog {
    TestContext t;
    RefLapOptions model{t.ctx()};
    bool closed = false;
    QStringList reprocessed; // "run <ReferenceLap.Run>, closed" per reprocessing

    explicit Dialog(int32_t runs = 0, int32_t chosen = 1, int32_t beacons = 4)
    {
        AppContext &ctx = t.ctx();
        ctx.store.NumRuns = runs;
        for (int32_t r = 1; r <= runs; ++r)
            ctx.store.run(r).Name = QStringLiteral("Lap %1").arg(r);
        ctx.store.ReferenceLap.Run = chosen;
        ctx.store.ReferenceLap.BeaconsPerLap = beacons;
        SetConfig(ctx, cfg(), "NumOfBeacons", float(beacons));
        ctx.hooks.ReprocessAllRuns = [this](AppContext &c) {
            reprocessed << QStringLiteral("run %1, %2").arg(c.store.ReferenceLap.Run).arg(closed ? "closed" : "open");
        };
        model.closeDialog = [this] { closed = true; };
        model.form_load();
    }

    QString cfg() { return t.ctx().paths.AnalysisCfgPath; }
    const ReferenceLapRecord &lap() { return t.ctx().store.ReferenceLap; }
    float key() { return GetConfig(t.ctx(), cfg(), "NumOfBeacons"); }
};

} // namespace

TEST(frmRefLapOptions, OpensWithTheLoadedRunsAndTheReferenceRunChosen)
{
    Dialog d(3, 2, 6);
    EXPECT_EQ(d.model.runNames, (QStringList{"Lap 1", "Lap 2", "Lap 3"}));
    EXPECT_EQ(d.model.selected, 1);
    EXPECT_EQ(d.model.beaconsText, "6");

    // A reference run that is not loaded leaves the list without a choice.
    Dialog beyond(3, 5);
    EXPECT_EQ(beyond.model.selected, -1);
}

// No run loaded: the list's only entry, chosen, is "No Runs Loaded", and OK
// takes it as run 1; a change is stored without a question or reprocessing.
TEST(frmRefLapOptions, WithoutRunsOkStoresWithoutAsking)
{
    Dialog d(0, 0, 4);
    EXPECT_EQ(d.model.runNames, QStringList{"No Runs Loaded"});
    EXPECT_EQ(d.model.selected, 0);
    EXPECT_EQ(d.model.beaconsText, "4");

    d.model.beaconsText = "8";
    d.model.Okay_Click();
    EXPECT_TRUE(d.closed);
    EXPECT_TRUE(d.t.prompts().shown.isEmpty()) << d.t.prompts().shown.join('|').toStdString();
    EXPECT_EQ(d.lap().Run, 1);
    EXPECT_EQ(d.lap().BeaconsPerLap, 8);
    EXPECT_EQ(d.key(), 8);
    EXPECT_TRUE(d.reprocessed.isEmpty());
}

TEST(frmRefLapOptions, BeaconCountTextIsItsNumberRoundedDown)
{
    const std::pair<const char *, double> cases[] = {
        {"4,0", 4}, {"4.0", 4}, {"3.9", 3}, {" 12 ", 12}, {"abc", 0}, {"", 0}, {"-2.5", -3},
    };
    for (const auto &[text, count] : cases)
        EXPECT_EQ(RefLapOptions::beaconCount(text), count) << text;
}

// A count outside 2 to 100 is refused: the user is told, the dialog stays
// open as typed and nothing is stored. A count inside is stored whole.
TEST(frmRefLapOptions, BeaconCountOutsideTwoToAHundredIsRefused)
{
    constexpr int32_t refused = -1;
    const std::pair<const char *, int32_t> cases[] = {
        {"1", refused}, {"1.99", refused}, {"101", refused}, {"0", refused},  {"abc", refused},
        {"-5", refused}, {"99999999999", refused}, {"2", 2},  {"100", 100}, {"100.7", 100}, {"4,0", 4},
    };
    for (const auto &[text, stored] : cases) {
        Dialog d(0, 1, 4);
        d.model.beaconsText = text;
        d.model.Okay_Click();
        EXPECT_EQ(d.t.prompts().shown, stored == refused ? QStringList{kRefused} : QStringList{}) << text;
        EXPECT_EQ(d.closed, stored != refused) << text;
        EXPECT_EQ(d.model.beaconsText, text);
        EXPECT_EQ(d.lap().BeaconsPerLap, stored == refused ? 4 : stored) << text;
        EXPECT_EQ(d.key(), stored == refused ? 4 : stored) << text;
    }
}

// Changing only the run, with runs loaded, asks; Yes stores the run, closes
// the dialog and then reprocesses the runs with the new reference run.
TEST(frmRefLapOptions, ChangedRunAsksAndYesStoresThenReprocesses)
{
    Dialog d(3, 1, 4);
    d.t.prompts().answers = {Answer::Yes};
    d.model.selected = 2;
    d.model.Okay_Click();
    EXPECT_EQ(d.t.prompts().shown, QStringList{kAsked});
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(d.lap().Run, 3);
    EXPECT_EQ(d.lap().BeaconsPerLap, 4);
    EXPECT_EQ(d.reprocessed, QStringList{"run 3, closed"});
}

// No keeps the dialog open with the edited values and stores nothing.
TEST(frmRefLapOptions, NoKeepsTheDialogAndStoresNothing)
{
    Dialog d(2, 1, 4);
    d.t.prompts().answers = {Answer::No};
    d.model.selected = 1;
    d.model.beaconsText = "6";
    d.model.Okay_Click();
    EXPECT_EQ(d.t.prompts().shown, QStringList{kAsked});
    EXPECT_FALSE(d.closed);
    EXPECT_EQ(d.model.selected, 1);
    EXPECT_EQ(d.model.beaconsText, "6");
    EXPECT_EQ(d.lap().Run, 1);
    EXPECT_EQ(d.lap().BeaconsPerLap, 4);
    EXPECT_EQ(d.key(), 4);
    EXPECT_TRUE(d.reprocessed.isEmpty());
}

// OK without a change, and Cancel after one, close without asking or storing.
TEST(frmRefLapOptions, UnchangedOkAndCancelCloseWithoutStoring)
{
    Dialog same(2, 2, 4);
    same.model.beaconsText = "4.0";
    same.model.Okay_Click();
    Dialog cancelled(2, 2, 4);
    cancelled.model.selected = 0;
    cancelled.model.beaconsText = "7";
    cancelled.model.Cancel_Click();
    for (Dialog *d : {&same, &cancelled}) {
        EXPECT_TRUE(d->closed);
        EXPECT_TRUE(d->t.prompts().shown.isEmpty());
        EXPECT_EQ(d->lap().Run, 2);
        EXPECT_EQ(d->lap().BeaconsPerLap, 4);
        EXPECT_TRUE(d->reprocessed.isEmpty());
    }
}

// A new count that the configuration file cannot take is refused before the
// question, so the next clear of the analysis cannot read the old one back;
// a new run alone lives in memory and is still stored.
TEST(frmRefLapOptions, NewCountRefusedWhenTheConfigurationCannotBeWritten)
{
    const QString notWritten = "notice: The configuration files cannot be written, your changes have not been saved";
    Dialog d(2, 1, 4);
    QFile(d.cfg()).setPermissions(QFileDevice::ReadOwner);
    d.model.beaconsText = "6";
    d.model.Okay_Click();
    EXPECT_EQ(d.t.prompts().shown, QStringList{notWritten});
    EXPECT_FALSE(d.closed);
    EXPECT_EQ(d.lap().BeaconsPerLap, 4);

    d.t.prompts().shown.clear();
    d.t.prompts().answers = {Answer::Yes};
    d.model.beaconsText = "4";
    d.model.selected = 1;
    d.model.Okay_Click();
    EXPECT_EQ(d.t.prompts().shown, QStringList{kAsked});
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(d.lap().Run, 2);
    EXPECT_EQ(d.reprocessed, QStringList{"run 2, closed"});
    QFile(d.cfg()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
