#include "LoaderFakes.h"

#include "core/ScriptedServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace reflash;

namespace {

const QByteArray kImage = ":04000000DEADBEEFC4\r\n:00000001FF\r\n";

struct Rig {
    ScriptedServices s;
    FakeTransport port{s.clock};
    RecordingPause pause{s.clock};
    RecordingReflashView view;
    ScriptedLoader loader;
    TempDir dir;
    MeterUpgrader upgrader{s.services(), PortTable({{0, QStringLiteral("/dev/ttyFAKE0"), {}, false}}), port, pause,
                           view, dir.path()};

    Rig()
    {
        s.clock.stepPerRead = 0.001; // the event pump's waits move the fake clock on
        loader.entry = "RM";
        loader.records = {":04000000DEADBEEFC4", ":00000001FF"};
        loader.install(port);
    }
};

} // namespace

// The meter hears "MH", then "X", then "RM" in one write, then the record
// lines; CloseBtn is disabled from the opening until the end.
TEST(MeterUpgrader, SendsItsPreambleAndTheImage)
{
    Rig r;
    r.dir.write(QStringLiteral("KM60code.hex"), kImage);
    EXPECT_EQ(MeterUpgrader::portEntries(r.upgrader.ports()),
              (QStringList{"Serial Port 1", "Serial Port 2", "Serial Port 3", "Serial Port 4"}));
    r.upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
    EXPECT_EQ(r.port.writes[0], QByteArray("MH"));
    EXPECT_EQ(r.port.writes[1], QByteArray("X"));
    EXPECT_EQ(r.port.writes[2], QByteArray("RM"));
    EXPECT_EQ(r.port.written(), QByteArray("MHXRM:04000000DEADBEEFC4:00000001FF"));
    EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("The Meter Has Been Sucessfully Reflashed")});
    EXPECT_TRUE(r.view.captions.contains(QStringLiteral("2 Lines Of Code Found")));
    EXPECT_EQ(r.view.closeStates, (std::vector<bool>{false, true}));
    EXPECT_FALSE(r.port.isOpen());
    EXPECT_TRUE(r.view.upgradeEnabled);
}

// Every failure names its cause once and leaves the port closed.
TEST(MeterUpgrader, FailuresNameTheirCause)
{
    {
        Rig r; // no KM60code.hex: the meter still hears "MH" and "X"
        r.upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
        EXPECT_EQ(r.port.written(), QByteArray("MHX"));
        EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("The File KM60code.hex Cannot Be Found")});
        EXPECT_FALSE(r.port.isOpen());
        EXPECT_TRUE(r.view.closeEnabled);
    }
    {
        Rig r; // silence after "RM": the time-out, then the entry's failure
        r.dir.write(QStringLiteral("KM60code.hex"), kImage);
        r.loader.entryAnswer.clear();
        const double before = r.s.clock.time;
        r.upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
        EXPECT_EQ(said(r.s.prompts),
                  (QStringList{QStringLiteral("There Has Been A Communications Error!"),
                               QStringLiteral("The Meter Is Not Responding Correctly To Initial Request")}));
        EXPECT_GE(r.s.clock.time - before, 3.0);
        EXPECT_FALSE(r.port.isOpen());
    }
    {
        Rig r; // a wrong answer to a line
        r.dir.write(QStringLiteral("KM60code.hex"), kImage);
        r.loader.answers = {"E"};
        r.upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
        EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("An Error Has Occoured During Transmission")});
    }
    {
        Rig r; // the last line answered "."
        r.dir.write(QStringLiteral("KM60code.hex"), kImage);
        r.loader.answers = {".", "."};
        r.upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
        EXPECT_EQ(said(r.s.prompts),
                  QStringList{QStringLiteral("The Meter Has Not Confirmed The Reflashing Was Sucessful")});
    }
    {
        Rig r; // a damaged file: no loader entry at all
        r.dir.write(QStringLiteral("KM60code.hex"), ":04000000DEADBEEFC5\r\n:00000001FF\r\n");
        r.upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
        EXPECT_EQ(r.port.written(), QByteArray("MHX"));
        EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("The hex file is damaged at line 1")});
    }
}

// A list text whose 13th character is not a digit from 1 to 4 opens nothing;
// a port that will not open says so.
TEST(MeterUpgrader, RefusesPortsOutsideTheList)
{
    for (const char *text : {"Serial Port 5", "Serial Port x", "COM1", "", "Serial Port 0"}) {
        Rig r;
        r.upgrader.ReFlashFirmware_Click(QString::fromLatin1(text));
        EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("Invalid Communication Port Selection")}) << text;
        EXPECT_TRUE(r.port.openAttempts.isEmpty()) << text;
    }
    Rig r;
    r.upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 2")); // no such port in the table
    EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("The Serial Port Is Already In Use")});
    EXPECT_TRUE(r.view.closeEnabled);
}

// A path given with "--port" comes after the ports the system lists; beyond
// the fixed four it has an entry of its own, whose whole number is read.
TEST(MeterUpgrader, ListsAndOpensAPortGivenOnTheCommandLineBeyondTheFixedFour)
{
    std::vector<PortEntry> listed;
    for (int n = 0; n < 11; ++n)
        listed.push_back({0, QStringLiteral("/dev/ttyS%1").arg(n), {}, false});
    PortTable ports(std::move(listed));
    ports.addTyped(QStringLiteral("/dev/ttyFAKE0")); // number 12
    Rig r;
    r.dir.write(QStringLiteral("KM60code.hex"), kImage);
    MeterUpgrader upgrader{r.s.services(), ports, r.port, r.pause, r.view, r.dir.path()};
    EXPECT_EQ(MeterUpgrader::portEntries(ports),
              (QStringList{"Serial Port 1", "Serial Port 2", "Serial Port 3", "Serial Port 4", "Serial Port 12"}));
    upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 12"));
    EXPECT_EQ(r.port.openAttempts, QStringList{QStringLiteral("/dev/ttyFAKE0")});
    EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("The Meter Has Been Sucessfully Reflashed")});

    // A listed port beyond the four is not offered.
    Rig other;
    MeterUpgrader second{other.s.services(), ports, other.port, other.pause, other.view, other.dir.path()};
    second.ReFlashFirmware_Click(QStringLiteral("Serial Port 11"));
    EXPECT_EQ(said(other.s.prompts), QStringList{QStringLiteral("Invalid Communication Port Selection")});
    EXPECT_TRUE(other.port.openAttempts.isEmpty());
}
