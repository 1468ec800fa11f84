#include "comms/FakeTransport.h"
#include "comms/SmallProgramPorts.h"
#include "monitors/MonitorSupport.h"

#include <gtest/gtest.h>

#include <optional>

using monitors::PickerRules;
using monitors::PortPicker;

namespace {

// A port table of numbered paths, as the system would list them.
PortTable tableOf(std::initializer_list<int> numbers)
{
    std::vector<PortEntry> listed;
    for (int n : numbers)
        listed.push_back({0, QStringLiteral("/dev/ttyS%1").arg(n), QString(), false});
    PortTable t(std::move(listed));
    return t;
}

} // namespace

// The TK40 picker over a table of ports 1 to 16: which are listed, which is
// chosen, and what "Connect" gives.
TEST(PortPicker, ListsTheOpenablePortsAndConnectsToTheChosenOne)
{
    const struct {
        const char *name;
        QStringList free;     // paths that open
        QString choice;       // the entry "Connect" is pressed on; empty: the preselected one
        QStringList entries;
        std::optional<int32_t> port;
        QStringList messages;
    } cases[] = {
        {"ports 1, 3 and 12 free",
         {"/dev/ttyS1", "/dev/ttyS3", "/dev/ttyS12"},
         "Serial Port 12",
         {"Serial Port 1", "Serial Port 3", "Serial Port 12"},
         12,
         {}},
        {"the first is chosen", {"/dev/ttyS3", "/dev/ttyS12"}, {}, {"Serial Port 3", "Serial Port 12"}, 3, {}},
        {"a busy port is not listed", {"/dev/ttyS2"}, {}, {"Serial Port 2"}, 2, {}},
        {"none opens", {}, {}, {}, std::nullopt,
         {"Cannot find any accessible serial ports!", "Com port selection out of range"}},
        {"out of range", {"/dev/ttyS1"}, "Serial Port 17", {"Serial Port 1"}, std::nullopt,
         {"Com port selection out of range"}},
    };
    for (const auto &c : cases) {
        ScriptedServices s;
        FakeTransport trial(s.clock);
        trial.openable = QSet<QString>(c.free.begin(), c.free.end());
        PortPicker picker(s.prompts, tableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
        picker.load(trial);
        EXPECT_EQ(picker.entries(), c.entries) << c.name;
        EXPECT_EQ(picker.selected(), c.entries.isEmpty() ? -1 : 0) << c.name;
        const QString chosen = !c.choice.isEmpty() ? c.choice : c.entries.value(0);
        EXPECT_EQ(picker.connect(chosen), c.port) << c.name;
        EXPECT_EQ(s.prompts.texts(), c.messages) << c.name;
        // Ports 1 to 16 tried once each and closed again; nothing written.
        EXPECT_EQ(trial.openAttempts.size(), 16) << c.name;
        EXPECT_EQ(trial.closes, c.free.size()) << c.name;
        EXPECT_TRUE(trial.writes.empty()) << c.name;
    }
}

TEST(PortPicker, FixedEntriesAndNoRangeCheckForTheOtherMonitors)
{
    ScriptedServices s;
    FakeTransport trial(s.clock);
    PortPicker fixed(s.prompts, tableOf({1}), PickerRules{8, false, true});
    fixed.load(trial);
    EXPECT_EQ(fixed.entries().size(), 8);
    EXPECT_EQ(fixed.entries().last(), QStringLiteral("Serial Port 8"));
    EXPECT_TRUE(trial.openAttempts.isEmpty());

    PortPicker unchecked(s.prompts, tableOf({1}), PickerRules{16, true, false});
    EXPECT_EQ(unchecked.connect(QString()), 0); // nothing chosen: port 0
    EXPECT_TRUE(s.prompts.texts().isEmpty());
}

// A path given with "--port" comes after every port the system lists, so it
// may be numbered beyond the ports a picker tries; it is listed all the same
// (untried: a port that does not open is told when it is used), in every
// program's picker, and "Connect" takes it.
TEST(PortPicker, PathsGivenOnTheCommandLineAreAlwaysListed)
{
    PortTable ports = tableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    ports.addTyped(QStringLiteral("/dev/pts/7"));   // 21
    ports.addTyped(QStringLiteral("/dev/pts/gone")); // 22, does not open
    const struct {
        const char *program;
        PickerRules rules;
        QStringList entries;
    } cases[] = {
        {"TK40", PickerRules{}, {"Serial Port 2", "Serial Port 21", "Serial Port 22"}},
        {"TK7", PickerRules{16, true, false}, {"Serial Port 2", "Serial Port 21", "Serial Port 22"}},
        {"KM60", PickerRules{8, false, false},
         {"Serial Port 1", "Serial Port 2", "Serial Port 3", "Serial Port 4", "Serial Port 5", "Serial Port 6",
          "Serial Port 7", "Serial Port 8", "Serial Port 21", "Serial Port 22"}},
    };
    for (const auto &c : cases) {
        ScriptedServices s;
        FakeTransport trial(s.clock);
        trial.openable = {QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS18"), QStringLiteral("/dev/pts/7")};
        PortPicker picker(s.prompts, ports, c.rules);
        picker.load(trial);
        EXPECT_EQ(picker.entries(), c.entries) << c.program;
        EXPECT_EQ(picker.connect(QStringLiteral("Serial Port 21")), std::optional<int32_t>(21)) << c.program;
        EXPECT_EQ(picker.pathOf(21), QStringLiteral("/dev/pts/7")) << c.program;
        EXPECT_TRUE(s.prompts.texts().isEmpty()) << c.program;
        EXPECT_FALSE(trial.openAttempts.contains(QStringLiteral("/dev/ttyS18"))) << c.program << ": beyond the tried";
        EXPECT_FALSE(trial.openAttempts.contains(QStringLiteral("/dev/pts/7"))) << c.program << ": listed untried";
    }
    // A listed port beyond the sixteen stays out of the TK40 picker's range.
    ScriptedServices s;
    PortPicker tk40(s.prompts, ports);
    EXPECT_EQ(tk40.connect(QStringLiteral("Serial Port 18")), std::nullopt);
    EXPECT_EQ(s.prompts.texts(), QStringList{QStringLiteral("Com port selection out of range")});
}

TEST(SmallProgramPorts, TypedPathsFollowTheListedPorts)
{
    const QStringList args{"TK40monitor", "--port", "/dev/pts/7", "-platform", "offscreen", "--port=/dev/pts/9",
                           "--port"};
    EXPECT_EQ(typedPortPaths(args), (QStringList{"/dev/pts/7", "/dev/pts/9"}));
    const PortTable t = smallProgramPorts(args, tableOf({0, 1}));
    ASSERT_EQ(t.entries().size(), 4u);
    EXPECT_EQ(t.pathFor(2), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(t.pathFor(3), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(t.pathFor(4), QStringLiteral("/dev/pts/9"));
    EXPECT_TRUE(t.entries()[2].typed);
}
