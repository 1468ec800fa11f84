/*
 * Tests for the analysis options dialog model, run without widgets. The model maps stored numbers
 * to choices, loads them from the analysis configuration, builds a filter grid over the build's
 * available channels, and writes everything back on Okay. Each test sets keys in the file first,
 * then calls load, then Okay_Click, because Form_Load reads the file only once and Okay_Click
 * writes the file that the checks read back.
 */
#include "processing/AnalysisOptions.h"

#include "OptionFiles.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The analysis options dialog of a build over its channel table.
struct Dialog {
    // The channel table is filled before any load so that the filter grid has rows to list, and
    // the close callback only records that Okay asked to close.
    explicit Dialog(Family f = Family::TK40, Vehicle v = Vehicle::Car) : t(f, v)
    {
        SetAvailableVars(t.ctx());
        model.closeDialog = [this] { closed = true; };
    }
    // Returns the fixture so a test can chain calls; only keys set before this call are seen by
    // Form_Load.
    Dialog &load()
    {
        model.Form_Load(t.ctx());
        return *this;
    }
    QString cfg() { return t.ctx().paths.AnalysisCfgPath; }
    // Reads the file itself, not the model, so checks see what Okay_Click actually wrote.
    float key(const QString &k) { return GetConfig(t.ctx(), cfg(), k); }
    void set(const QString &k, float v) { SetConfig(t.ctx(), cfg(), k, v); }

    TestContext t;
    AnalysisOptionsModel model;
    bool closed = false;
};

} // namespace

TEST(AnalysisOptions, StoredValuesShowAsTheirChoice)
{
    using M = AnalysisOptionsModel;
    // In this table, 1.5 and -1 give the same choices as 4, so a stored value that matches no
    // choice falls back the same way an out-of-range one does.
    const struct {
        float stored;
        int mapping, distance, powerSpeed, hp, unit;
    } cases[] = {
        // stored   MappingMode DistanceMode PowerSpeedSource HPCorrection PowerUnit
        {0.0f, 0, 0, 0, 4, 2}, {1.0f, 1, 1, 1, 1, 1}, {2.0f, 2, 2, 0, 2, 2},  {3.0f, 0, 1, 0, 3, 2},
        {4.0f, 0, 1, 0, 4, 2}, {1.5f, 0, 1, 0, 4, 2}, {-1.0f, 0, 1, 0, 4, 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(M::mappingChoice(c.stored), c.mapping) << c.stored;
        EXPECT_EQ(M::distanceChoice(c.stored), c.distance) << c.stored;
        EXPECT_EQ(M::powerSpeedChoice(c.stored), c.powerSpeed) << c.stored;
        EXPECT_EQ(M::hpCorrectionChoice(c.stored), c.hp) << c.stored;
        EXPECT_EQ(M::powerUnitChoice(c.stored), c.unit) << c.stored;
    }
}

TEST(AnalysisOptions, EmptyFileWritesTheDefaultsAndZeroFiltersInOrder)
{
    Dialog d;
    // As the dialog opens on an empty file, before the limits write their keys.
    QFile::remove(d.cfg());
    // Leaves an existing file with no keys, so every value the dialog shows is its default.
    QFile(d.cfg()).open(QIODevice::WriteOnly);
    d.load();
    const AnalysisOptionsModel &m = d.model;
    EXPECT_EQ(m.MappingMode, 0);
    EXPECT_EQ(m.DistanceOption, 0);
    EXPECT_EQ(m.PowerSpeedSource, 0);
    EXPECT_EQ(m.HPCorrection, 4);
    EXPECT_EQ(m.PowerUnit, 2);
    EXPECT_FALSE(m.TrustAccels || m.UseRawGpsData || m.AllDataOntoTrack);
    EXPECT_EQ(m.currentTab, 0);

    ASSERT_TRUE(d.model.Okay_Click(d.t.ctx()));
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(d.t.prompts().texts(),
              (QStringList{"You will have to re-process the runs to make use of any changes you made"}));
    const QStringList keys = fileKeys(d.cfg());
    const QStringList tail = {"HPCorrection", "PowerUnit"};
    QStringList expected = tail;
    for (const auto &row : m.filters)
        for (const QString &prefix : AnalysisOptionsModel::filterKeyPrefixes())
            expected << prefix + row.name;
    expected << QStringList{"MappingMode",      "TrustAccels",  "UseRawGPSData",
                            "AllDataOntoTrack", "DistanceMode", "PowerSpeedSource"};
    // Only keys from HPCorrection on are compared, since keys earlier in the file are outside this
    // order. The expected order is the two power keys, then every filter row with each prefix,
    // then the six option keys.
    EXPECT_EQ(keys.mid(keys.indexOf("HPCorrection")), expected);
    EXPECT_EQ(d.key("HPCorrection"), 4);
    EXPECT_EQ(d.key("PowerUnit"), 2);
    EXPECT_EQ(d.key("DistanceMode"), 0);
    EXPECT_EQ(d.key("PowerSpeedSource"), 0);
    // Filters nobody set are still written, as 0.
    EXPECT_EQ(d.key("MaxPos_Speed [kph]"), 0);
}

TEST(AnalysisOptions, FilterGridListsTheAvailableChannelsButNeverTime)
{
    Dialog d(Family::KM60);
    d.set("TimeFilt_Speed [kph]", 0.25f);
    d.set("MinPos_Time [s]", 5);
    // Engine Speed has no row in a KM60 grid, so this key must survive Okay untouched.
    d.set("RateFilt_Engine Speed [rpm]", 9); // not a KM60 channel
    d.load();
    QStringList names;
    for (const auto &row : d.model.filters)
        names << row.name;
    EXPECT_EQ(names,
              (QStringList{"Accel Longitudinal [g]", "Accel/Brake Flag [-]", "Accel Lateral [g]", "Accel Total [g]",
                           "Speed [mph]", "Speed [kph]", "Distance [km]", "Distance [miles]", "Distance [m]",
                           "Distance [ft]", "Power [hp]", "Power [kW]", "Position X [m]", "Position Y [m]",
                           "Vehicle Heading [Deg]", "Change in Heading [Deg/s]", "Inst. Corner Radius [m]"}));
    // Row 5 is Speed [kph]; its first column holds the stored TimeFilt value, shown as text.
    EXPECT_EQ(d.model.filters[5].values, (std::array<QString, 4>{"0.25", "0", "0", "0"}));

    // Typing: each change shows the number the text reads as.
    const struct {
        const char *typed, *shown;
    } typing[] = {
        {"0", "0"}, {"0.", "0"}, {"0.0", "0"}, {"0.05", "0.05"}, {"1,5", "1.5"}, {"", "0"}, {"-3 m/s", "-3"},
    };
    // Each edit goes to row 5, column 1. A comma reads as a decimal point, empty text shows 0, and
    // text after the number is dropped.
    for (const auto &c : typing) {
        d.model.setFilterText(5, 1, c.typed);
        EXPECT_EQ(d.model.filters[5].values[1], c.shown) << c.typed;
    }
    d.model.setFilterText(0, 3, "12.5");
    ASSERT_TRUE(d.model.Okay_Click(d.t.ctx()));
    // The last edit, "-3 m/s", is saved as -3 under RateFilt, and row 0 column 3 is saved under
    // MaxPos.
    EXPECT_EQ(d.key("RateFilt_Speed [kph]"), -3);
    EXPECT_EQ(d.key("MaxPos_Accel Longitudinal [g]"), 12.5f);
    EXPECT_EQ(d.key("TimeFilt_Speed [kph]"), 0.25f);
    // Keys of channels that were not listed stay as they were.
    EXPECT_EQ(d.key("MinPos_Time [s]"), 5);
    EXPECT_EQ(d.key("RateFilt_Engine Speed [rpm]"), 9);
    EXPECT_FALSE(fileKeys(d.cfg()).contains("TimeFilt_Time [s]"));
}

TEST(AnalysisOptions, StoredChoicesAreWrittenBackAsShownUnlessTheLimitsForceThem)
{
    Dialog d(Family::TK40, Vehicle::Car);
    d.set("HPCorrection", 0);
    d.set("PowerUnit", 0);
    // Stored 1.5 shows as choice 1 and is written back as 1. HPCorrection 0, PowerUnit 0 and
    // MappingMode 3 come back as 4, 2 and 0, the same as in the table above.
    d.set("DistanceMode", 1.5f);
    d.set("MappingMode", 3);
    d.set("TrustAccels", 1);
    d.load();
    EXPECT_TRUE(d.model.TrustAccels);
    EXPECT_EQ(d.model.DistanceOption, 1);
    ASSERT_TRUE(d.model.Okay_Click(d.t.ctx()));
    EXPECT_EQ(d.key("HPCorrection"), 4);
    EXPECT_EQ(d.key("PowerUnit"), 2);
    EXPECT_EQ(d.key("DistanceMode"), 1);
    EXPECT_EQ(d.key("MappingMode"), 0);
    EXPECT_EQ(d.key("TrustAccels"), 1);

    // Kart: Power and Distance tabs unavailable, the GPS boxes hidden and cleared.
    Dialog kart(Family::TK40, Vehicle::Kart);
    kart.set("TrustAccels", 1);
    kart.set("DistanceMode", 2);
    kart.load();
    const DialogControls &c = kart.model.controls;
    EXPECT_FALSE(c.tabAvailable(1));
    EXPECT_FALSE(c.tabAvailable(2));
    EXPECT_TRUE(c.tabAvailable(3));
    EXPECT_FALSE(kart.model.TrustAccels);
    EXPECT_FALSE(c.visible("TrustAccels"));
    EXPECT_FALSE(c.enabled("UseRawGpsData"));
    EXPECT_FALSE(c.visible("PowerSpeedFrame"));
    EXPECT_FALSE(c.visible("DistanceOption", 0));
    EXPECT_TRUE(c.visible("DistanceOption", 1));
    EXPECT_FALSE(c.visible("MappingSourceFrame"));
    // The model keeps showing the stored 2 while the file already holds 1.
    EXPECT_EQ(kart.model.DistanceOption, 2) << "shown as stored; the limits change the file";
    EXPECT_EQ(kart.key("DistanceMode"), 1);
}

TEST(AnalysisOptions, AnUnwritableConfigurationIsToldInsteadOfTheReprocessNotice)
{
    Dialog d;
    d.load();
    const QByteArray before = TempDir::read(d.cfg());
    // With owner-read-only permission the write fails, so Okay returns false, the dialog stays
    // open and the file is byte-for-byte unchanged.
    QFile(d.cfg()).setPermissions(QFileDevice::ReadOwner);
    d.model.setFilterText(0, 0, "1");
    EXPECT_FALSE(d.model.Okay_Click(d.t.ctx()));
    EXPECT_FALSE(d.closed);
    EXPECT_EQ(TempDir::read(d.cfg()), before);
    EXPECT_EQ(d.t.prompts().texts(),
              (QStringList{"The configuration files cannot be written, your changes have not been saved"}));
}

TEST(AnalysisOptions, ValueColumnsShareTheGridWidthLeftOfTheNames)
{
    // All four cases fit a quarter of the width left after 2875 twips: 10875 gives 8000/4 = 2000,
    // and 10879 gives 2001.
    EXPECT_EQ(AnalysisOptionsModel::filterValueColumnWidth(10875), 2000);
    EXPECT_EQ(AnalysisOptionsModel::filterValueColumnWidth(10879), 2001);
    // Halves go to the even twip, as the program rounds.
    EXPECT_EQ(AnalysisOptionsModel::filterValueColumnWidth(10877), 2000);
    EXPECT_EQ(AnalysisOptionsModel::filterValueColumnWidth(10881), 2002);
}
