// Downloading a 30-minute TK40 run (180,000 records and the header row) from
// the simulated logger pacing its output at the line rate of 115200 baud,
// once on a clean link and once with one packet in a hundred damaged (a
// fixed schedule: transmissions 5, 105, 205 and so on have a byte flipped,
// so that even a short download meets a damaged packet and its resend); then
// a 30-minute continuous run of the KM60 meter (130 records a second: 100
// samples and a GPS fix of three records ten times a second) on a clean
// link, with the meter's pauses between the host's steps. The figure
// is the run's bytes per second of the whole download (connection, checksum
// mode, packet size, packets, disconnection) as a fraction of the line rate;
// beside it stands the rate the simulator's own writes reached in the same
// run, the limit no host can beat. Each download starts on a fresh store.
//
//   download_bench [MINUTES [METER_MINUTES]]   (the TK40 run's length, the meter's: 30 each)
#include "Simulator.h"
#include "comms/AdaptiveDownload.h"
#include "comms/QtSerialTransport.h"
#include "comms/RunDirectory.h"
#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/HostSystem.h"
#include "core/RunStore.h"
#include "core/ScriptedServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct SleepingPump : EventPump {
    void yield() override {}
    void idle(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(std::max(milliseconds, 0))); }
};

struct QuietView : DownloadView {
    void setCaption(const QString &) override {}
    void setProgressText(const QString &) override {}
    bool abortRequested() override { return false; }
};

devsim::Run deviceRun(int32_t records)
{
    devsim::Run run;
    run.records.resize(qsizetype(records) * 8);
    uint32_t x = 12345;
    for (char &c : run.records) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return run;
}

struct Outcome {
    double seconds = 0;
    double lineRate = 0; // bytes per second the simulator's writes reached
    bool whole = false;
    int packets = 0;
    int faults = 0;
};

// The damaged transmissions of the schedule: one in `every`, from the fifth.
std::vector<devsim::FaultRule> damageSchedule(int every)
{
    std::vector<devsim::FaultRule> rules;
    for (int packet = 5; packet < 100'000; packet += every) {
        devsim::FaultRule rule;
        rule.fault = devsim::Fault::FlipByte;
        rule.firstPacket = packet;
        rule.packetCount = 1;
        rules.push_back(rule);
    }
    return rules;
}

Outcome download(const devsim::Run &run, devsim::Kind kind, bool damaged)
{
    ScriptedPrompts prompts;
    RecordingProgress progress;
    HostClock clock;
    FakeSystem system;
    system.mem = {64LL << 30, 64LL << 30, 128LL << 30, 128LL << 30};
    SleepingPump events;
    RecordingHelp help;
    AppContext ctx(Services{&prompts, &progress, &clock, &system, &events, &help});
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("Configuration")));
    setProgramPaths(ctx.paths, folder.path());
    const bool meter = kind == devsim::Kind::KM60Meter;
    ctx.flags.setFamily(meter ? Family::KM60 : Family::TK40);
    ctx.flags.setVehicle(Vehicle::Car);
    setFamilyPaths(ctx.paths, ctx.flags);
    QFile(ctx.paths.AnalysisCfgPath).open(QIODevice::WriteOnly);
    ClearCurrentRun(ctx, true);

    devsim::Options o;
    o.kind = kind;
    o.pace = true;
    o.runs = {run};
    if (damaged)
        o.faults = damageSchedule(100);
    devsim::Simulator sim(o);
    const QString path = sim.start();
    if (path.isEmpty()) {
        std::fprintf(stderr, "devsim: %s\n", qPrintable(sim.errorString()));
        std::exit(1);
    }
    SetConfigString(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("CommPortName"), path);
    QtSerialTransport port;
    SerialLink link(ctx, port, [] { return PortTable(); });

    // The directory, as the window reads it before the download.
    if (link.ConnectToLogger() != LinkStatus::Connected) {
        std::fprintf(stderr, "no connection\n");
        std::exit(1);
    }
    const RunDirectory dir = CheckRunsAvailable(link);
    link.DisconnectFromLogger();
    if (!dir.at(1)) {
        std::fprintf(stderr, "no directory\n");
        std::exit(1);
    }

    QuietView view;
    const auto t0 = std::chrono::steady_clock::now();
    const DownloadResult r = AdaptiveDownloadRun(link, *dir.at(1), view);
    Outcome out;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    const RunRecord &stored = ctx.store.run(1);
    QByteArray got(reinterpret_cast<const char *>(stored.RawHeader.data()), 8);
    got.append(reinterpret_cast<const char *>(ctx.store.RawData.record(stored.RawStart)),
               qsizetype(stored.RawEnd - stored.RawStart + 1) * 8);
    out.whole = r.complete && got == run.records;

    // The simulator's own rate while it is sending: writes less than 20 ms
    // apart belong to one burst (a packet); the gaps between bursts are the
    // host's turn and do not count against the line.
    const std::vector<devsim::WriteMark> writes = sim.writes();
    int64_t busyBytes = 0;
    int64_t busyNs = 0;
    for (size_t i = 1; i < writes.size(); ++i) {
        const int64_t gap = writes[i].ns - writes[i - 1].ns;
        if (gap < 20'000'000) {
            busyBytes += writes[i].bytes;
            busyNs += gap;
        }
    }
    out.lineRate = busyNs > 0 ? double(busyBytes) / (busyNs / 1e9) : 0;
    out.packets = sim.stats().packets;
    out.faults = sim.stats().faults;
    return out;
}

void print(const char *label, const Outcome &o, double runBytes)
{
    constexpr double kLine = devsim::kLineBytesPerSecond;
    const double rate = runBytes / o.seconds;
    std::printf("%-22s %7.1f s  %7.0f bytes/s  %5.1f %% of the line rate  (simulator's writes: %.0f bytes/s, "
                "%.1f %%)  %d packets, %d damaged, %s\n",
                label, o.seconds, rate, 100.0 * rate / kLine, o.lineRate, 100.0 * o.lineRate / kLine, o.packets,
                o.faults, o.whole ? "byte-exact" : "NOT WHOLE");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 30.0;
    const auto records = static_cast<int32_t>(minutes * 60 * 100) + 1;
    const devsim::Run run = deviceRun(records);
    const double runBytes = double(records) * 8;
    constexpr double kLine = devsim::kLineBytesPerSecond;

    std::printf("download of a %.1f-minute TK40 run: %d records, %.0f bytes; line rate %.0f bytes/s (%.1f s)\n",
                minutes, records, runBytes, kLine, runBytes / kLine);
    for (bool damaged : {false, true}) {
        const Outcome o = download(run, devsim::Kind::TK40Logger, damaged);
        print(damaged ? "1 in 100 damaged:" : "clean link:", o, runBytes);
        if (!o.whole)
            return 1;
        if (damaged && o.faults == 0) {
            std::fprintf(stderr, "no packet was damaged: the download was too short for the schedule\n");
            return 1;
        }
    }

    // The meter's run is 30 minutes unless the second argument says otherwise.
    const double meterMinutes = argc > 2 ? std::atof(argv[2]) : 30.0;
    const auto meterRecords = static_cast<int32_t>(meterMinutes * 60 * 130) + 1;
    const devsim::Run meterRun = deviceRun(meterRecords);
    const double meterBytes = double(meterRecords) * 8;
    std::printf("download of a %.1f-minute KM60 continuous run: %d records, %.0f bytes (%.1f s at the line rate)\n",
                meterMinutes, meterRecords, meterBytes, meterBytes / kLine);
    const Outcome m = download(meterRun, devsim::Kind::KM60Meter, false);
    print("meter, clean link:", m, meterBytes);
    return m.whole ? 0 : 1;
}
