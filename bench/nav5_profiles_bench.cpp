// The GPS tool's device profiles, each run through its button's handler over
// QSerialPort against the simulated receiver (left at 9600 baud, talking
// NMEA, answering at once). Each sample is the first call in a fresh process.
//
// Beside the figure stand the waits the protocol prescribes: the ten pauses
// of 0.2 s of the rate forcing; per change of the rate of the port the host
// talks to (receiver port 1), the 5 s in which the first poll at the old
// rate goes unanswered and the pauses of 0.1 s and 0.5 s before the poll at
// the new rate; and the 0.1 s a set of the message just polled waits for the
// poll's acknowledgement. The limit adds the line's time: every byte the host
// wrote at the rate it wrote it, and each answer the receiver sent to what it
// heard, at its port's rate (ten bit times a byte).
//
//   nav5_profiles_bench [SAMPLES]
#include "BenchSupport.h"
#include "ReceiverSimulator.h"
#include "comms/QtSerialTransport.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "gpsconfig/GpsTool.h"

#include <QCoreApplication>
#include <QThread>

namespace {

struct SleepingPump : EventPump {
    void yield() override {}
    void idle(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(std::max(milliseconds, 0))); }
};

// The port, counting the time its writes take on the line.
class CountingPort : public QtSerialTransport {
public:
    double wireSeconds = 0;
    bool write(const QByteArray &bytes) override
    {
        wireSeconds += double(bytes.size()) * 10.0 / lineRate();
        return QtSerialTransport::write(bytes);
    }
};

constexpr int kLeftAt = 9600;
const char *const kNames[] = {"TK40", "KM60", "TK7", "KW60"};

// The waits the protocol prescribes for a profile.
double prescribedWaits(Nav5Device device)
{
    double waits = 10 * 0.2 + 0.1;
    int32_t host = 115200;
    for (const ProfileStep &s : deviceProfile(device).steps)
        if (s.operation == ProfileOperation::SetPortConfig && s.receiverPort == 1 && s.value != host) {
            waits += 5.0 + 0.1 + 0.5;
            host = s.value;
        }
    return waits;
}

// The receiver's answers to what it heard, on the line.
double answerSeconds(const std::vector<devsim::UbxCommand> &heard)
{
    double seconds = 0;
    for (const devsim::UbxCommand &c : heard) {
        const bool poll = (c.messageId == 0x08 && c.payload.isEmpty()) || (c.messageId == 0x01 && c.payload.size() == 2);
        seconds += (poll ? 14 : 10) * 10.0 / c.portBaud[1];
    }
    return seconds;
}

// {figure, waits, limit, succeeded}
std::array<double, 4> profileOnce(Nav5Device device)
{
    static int argc = 1;
    static char name[] = "nav5_profiles_bench";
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
    CountingPort port;
    PortTable ports;
    ports.addTyped(path);
    GpsTool tool(port, Services{&prompts, &progress, &clock, &system, &events, nullptr}, ports);

    const auto t0 = bench::Clock::now();
    tool.SetAllOutputs_Click(int32_t(device), QStringLiteral("Serial Port 1"));
    const double seconds = bench::since(t0);
    const bool succeeded = prompts.texts() == QStringList{deviceProfile(device).successText};
    const double waits = prescribedWaits(device);
    const double limit = waits + port.wireSeconds + answerSeconds(sim.commands());
    sim.stop();
    return {seconds, waits, limit, succeeded ? 1.0 : 0.0};
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 1);
    bench::printMachine(samples);
    for (int d = 0; d < 4; ++d) {
        const auto device = Nav5Device(d);
        std::vector<std::array<double, 4>> results;
        for (int s = 0; s < samples; ++s) {
            const std::array<double, 4> r = bench::inChild<4>([device] {
                bench::warmGuestMemory(size_t(64) << 20);
                return profileOnce(device);
            });
            if (r[3] != 1.0)
                bench::fail("the profile did not end with its success text");
            results.push_back(r);
        }
        std::printf("ConfigureFor%s against a receiver left at %d baud:\n", kNames[d], kLeftAt);
        bench::printTime("prescribed waits (pauses, follow time-outs)", bench::medianOf(results, 1));
        bench::printRatio("the profile against the prescribed waits alone", bench::medianRatio(results, 0, 1),
                          "at most 1.2x");
        bench::printAgainstLimit(results, 0, "the profile, first call", 2, "prescribed waits + line time",
                                 "at most 1.2x");
    }
    return 0;
}
