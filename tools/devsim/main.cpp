// devsim: a simulated TK40 logger or KM60 meter on a pseudo-terminal, for
// trying Analysis or runtool against by hand. Prints the port to open and
// serves until interrupted.

#include "EraseModeOptions.h"
#include "FaultRule.h"
#include "LoaderSimulator.h"
#include "ReceiverMain.h"
#include "MonitorModeOptions.h"
#include "Simulator.h"
#include "Tk7StreamMain.h"
#include "StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "devsim: %s\n", qPrintable(message));
    return 2;
}

// The label added to a --trace packet line. The empty string covers a value that matches no case.
const char *faultName(devsim::Fault f)
{
    switch (f) {
    case devsim::Fault::FlipByte:
        return "flipped byte";
    case devsim::Fault::ShortPacket:
        return "short";
    case devsim::Fault::Silence:
        return "silence";
    case devsim::Fault::DelayedTail:
        return "delayed tail";
    case devsim::Fault::ShiftedPacket:
        return "shifted";
    }
    return "";
}

} // namespace

// The receiver, TK7 and loader modes are each chosen from raw argv before any QCoreApplication
// exists. Each builds its own application and parser, so the first match wins and their options
// never reach the parser below. Everything else, including no --kind at all, is the TK40 or KM60
// device.
int main(int argc, char **argv)
{
    if (devsim::wantsReceiver(argc, argv))
        return devsim::receiverMain(argc, argv);
    if (devsim::wantsTk7Stream(argc, argv))
        return devsim::tk7StreamMain(argc, argv);
    if (devsim::wantsLoader(argc, argv))
        return devsim::loaderMain(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated TK40 logger or KM60 meter on a pseudo-terminal, holding the given raw run files. "
        "Prints the port to open, then serves until interrupted."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("runs"), QStringLiteral("Raw run files the device holds, in order."),
                            QStringLiteral("[file...]"));
    const QCommandLineOption kind("kind", "tk40 (the logger), km60 (the meter), tk7 (the TK7 logger's stream) or "
                                  "receiver (the GPS receiver); --kind tk7 or receiver with --help for their options.",
                                  "kind", "tk40");
    const QCommandLineOption pace("pace", "Send at the line rate of 11520 bytes a second.");
    const QCommandLineOption serial("serial", "Serial number, 0 to 65535.", "n", "1234");
    const QCommandLineOption generation("generation", "First byte of the version reply.", "g", "2");
    const QCommandLineOption silent("silent", "Answer nothing.");
    const QCommandLineOption gpsTime("gps-time", "GMT time of the runs in the directory (hhmmss).", "hhmmss");
    const QCommandLineOption fault("fault", "A packet fault; may be repeated (docs/devsim.md).", "rule");
    const QCommandLineOption seed("seed", "Seed of the faults given a chance.", "s", "1");
    const QCommandLineOption trace("trace", "Print the host's bytes and the packets sent to standard error.");
    p.addOptions({kind, pace, serial, generation, silent, gpsTime, fault, seed, trace});
    const devsim::MonitorModeOptions monitorMode = devsim::addMonitorModeOptions(p);
    const QCommandLineOption image("image", "KM60: a file of the 256 bytes of the meter's set-up memory.", "file");
    const QCommandLineOption memoryFault("memory-fault",
                                         "KM60: a fault of the set-up memory commands; may be repeated.", "rule");
    p.addOptions({image, memoryFault});
    const devsim::EraseModeOptions eraseMode = devsim::addEraseModeOptions(p);
    p.process(app);

    devsim::Options o;
    // tk7 and receiver have already returned above, so only km60, tk40 (the default) or an unknown
    // kind can reach this point.
    if (p.value(kind) == QLatin1String("km60"))
        o.kind = devsim::Kind::KM60Meter;
    else if (p.value(kind) != QLatin1String("tk40"))
        return fail("--kind must be tk40 or km60");
    o.runFiles = p.positionalArguments();
    o.pace = p.isSet(pace);
    bool ok = false;
    o.serialNumber = p.value(serial).toInt(&ok);
    // The serial number is held to 16 bits, for example 1234 by default.
    if (!ok || o.serialNumber < 0 || o.serialNumber > 65535)
        return fail("--serial must lie from 0 to 65535");
    o.generation = p.value(generation).toInt(&ok);
    // The generation becomes a single reply byte, hence 0 to 255.
    if (!ok || o.generation < 0 || o.generation > 255)
        return fail("--generation must lie from 0 to 255");
    o.silent = p.isSet(silent);
    if (p.isSet(gpsTime)) {
        o.fileGpsTime = p.value(gpsTime).toLatin1();
        // Only the length is checked, so "12ab56" passes here.
        if (o.fileGpsTime.size() != 6)
            return fail("--gps-time takes six digits, hhmmss");
    }
    // Rules are added in command-line order, and the first unreadable one ends the program with
    // its parser's message.
    for (const QString &text : p.values(fault)) {
        QString error;
        const auto rule = devsim::parseFaultRule(text, &error);
        if (!rule)
            return fail(error);
        o.faults.push_back(*rule);
    }
    // QString::toUInt gives 0 when the text is not a number, so "--seed x" runs with seed 0.
    o.faultSeed = p.value(seed).toUInt();
    if (const QString error = devsim::readMonitorModeOptions(p, monitorMode, o.monitor); !error.isEmpty())
        return fail(error);
    o.meterImageFile = p.value(image);
    for (const QString &text : p.values(memoryFault)) {
        QString error;
        const auto rule = devsim::parseMemoryFault(text, &error);
        if (!rule)
            return fail(error);
        o.memoryFaults.push_back(*rule);
    }
    if (const QString error = devsim::readEraseModeOptions(p, eraseMode, o.erase); !error.isEmpty())
        return fail(error);

    // The signals are taken here, by this thread, never by the device's.
    const sigset_t stopSignals = devsim::blockStopSignals();

    devsim::Simulator sim(o);
    const QString port = sim.start();
    if (port.isEmpty())
        return fail(sim.errorString());

    const bool tracing = p.isSet(trace);
    // These counters persist across calls of the callback, so each call prints only what is new.
    // For example, if received() grows from 5 to 9 bytes, it prints bytes 5 to 8 and sets
    // shownBytes to 9.
    qsizetype shownBytes = 0;
    size_t shownPackets = 0;
    // Polling every 100 ms keeps the host's bytes and the packet lines close to when they
    // happened.
    devsim::serveUntilStopped(port, stopSignals, 100, [&] {
        if (!tracing)
            return;
        const QByteArray in = sim.received();
        if (in.size() > shownBytes) {
            std::fprintf(stderr, "host: %s\n", in.mid(shownBytes).toHex(' ').constData());
            shownBytes = in.size();
        }
        const auto packets = sim.packets();
        // packets() returns every log so far, and the loop resumes at the first one not yet
        // printed.
        for (; shownPackets < packets.size(); ++shownPackets) {
            const devsim::PacketLog &pk = packets[shownPackets];
            // A packet with a fault gets ", " and its label, for example ", shifted"; one without
            // gets nothing after "blocks".
            std::fprintf(stderr, "packet: run %d #%d records %lld.. at %d blocks%s%s\n", pk.run, pk.transmission,
                         static_cast<long long>(pk.firstRecord), pk.blocks, pk.fault ? ", " : "",
                         pk.fault ? faultName(*pk.fault) : "");
        }
    });
    // The statistics are taken before stop() and printed after it.
    const devsim::Stats s = sim.stats();
    sim.stop();
    std::fprintf(stderr, "devsim: %lld bytes in, %lld out, %d packets (%d with faults), %d downloads\n",
                 static_cast<long long>(s.bytesReceived), static_cast<long long>(s.bytesSent), s.packets, s.faults,
                 s.downloads);
    return 0;
}
