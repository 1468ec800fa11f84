/*
 * Tests the vehicle options dialog model. Form_Load reads the car config file into text boxes and
 * ticks, then applies the limits of the build. Okay_Click writes the values back in a fixed key
 * order, asks for runs to be re-processed and closes the dialog. CalcOffsets_Click derives
 * mounting angles from run 1 without writing anything. The Dialog fixture builds a context for one
 * family and vehicle, calls SetAvailableVars, and hooks closeDialog to a flag; load() must run
 * before the model's fields are read.
 */
#include "processing/VehicleOptions.h"

#include "OptionFiles.h"
#include "StepRuns.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The vehicle options dialog of a build, loaded.
struct Dialog {
    explicit Dialog(Family f, Vehicle v = Vehicle::Car) : t(f, v)
    {
        SetAvailableVars(t.ctx());
        // Okay_Click and the window registry both close the dialog through this callback, and
        // tests check the closed flag.
        model.closeDialog = [this] { closed = true; };
    }
    Dialog &load()
    {
        model.Form_Load(t.ctx());
        return *this;
    }
    QString car() { return t.ctx().paths.CarCfgPath; }
    float key(const QString &k) { return GetConfig(t.ctx(), car(), k); }
    void set(const QString &k, float v) { SetConfig(t.ctx(), car(), k, v); }

    TestContext t;
    VehicleOptionsModel model;
    bool closed = false;
};

// The first eight keys written, in order, for every build.
QStringList gearsAndDrive()
{
    return {"GearRatioVal1", "GearRatioVal2", "GearRatioVal3", "GearRatioVal4",
            "GearRatioVal5", "GearRatioVal6", "GearRatioVal7", "FinalDriveRat"};
}

// These are the keys written after the build's wheel keys: nine settings and then Car Constant1 to
// Car Constant10, 19 keys in all.
QStringList afterWheel()
{
    QStringList keys = {"IgntionPulsesRev",       "CdaVal",          "RollingVal",     "CarMass",
                        "AutoZeroAccelerometers", "LongAccelOffset", "LatAccelOffset", "ReverseAccels",
                        "UseWheelForRpm"};
    for (int i = 1; i <= 10; ++i)
        keys << QStringLiteral("Car Constant%1").arg(i);
    return keys;
}

} // namespace

TEST(VehicleOptions, EmptyFileShowsZerosAndOkWritesTheBuildsKeysInOrder)
{
    const struct {
        Family family;
        QStringList wheelKeys;
    } cases[] = {
        {Family::TK40, {"WheelPulsesRev", "DrivenRollingCircVal"}},
        {Family::TK7, {"WheelSpeedFormula"}},
        {Family::KW60, {}},
    };
    for (const auto &c : cases) {
        Dialog d(c.family);
        d.load();
        const VehicleOptionsModel &m = d.model;
        const std::string build = familyPrefix(c.family).toStdString();
        for (const QString &box : {m.GearRatioVal[0], m.GearRatioVal[6], m.FinalDriveRat, m.IgntionPulsesRev,
                                   m.WheelPulsesRev, m.DrivenRollingCircVal, m.LatAccelOffset, m.LongAccelOffset,
                                   m.CarMass, m.RollingVal, m.CdaVal, m.Constants[0], m.Constants[9]})
            EXPECT_EQ(box, "0") << build;
        EXPECT_EQ(m.WheelSpeedFormulaTxtBox, "") << build;
        EXPECT_FALSE(m.AutoZeroAccelerometers || m.ReverseAccels || m.UseWheelForRpm) << build;

        // The option limits of TK7 and KW60 write UseWheelForRpm as the dialog loads.
        QFile::remove(d.car());
        QFile(d.car()).open(QIODevice::WriteOnly);
        ASSERT_TRUE(d.model.Okay_Click(d.t.ctx()));
        EXPECT_TRUE(d.closed);
        const QStringList keys = gearsAndDrive() + c.wheelKeys + afterWheel();
        EXPECT_EQ(fileKeys(d.car()), keys) << build;
        // Every number 0, the formula empty.
        const QByteArray file = TempDir::read(d.car());
        // Every numeric key is written as "0". The empty formula key is not counted. For example,
        // TK7 writes 8 + 1 + 19 = 28 keys, of which 27 are zeros; TK40 writes 29 zeros.
        EXPECT_EQ(file.count("\",\"0\"\r\n"), keys.size() - c.wheelKeys.contains("WheelSpeedFormula")) << build;
        EXPECT_EQ(d.t.prompts().texts(),
                  (QStringList{"You will have to re-process the runs to make use of any changes you made"}));
    }
}

TEST(VehicleOptions, StoredValuesAreShownAndTypedTextIsReadAsANumber)
{
    Dialog d(Family::TK7);
    d.set("GearRatioVal2", 2.05f);
    d.set("Car Constant3", -0.5f);
    d.set("ReverseAccels", 1);
    // A stored 2 does not round to 1, so the box is shown unticked, and Okay then writes 0.
    d.set("AutoZeroAccelerometers", 2); // only a value rounding to 1 ticks the box
    SetConfigString(d.t.ctx(), d.car(), "WheelSpeedFormula", "VAR_38*0.1");
    d.load();
    EXPECT_EQ(d.model.GearRatioVal[1], "2.05");
    EXPECT_EQ(d.model.Constants[2], "-0.5");
    EXPECT_TRUE(d.model.ReverseAccels);
    EXPECT_FALSE(d.model.AutoZeroAccelerometers);
    EXPECT_EQ(d.model.WheelSpeedFormulaTxtBox, "VAR_38*0.1");
    EXPECT_EQ(d.model.VarNames, (std::vector<std::pair<QString, QString>>{{"VAR_38", "Frequency 1 [Hz]"},
                                                                          {"VAR_39", "Frequency 2 [Hz]"},
                                                                          {"VAR_40", "Frequency 3 [Hz]"},
                                                                          {"VAR_41", "Frequency 4 [Hz]"}}));

    d.model.Constants[2] = "";        // an empty cell is 0
    d.model.Constants[3] = "1,5";     // either decimal sign
    // Text around the number is dropped, and 750 is stored.
    d.model.CarMass = "about 750 kg"; // whatever GetVal makes of it
    d.model.WheelSpeedFormulaTxtBox = "VAR_39 * 2";
    ASSERT_TRUE(d.model.Okay_Click(d.t.ctx()));
    EXPECT_EQ(d.key("Car Constant3"), 0);
    EXPECT_EQ(d.key("Car Constant4"), 1.5f);
    EXPECT_EQ(d.key("CarMass"), 750);
    EXPECT_EQ(d.key("AutoZeroAccelerometers"), 0);
    EXPECT_EQ(d.key("ReverseAccels"), 1);
    EXPECT_EQ(GetConfigString(d.t.ctx(), d.car(), "WheelSpeedFormula"), "VAR_39 * 2");
    // The formula key was written first with SetConfigString, and Okay_Click leaves it in first
    // place.
    EXPECT_EQ(fileKeys(d.car()).first(), "WheelSpeedFormula") << "a text keeps its place";
}

TEST(VehicleOptions, CancelAndAnUnwritableConfigurationLeaveTheFile)
{
    Dialog cancelled(Family::TK40);
    cancelled.set("CarMass", 900);
    const QByteArray before = TempDir::read(cancelled.car());
    cancelled.load();
    cancelled.model.CarMass = "1200";
    cancelled.model.GearRatioVal[0] = "3";
    // Cancel closes the window and writes nothing.
    EXPECT_EQ(TempDir::read(cancelled.car()), before);

    Dialog locked(Family::TK40);
    locked.set("CarMass", 900);
    const QByteArray lockedBefore = TempDir::read(locked.car());
    locked.load();
    locked.model.CarMass = "1200";
    // With the analysis file read-only, Okay_Click returns false, the dialog stays open and the
    // car file is unchanged.
    QFile(locked.t.ctx().paths.AnalysisCfgPath).setPermissions(QFileDevice::ReadOwner);
    EXPECT_FALSE(locked.model.Okay_Click(locked.t.ctx()));
    EXPECT_FALSE(locked.closed);
    EXPECT_EQ(TempDir::read(locked.car()), lockedBefore);
    EXPECT_EQ(locked.t.prompts().texts(),
              (QStringList{"The configuration files cannot be written, your changes have not been saved"}));
}

TEST(VehicleOptions, AutoZeroShowsTheManualAnglesOnlyWhileUnticked)
{
    const QStringList inside = {"LatAccelOffset", "LongAccelOffset", "CalcOffsets"};
    // Opened ticked: frame hidden; unticking shows it, its contents stay disabled.
    Dialog ticked(Family::TK40);
    ticked.set("AutoZeroAccelerometers", 1);
    ticked.load();
    // Opened ticked, the manual angle frame is hidden; unticking shows it, but its three controls
    // stay disabled. Opened unticked, the frame hides and shows with the tick, and its controls
    // stay enabled.
    const DialogControls &c = ticked.model.controls;
    EXPECT_TRUE(ticked.model.AutoZeroAccelerometers);
    EXPECT_FALSE(c.visible("ManualAngleFrame"));
    ticked.model.AutoZeroAccelerometers = false;
    ticked.model.AutoZeroAccelerometers_Click();
    EXPECT_TRUE(c.visible("ManualAngleFrame"));
    for (const QString &w : inside)
        EXPECT_FALSE(c.enabled(w)) << w.toStdString();

    // Opened unticked: ticking hides, unticking shows, everything enabled.
    Dialog unticked(Family::TK40);
    unticked.load();
    const DialogControls &u = unticked.model.controls;
    unticked.model.AutoZeroAccelerometers = true;
    unticked.model.AutoZeroAccelerometers_Click();
    EXPECT_FALSE(u.visible("ManualAngleFrame"));
    unticked.model.AutoZeroAccelerometers = false;
    unticked.model.AutoZeroAccelerometers_Click();
    EXPECT_TRUE(u.visible("ManualAngleFrame"));
    for (const QString &w : inside)
        EXPECT_TRUE(u.enabled(w)) << w.toStdString();
}

TEST(VehicleOptions, OptionLimitsOfTheBuildApplyAfterLoading)
{
    // TK7: its own wheel frame; the engine-speed tick hidden, cleared and stored as 0.
    Dialog tk7(Family::TK7);
    tk7.set("UseWheelForRpm", 1);
    tk7.load();
    EXPECT_TRUE(tk7.model.controls.visible("TK7WheelSpdFrame"));
    EXPECT_FALSE(tk7.model.controls.visible("TK40WheelSpdFrame"));
    EXPECT_FALSE(tk7.model.controls.visible("UseWheelForRpm"));
    EXPECT_FALSE(tk7.model.UseWheelForRpm);
    // The TK7 limits store 0 during load, before any Okay click.
    EXPECT_EQ(tk7.key("UseWheelForRpm"), 0);

    // TK40: the pulse frame follows the engine-speed tick (greyed by the
    // limits of every build); its values are written whether shown or not.
    Dialog tk40(Family::TK40);
    tk40.set("WheelPulsesRev", 4);
    tk40.load();
    const DialogControls &c = tk40.model.controls;
    EXPECT_FALSE(c.visible("TK7WheelSpdFrame"));
    EXPECT_TRUE(c.visible("TK40WheelSpdFrame"));
    // Visible but disabled. Ticking UseWheelForRpm hides it, and Okay still writes WheelPulsesRev
    // = 4.
    EXPECT_FALSE(c.enabled("TK40WheelSpdFrame"));
    tk40.model.UseWheelForRpm = true;
    tk40.model.UseWheelForRpm_Click();
    EXPECT_FALSE(c.visible("TK40WheelSpdFrame"));
    ASSERT_TRUE(tk40.model.Okay_Click(tk40.t.ctx()));
    EXPECT_EQ(tk40.key("WheelPulsesRev"), 4);
    EXPECT_EQ(tk40.key("UseWheelForRpm"), 1);

    // Boat: no gears tab.
    Dialog boat(Family::KW60, Vehicle::Boat);
    boat.load();
    // For a boat, tab 0 (gears) is unavailable, yet currentTab stays 0.
    EXPECT_FALSE(boat.model.controls.tabAvailable(0));
    EXPECT_TRUE(boat.model.controls.tabAvailable(1));
    EXPECT_EQ(boat.model.currentTab, 0);
}

TEST(VehicleOptions, RegisteredWhileLoadedAndClosedByTheRegistry)
{
    Dialog d(Family::TK40);
    EXPECT_FALSE(d.t.ctx().windows.IsFormLoaded("frmCarOptions"));
    // Loading registers the form as "frmCarOptions". closeIfLoaded then calls closeDialog and
    // removes it from the registry.
    d.load();
    EXPECT_TRUE(d.t.ctx().windows.IsFormLoaded("frmCarOptions"));
    d.t.ctx().windows.closeIfLoaded("frmCarOptions");
    EXPECT_TRUE(d.closed);
    EXPECT_FALSE(d.t.ctx().windows.IsFormLoaded("frmCarOptions"));
}

TEST(VehicleOptions, MissingFileIsReportedAndShowsZeros)
{
    Dialog d(Family::KW60);
    QFile::remove(d.car());
    d.load();
    // The prompt names the missing path, the boxes show zeros, and the file exists afterwards.
    EXPECT_EQ(d.t.prompts().texts().first(), "A system file cannot be found\r\n" + d.car());
    EXPECT_EQ(d.model.CarMass, "0");
    EXPECT_TRUE(QFile::exists(d.car()));
}

// Offsets need at least 100 rows and a run processed with LongAccelOffset 0. Angles are asin of
// the mean acceleration, in degrees to three decimals: asin(0.05) gives 2.866 and asin(-0.1) gives
// -5.739. On refusal the boxes show 0.000.
TEST(VehicleOptions, CalcOffsetsFillsTheAngleBoxesAndWritesNothing)
{
    // What run 1 holds: none, a processed run with a manual offset, or one
    // mounted at asin(0.05) lateral and asin(-0.1) longitudinal.
    const struct { int32_t rows; float offset; const char *lat, *lon; QStringList notices; } cases[] = {
        {0, 0, "0.000", "0.000", {"To calculate offset, the first run must contain at least 100 data samples"}},
        {200, 1.5f, "0.000", "0.000", {"To calculate offset, the first run must have been processed with no manual offsets"}},
        {200, 0, "2.866", "-5.739", {}},
    };
    for (const auto &c : cases) {
        StepContext s;
        s.car("LongAccelOffset", c.offset);
        if (c.rows > 0) {
            const int32_t r = s.addRun(c.rows);
            s.fill(r, ch::AccelLat, [](int32_t) { return 0.05; });
            s.fill(r, ch::AccelLong, [](int32_t) { return -0.1; });
        }
        VehicleOptionsModel m;
        m.Form_Load(s.ctx());
        const QByteArray before = TempDir::read(s.ctx().paths.CarCfgPath);
        // Clears prompts from loading so that only CalcOffsets_Click's notices are compared.
        s.t.prompts().shown.clear();
        m.CalcOffsets_Click(s.ctx());
        EXPECT_EQ(m.LatAccelOffset, c.lat) << c.rows << " " << c.offset;
        EXPECT_EQ(m.LongAccelOffset, c.lon) << c.rows << " " << c.offset;
        EXPECT_EQ(s.notices(), c.notices);
        EXPECT_EQ(TempDir::read(s.ctx().paths.CarCfgPath), before);
    }
}
