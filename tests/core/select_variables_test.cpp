/*
 * Tests the variable-selection dialog model: which channels it lists for a build, and what
 * Okay_Click does to the configuration keys, the channel table and run reprocessing. The outcome
 * depends on whether runs exist, on the answer to the question and on whether the file can be
 * written. The Dialog helper fills the model from a TestContext after SetAvailableVars, counts
 * ReprocessAllRuns through a hook and records whether closeDialog ran. names and select read and
 * toggle the model's entries by their displayed name.
 */
#include "core/SelectVariables.h"

#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Names come back in entry order, the order the dialog lists them.
QStringList names(const SelectVariablesModel &m)
{
    QStringList out;
    for (const auto &e : m.entries)
        out << e.name;
    return out;
}

// Every entry with that name is set; an unknown name changes nothing.
void select(SelectVariablesModel &m, const QString &name, bool on)
{
    for (auto &e : m.entries)
        if (e.name == name)
            e.selected = on;
}

// A build with its channel table, a hook counting reprocesses, and the
// dialog as it opens.
struct Dialog {
    explicit Dialog(Family f, Vehicle v = Vehicle::Car) : t(f, v)
    {
        // The hook replaces reprocessing, so a test sees how many times Okay_Click asked for it.
        t.ctx().hooks.ReprocessAllRuns = [this](AppContext &) { ++reprocesses; };
        // Available variables are set before fill, which lists from them; the first test shows a
        // new user channel appearing only after SetAvailableVars and a reopen.
        SetAvailableVars(t.ctx());
        model.closeDialog = [this] { closed = true; };
        model.fill(t.ctx());
    }
    void reopen()
    {
        // A fresh model has no closeDialog, so it is wired again before fill.
        model = SelectVariablesModel{};
        model.closeDialog = [this] { closed = true; };
        model.fill(t.ctx());
    }
    QString cfg() { return t.ctx().paths.AnalysisCfgPath; }
    // Reads the stored key as a number: -1 for a selected channel and 0 for one left out, as the
    // tests below show.
    float key(const QString &name) { return GetConfig(t.ctx(), cfg(), name); }

    TestContext t;
    SelectVariablesModel model;
    int reprocesses = 0;
    bool closed = false;
};

} // namespace

TEST(SelectVariables, ListsTheBuildsChannelsInChannelOrderWithoutTheAlwaysOnOnes)
{
    Dialog km60(Family::KM60);
    {
        QFile f(km60.t.ctx().paths.UserVarsCfgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One user channel named Slip, listed last with a "U:" prefix.
        f.write(userVarsBytes({{"Slip", "VAR_08*2", false}}));
    }
    SetAvailableVars(km60.t.ctx());
    // The list is rebuilt from the available variables just recomputed with the user channel.
    km60.reopen();
    EXPECT_EQ(names(km60.model),
              (QStringList{"Accel/Brake Flag [-]", "Accel Total [g]", "Speed [mph]", "Distance [miles]", "Distance [m]",
                           "Distance [ft]", "Power [hp]", "Power [kW]", "Position X [m]", "Position Y [m]",
                           "Vehicle Heading [Deg]", "Change in Heading [Deg/s]", "Inst. Corner Radius [m]", "U:Slip"}));

    Dialog tk7(Family::TK7);
    const QStringList listed = names(tk7.model);
    EXPECT_TRUE(listed.contains("GPS Speed [mph]"));
    EXPECT_TRUE(listed.contains("Track Side Beacon [-]"));
    // These channels never appear in the list for this build.
    for (const char *never : {"Wheel Speed [mph]", "Wheel Speed [kph]", "Time [s]", "GPS Speed [kph]", "Distance [km]"})
        EXPECT_FALSE(listed.contains(never)) << never;
}

TEST(SelectVariables, OkWithoutRunsStoresTheKeysAndRebuildsTheTableWithoutAsking)
{
    Dialog d(Family::TK7);
    // Everything is cleared first, then two channels are picked and the beacon is switched off.
    d.model.ReSetAllVars_Click();
    for (const char *on : {"Torque [N m]", "Position X [m]"})
        select(d.model, on, true);
    select(d.model, "Track Side Beacon [-]", false);
    // NumRuns is left at its default here, so no question is shown and nothing is reprocessed.
    EXPECT_TRUE(d.model.Okay_Click(d.t.ctx()));

    EXPECT_TRUE(d.closed);
    EXPECT_TRUE(d.t.prompts().shown.isEmpty()) << d.t.prompts().shown.join('\n').toStdString();
    EXPECT_EQ(d.reprocesses, 0);
    EXPECT_EQ(d.key("Torque [N m]"), -1);
    // Engine speed keeps key 0 but still ends up active, as a dependency of the selected torque
    // channel.
    EXPECT_EQ(d.key("Engine Speed [rpm]"), 0);
    // The beacon's key stays 0 as deselected, yet the table keeps the beacon on.
    EXPECT_EQ(d.key("Track Side Beacon [-]"), 0);
    // Dependencies and the always-on beacon win over the entries.
    const ChannelTable &v = d.t.ctx().vars;
    for (int c : {ch::TorqueNm, ch::EngineSpeed, ch::PositionX, ch::PositionY, ch::Beacon})
        EXPECT_TRUE(v.active(c)) << c;
    EXPECT_FALSE(v.active(ch::Gear));
    // Channels that are not listed never get a key.
    const QByteArray file = TempDir::read(d.cfg());
    for (const char *absent : {"\"Time [s]\"", "\"Wheel Speed [kph]\"", "\"Distance [km]\""})
        EXPECT_FALSE(file.contains(absent)) << absent;
}

TEST(SelectVariables, WithRunsTheQuestionDecides)
{
    // Cancel: every key as it was, the dialog stays open.
    Dialog d(Family::TK40);
    // With one run loaded, OK must ask before anything is stored.
    d.t.ctx().store.NumRuns = 1;
    // Gear starts unselected so the later OK shows its key turning to -1 after SetAllVars_Click.
    SetConfig(d.t.ctx(), d.cfg(), "Gear [-]", 0);
    const QByteArray before = TempDir::read(d.cfg());
    d.model.SetAllVars_Click();
    // Queued answers are consumed by the questions in turn.
    d.t.prompts().answers = {Answer::Cancel};
    EXPECT_FALSE(d.model.Okay_Click(d.t.ctx()));
    EXPECT_FALSE(d.closed);
    // After Cancel the file must be byte-for-byte unchanged.
    EXPECT_EQ(TempDir::read(d.cfg()), before);
    EXPECT_EQ(d.reprocesses, 0);
    ASSERT_EQ(d.t.prompts().shown.size(), 1);
    EXPECT_EQ(d.t.prompts().shown[0], "ask: To change the variables available, all the runs will need reprocessing, "
                                      "do you wish to continue?");

    // OK: stored, rebuilt, reprocessed once.
    d.t.prompts().answers = {Answer::Ok};
    // The same model is confirmed again, now answering OK, and reprocessing happens exactly once.
    EXPECT_TRUE(d.model.Okay_Click(d.t.ctx()));
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(d.key("Gear [-]"), -1);
    EXPECT_TRUE(d.t.ctx().vars.active(ch::Gear));
    EXPECT_EQ(d.reprocesses, 1);
}

TEST(SelectVariables, AnUnwritableConfigurationIsToldAndNothingIsAskedOrReprocessed)
{
    Dialog d(Family::TK40);
    d.t.ctx().store.NumRuns = 2;
    const QByteArray before = TempDir::read(d.cfg());
    // Owner read-only permission makes the configuration file unwritable.
    QFile(d.cfg()).setPermissions(QFileDevice::ReadOwner);
    d.model.SetAllVars_Click();
    EXPECT_FALSE(d.model.Okay_Click(d.t.ctx()));
    // Even with two runs, the only prompt is the notice: the write failure is found before any
    // question is asked.
    EXPECT_EQ(d.t.prompts().shown,
              (QStringList{"notice: The configuration files cannot be written, your changes have not been saved"}));
    EXPECT_EQ(TempDir::read(d.cfg()), before);
    EXPECT_EQ(d.reprocesses, 0);
    EXPECT_FALSE(d.closed);
}
