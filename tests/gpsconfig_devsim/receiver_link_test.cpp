// The configuration operations over QSerialPort, changing the port's rate for
// real, against the simulated receiver on a pseudo-terminal (in real time).
#include "ReceiverSimulator.h"
#include "comms/QtSerialTransport.h"
#include "gpsconfig/Nav5CommsRoutines.h"
#include "support/RealTime.h"

#include <gtest/gtest.h>

namespace {

// The constructor body runs after every member is built. `comms` is given `port` and `program`'s
// services, so those two are declared before it.
struct ReceiverLink {
    explicit ReceiverLink(devsim::ReceiverOptions o) : sim(std::move(o))
    {
        ensureCoreApplication();
        // start gives the pseudo-terminal's path. The tests read an empty path as failure and then
        // report the simulator's error string.
        path = sim.start();
        // The path is added to the port table as a typed entry, and its number becomes the port
        // the routines use.
        comms.SelectedPort = comms.ports.addTyped(path).number;
    }

    devsim::ReceiverSimulator sim;
    QString path;
    RealTimeServices program;
    QtSerialTransport port;
    Nav5CommsRoutines comms{port, program.services()};
};

devsim::ReceiverOptions receiverAt(int baud)
{
    devsim::ReceiverOptions o;
    // All four receiver ports start at the same rate, which the host has to find by trying rates.
    o.config.portBaud = {baud, baud, baud, baud};
    o.config.navPeriodMs = 200; // NMEA between the answers
    return o;
}

} // namespace

TEST(ReceiverOverQSerialPort, ConnectAtBaudReachesAReceiverAt4800)
{
    ReceiverLink l(receiverAt(4800));
    ASSERT_FALSE(l.path.isEmpty()) << l.sim.errorString().toStdString();
    EXPECT_TRUE(l.comms.ConnectAtBaud(115200));
    // ConnectAtBaud moved every receiver port to 115200, and the next line checks that the host
    // port followed.
    EXPECT_EQ(l.sim.config().portBaud, (std::array<int, 4>{115200, 115200, 115200, 115200}));
    EXPECT_EQ(l.port.lineRate(), 115200);
    // The pass at 4800 reached port 1; the passes at the other rates were noise.
    const std::vector<devsim::UbxCommand> heard = l.sim.commands();
    ASSERT_GE(heard.size(), 2u);
    // hostBaud is the host's line rate when the simulator heard a command, so the first command it
    // heard came during the pass at 4800.
    EXPECT_EQ(heard[0].hostBaud, 4800);
    EXPECT_EQ(heard[1].payload.left(1), QByteArray(1, '\1'));
    EXPECT_GT(l.sim.stats().noiseBytes, 0);
    EXPECT_TRUE(l.program.prompts.shown.isEmpty());
}

TEST(ReceiverOverQSerialPort, SetPortConfigWithFollowMovesTheHostTo9600)
{
    ReceiverLink l(receiverAt(115200));
    l.port.setLineRate(115200);
    ASSERT_TRUE(l.port.open(l.path));
    EXPECT_TRUE(l.comms.SetPortConfig(9600, 1, true));
    EXPECT_EQ(l.sim.config().portBaud[1], 9600);
    EXPECT_EQ(l.port.lineRate(), 9600);
    const std::vector<devsim::UbxCommand> heard = l.sim.commands();
    // Only two commands are heard: the CFG-PRT, then a CFG-RATE poll (id 08) sent after the host
    // has moved to 9600.
    ASSERT_EQ(heard.size(), 2u) << "the CFG-PRT, then the poll at 9600 (the one at 115200 was noise)";
    EXPECT_EQ(heard[1].hostBaud, 9600);
    EXPECT_EQ(heard[1].messageId, 0x08);
}
