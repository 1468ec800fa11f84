// Reaching the GPS receiver whatever rate it was left at: ConnectAtBaud
// (115200) against the simulated receiver left at 1200 baud and sending its
// NMEA output, over QSerialPort changing its rate for real. Each sample is
// the first call in a fresh process. The limit is what the protocol itself
// costs: its pauses (0.2 s before each of the ten rates) plus the time its
// frames take on the wire at each rate (four CFG-PRT frames of 28 bytes per
// rate, then the poll and its answer at 115200), ten bit times a byte.
//
//   connect_at_baud_bench [SAMPLES]
#include "BenchSupport.h"
#include "ReceiverSimulator.h"
#include "comms/QtSerialTransport.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "gpsconfig/Nav5CommsRoutines.h"

#include <QCoreApplication>
#include <QThread>

namespace {

struct SleepingPump : EventPump {
    void yield() override {}
    void idle(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(std::max(milliseconds, 0))); }
};

constexpr int kLeftAt = 1200;
constexpr int kTarget = 115200;

// The protocol's own cost in seconds: its pauses and its bytes on the wire.
double protocolSeconds(double &pauses, double &wire)
{
    pauses = 0;
    wire = 0;
    const QStringList &rates = Nav5CommsRoutines::HostRates();
    for (int r = 3; r < rates.size(); ++r) {
        pauses += 0.2;
        wire += 4 * 28 * 10.0 / rates[r].toDouble();
    }
    wire += (8 + 14) * 10.0 / kTarget; // the CFG-RATE poll and its answer
    return pauses + wire;
}

std::array<double, 3> connectOnce()
{
    static int argc = 1;
    static char name[] = "connect_at_baud_bench";
    static char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    devsim::ReceiverOptions o;
    o.config.portBaud = {kLeftAt, kLeftAt, kLeftAt, kLeftAt};
    devsim::ReceiverSimulator sim(o);
    const QString path = sim.start();
    if (path.isEmpty())
        bench::fail("no simulated receiver");

    ScriptedPrompts prompts;
    RecordingProgress progress;
    HostClock clock;
    FakeSystem system;
    SleepingPump events;
    QtSerialTransport port;
    Nav5CommsRoutines comms(port, Services{&prompts, &progress, &clock, &system, &events, nullptr});
    comms.SelectedPort = comms.ports.addTyped(path).number;

    const auto t0 = bench::Clock::now();
    const bool reached = comms.ConnectAtBaud(kTarget);
    const double seconds = bench::since(t0);
    const bool allMoved = sim.config().portBaud == std::array<int, 4>{kTarget, kTarget, kTarget, kTarget};
    port.close();
    sim.stop();
    return {seconds, 0, reached && allMoved ? 1.0 : 0.0};
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 3);
    bench::printMachine(samples);
    double pauses = 0;
    double wire = 0;
    const double limit = protocolSeconds(pauses, wire);
    std::printf("ConnectAtBaud(%d) to a receiver left at %d baud: pauses %.2f s + frames on the wire %.2f s\n",
                kTarget, kLeftAt, pauses, wire);
    // The limit is reckoned, not measured: each sample is the call alone.
    std::vector<std::array<double, 3>> results;
    for (int s = 0; s < samples; ++s) {
        std::array<double, 3> r = bench::inChild<3>([] {
            bench::warmGuestMemory(size_t(64) << 20);
            return connectOnce();
        });
        if (r[2] != 1.0)
            bench::fail("the receiver was not reached at the target rate on every port");
        r[1] = limit;
        results.push_back(r);
    }
    bench::printAgainstLimit(results, 0, "ConnectAtBaud, first call", 1, "pauses + wire time of its frames",
                             "at most 1.3x");
    return 0;
}
