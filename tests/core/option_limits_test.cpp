/*
 * Checks that the hardware and common option limits force configuration keys and window controls
 * according to the logger family and vehicle kind. Keys are seeded through SetConfig, the limits
 * are applied, and the results are read back with GetConfig. Window controls are checked through
 * RecordingWindow, which logs each change a registered window receives. Only windows registered by
 * name receive changes, and a read-only analysis file keeps its keys while its controls still
 * change.
 */
#include "core/OptionLimits.h"

#include "core/ConfigFiles.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Records the control changes a window is asked for.
class RecordingWindow : public ManagedWindow {
public:
    QStringList changes;
    void closeWindow() override {}
    void changeControl(const QString &control, int element, ControlChange change) override
    {
        // Indexed by the integer value of ControlChange, so this order must follow the enum's
        // order. An entry reads like SSTab1(0) TabUnavailable.
        static const char *names[] = {"Hide", "Show", "Disable", "Enable", "Untick", "Tick", "TabUnavailable"};
        changes << QStringLiteral("%1(%2) %3").arg(control).arg(element).arg(names[int(change)]);
    }
};

// Expected values of the four keys that differ between cases.
struct Keys {
    float trustAccels, useRaw, distance, useWheel;
};

} // namespace

TEST(ApplyHardwareOptionLimits, ForcedKeysPerFamilyAndVehicle)
{
    // Starting values: every limited key set to 2 so each forced write shows.
    const struct { Family f; Vehicle v; Keys k; } cases[] = {
        {Family::TK40, Vehicle::Car, {2, 2, 2, 2}},  {Family::KM60, Vehicle::Car, {0, 0, 2, 2}},
        {Family::TK7, Vehicle::Car, {2, 2, 2, 0}},   {Family::KW60, Vehicle::Car, {2, 2, 2, 0}},
        {Family::TK40, Vehicle::Kart, {0, 0, 1, 0}}, {Family::TK40, Vehicle::Bike, {0, 1, 2, 2}},
        {Family::TK40, Vehicle::Boat, {0, 1, 2, 2}}, {Family::KM60, Vehicle::Bike, {0, 1, 2, 2}},
        {Family::TK7, Vehicle::Kart, {0, 0, 1, 0}},  {Family::KW60, Vehicle::Boat, {0, 1, 2, 0}},
    };
    // Across the table: TK40 with a car keeps all four at 2; KM60 forces TrustAccels and
    // UseRawGPSData to 0; TK7 and KW60 force UseWheelForRpm to 0; a kart forces DistanceMode to 1
    // and UseWheelForRpm to 0; a bike or boat forces TrustAccels to 0 and UseRawGPSData to 1.
    for (const auto &c : cases) {
        TestContext t(c.f, c.v);
        const QString a = t.ctx().paths.AnalysisCfgPath, car = t.ctx().paths.CarCfgPath;
        for (const char *key : {"TrustAccels", "UseRawGPSData", "DistanceMode", "MappingMode", "PowerSpeedSource", "AllDataOntoTrack"})
            SetConfig(t.ctx(), a, key, 2);
        SetConfig(t.ctx(), car, "UseWheelForRpm", 2);
        ApplyHardwareOptionLimits(t.ctx());
        const std::string what = (familyPrefix(c.f) + " " + QString::number(int(c.v))).toStdString();
        EXPECT_EQ(GetConfig(t.ctx(), a, "TrustAccels"), c.k.trustAccels) << what;
        EXPECT_EQ(GetConfig(t.ctx(), a, "UseRawGPSData"), c.k.useRaw) << what;
        EXPECT_EQ(GetConfig(t.ctx(), a, "DistanceMode"), c.k.distance) << what;
        EXPECT_EQ(GetConfig(t.ctx(), car, "UseWheelForRpm"), c.k.useWheel) << what;
        // These three keys take the same value in every case listed.
        EXPECT_EQ(GetConfig(t.ctx(), a, "MappingMode"), 0) << what;
        EXPECT_EQ(GetConfig(t.ctx(), a, "PowerSpeedSource"), 1) << what;
        EXPECT_EQ(GetConfig(t.ctx(), a, "AllDataOntoTrack"), 0) << what;
    }
}

TEST(ApplyCommonOptionLimits, DistanceModeZeroOrMissingBecomesOne)
{
    for (float start : {0.0f, 1.0f, 2.0f}) {
        TestContext t;
        // A start of 0 writes nothing, so that case checks a missing key, which also becomes 1.
        if (start != 0)
            SetConfig(t.ctx(), t.ctx().paths.AnalysisCfgPath, "DistanceMode", start);
        ApplyCommonOptionLimits(t.ctx());
        EXPECT_EQ(GetConfig(t.ctx(), t.ctx().paths.AnalysisCfgPath, "DistanceMode"), start == 0 ? 1.0f : start);
    }
}

TEST(ApplyHardwareOptionLimits, ChangesControlsOnlyOfLoadedWindows)
{
    TestContext t(Family::TK40, Vehicle::Boat);
    RecordingWindow analysis, car, main;
    t.ctx().windows.registerWindow("frmAnalysisOptions", &analysis);
    t.ctx().windows.registerWindow("frmCarOptions", &car);
    t.ctx().windows.registerWindow("frmMain", &main);
    // Each window's list is compared whole and in order, so repeated Hide entries must stay in the
    // expected lists.
    ApplyHardwareOptionLimits(t.ctx());
    EXPECT_EQ(car.changes, (QStringList{"TK7WheelSpdFrame(-1) Hide", "TK7WheelSpdFrame(-1) Hide",
                                        "TK40WheelSpdFrame(-1) Hide", "SSTab1(0) TabUnavailable",
                                        "TK40WheelSpdFrame(-1) Hide", "TK40WheelSpdFrame(-1) Disable"}));
    EXPECT_EQ(analysis.changes, (QStringList{"SSTab1(1) TabUnavailable", "SSTab1(3) TabUnavailable",
                                             "PowerSpeedFrame(-1) Hide", "PowerSpeedFrame(-1) Disable",
                                             "DistanceOption(0) Hide", "DistanceOption(0) Disable",
                                             "MappingSourceFrame(-1) Hide", "MappingMode(0) Tick",
                                             "AllDataOntoTrack(-1) Hide"}));
    EXPECT_EQ(main.changes, (QStringList{"MnuExportRaw(-1) Hide", "MnuExportRaw(-1) Disable", "mnuRefOptions(-1) Hide"}));

    TestContext d(Family::TK40, Vehicle::Car);
    // With debug on, raw export is shown and enabled for a TK40 car. Only the first two entries
    // are compared.
    d.setDebug(true);
    RecordingWindow main2;
    d.ctx().windows.registerWindow("frmMain", &main2);
    ApplyHardwareOptionLimits(d.ctx());
    EXPECT_EQ(main2.changes.mid(0, 2), (QStringList{"MnuExportRaw(-1) Show", "MnuExportRaw(-1) Enable"}));
}

TEST(ApplyHardwareOptionLimits, ReadOnlyAnalysisFileKeepsItsKeys)
{
    TestContext t(Family::TK40, Vehicle::Kart);
    const QString a = t.ctx().paths.AnalysisCfgPath;
    SetConfig(t.ctx(), a, "DistanceMode", 2);
    // Owner-read-only permission makes the analysis file unwritable, so the kart limit of
    // DistanceMode 1 is not stored. The window still has tab 2 made unavailable.
    QFile(a).setPermissions(QFileDevice::ReadOwner);
    RecordingWindow analysis;
    t.ctx().windows.registerWindow("frmAnalysisOptions", &analysis);
    ApplyHardwareOptionLimits(t.ctx());
    EXPECT_EQ(GetConfig(t.ctx(), a, "DistanceMode"), 2);
    EXPECT_TRUE(analysis.changes.contains("SSTab1(2) TabUnavailable"));
}
