/*
 * Tests how SetBuildFlags turns an optional BuildOptions.cfg and command-line tags into the
 * build's hardware family, vehicle, debug and interp modes, and how BuildIdString reports them.
 * Each table case gets a fresh TestContext and writes the file only when options is non-null. It
 * then checks the flags, that exactly one family flag and one vehicle flag are set, and that the
 * autoload output is cleared. Two more tests cover the <F:...> autoload tag: a name is taken up to
 * its closing bracket, and an unreadable or unclosed name gives a single message.
 */
#include "core/BuildOptions.h"

#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct FlagCase {
    const char *options; // BuildOptions.cfg content, nullptr for no file
    // Tags in this text can replace what the file gave, and in these cases the later of two family
    // or vehicle tags wins: "<tk7> <tk40>" ends on TK40.
    const char *commandLine;
    Family family;
    Vehicle vehicle;
    bool debug;
    bool interp;
};

// Appended to each expectation so a failure names its case; a null options prints as "none".
QString describe(const FlagCase &c)
{
    return QStringLiteral("file=[%1] line=[%2]").arg(c.options ? c.options : "none", c.commandLine);
}

} // namespace

TEST(SetBuildFlags, FileAndTagsGiveTheBuild)
{
    // The comma form "2,3,1" and the CRLF form give the same build, so either separator is read.
    // Values such as "5,7,0" give the same TK7/Car build as no file at all.
    const FlagCase cases[] = {
        {nullptr, "", Family::TK7, Vehicle::Car, false, false},
        {"2,3,1", "", Family::KM60, Vehicle::Kart, true, false},
        {"2\r\n3\r\n1\r\n", "", Family::KM60, Vehicle::Kart, true, false},
        {"5,7,0", "", Family::TK7, Vehicle::Car, false, false},
        {"0,0,2", "", Family::TK40, Vehicle::Car, false, false}, // debug only for exactly 1
        {"0,0,-1", "", Family::TK40, Vehicle::Car, false, false},
        {"0,1,0", "", Family::TK40, Vehicle::Bike, false, false},
        {"3,2", "", Family::KW60, Vehicle::Boat, false, false},
        {"x,1,y", "", Family::TK40, Vehicle::Bike, false, false},
        {"0,0,0", "<KW60> <DEBUG>", Family::KW60, Vehicle::Car, true, false},
        {nullptr, "<tk7> <tk40>", Family::TK40, Vehicle::Car, false, false},
        {nullptr, "<kw60><km60>", Family::KM60, Vehicle::Car, false, false},
        {nullptr, "<kart><boat>", Family::TK7, Vehicle::Boat, false, false},
        {nullptr, "<bike><car>", Family::TK7, Vehicle::Car, false, false},
        {"0,0,1", "<interp>", Family::TK40, Vehicle::Car, true, true},
    };
    for (const FlagCase &c : cases) {
        TestContext t;
        if (c.options)
            t.write("BuildOptions.cfg", c.options);
        // Seeded with a non-empty value, so the final check proves that the call clears it when no
        // <F:> tag is given.
        QString autoload = "stale";
        ASSERT_TRUE(SetBuildFlags(t.ctx(), c.commandLine, autoload)) << describe(c).toStdString();
        const BuildFlags &f = t.ctx().flags;
        EXPECT_EQ(f.family(), c.family) << describe(c).toStdString();
        EXPECT_EQ(f.vehicle(), c.vehicle) << describe(c).toStdString();
        EXPECT_EQ(f.DebugMode, c.debug) << describe(c).toStdString();
        EXPECT_EQ(f.InterpMode, c.interp) << describe(c).toStdString();
        // InterpErrorMode is expected to follow InterpMode in every case of the table.
        EXPECT_EQ(f.InterpErrorMode, c.interp);
        // Whatever the file and tags say, exactly one hardware flag and exactly one vehicle flag
        // may be set.
        EXPECT_EQ(int(f.HardwareKM60) + f.HardwareTK40 + f.HardwareTK7 + f.HardwareKW60, 1);
        EXPECT_EQ(int(f.VehicleCar) + f.VehicleKart + f.VehicleBike + f.VehicleBoat, 1);
        EXPECT_TRUE(autoload.isEmpty());
    }
}

TEST(SetBuildFlags, AutoloadTakesTheNameUpToTheClosingBracket)
{
    TestContext t;
    const QString run = t.write("my runs/lap one.run", "x");
    QString autoload;
    // The quoted path holds spaces and a subfolder; it must come back whole and without its
    // quotes, and the <car> tag after it must still be read.
    SetBuildFlags(t.ctx(), "<tk40> <F:\"" + run + "\"> <car>", autoload);
    EXPECT_EQ(autoload, run);
    EXPECT_TRUE(t.prompts().shown.isEmpty());
}

TEST(SetBuildFlags, UnreadableOrUnclosedAutoloadGivesOneMessage)
{
    // One line closes its tag and one does not; both must leave autoload empty and show the same
    // single message.
    for (const char *line : {"<f:/nowhere/at/all.run>", "<f:/nowhere/at/all.run"}) {
        TestContext t;
        QString autoload;
        SetBuildFlags(t.ctx(), line, autoload);
        EXPECT_TRUE(autoload.isEmpty());
        EXPECT_EQ(t.prompts().shown, QStringList{"message: File specified at the command line cannot be found"});
    }
}

TEST(BuildIdString, NamesVehicleFamilyVersionAndDebug)
{
    TestContext t(Family::TK40, Vehicle::Car);
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(programVersionMajor())
                                .arg(programVersionMinor())
                                .arg(programVersionRevision());
    EXPECT_EQ(BuildIdString(t.ctx()), "Car/TK40/" + version);
    // Debug on adds the marker, with its surrounding spaces, to the id.
    t.setDebug(true);
    EXPECT_EQ(BuildIdString(t.ctx()), "Car/TK40/" + version + " <Debug Enabled> ");
    // With interp also on, the debug marker no longer appears.
    t.setInterp(true);
    EXPECT_EQ(BuildIdString(t.ctx()), "Car/TK40/" + version);

    TestContext k(Family::KM60, Vehicle::Kart);
    EXPECT_EQ(BuildIdString(k.ctx()), "Kart/KM60/" + version);
}
