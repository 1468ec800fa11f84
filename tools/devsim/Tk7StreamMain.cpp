/*
 * Runs devsim as the TK7 logger: reads the command line into Tk7StreamOptions, starts a
 * Tk7StreamSimulator on a pseudo-terminal and serves until a stop signal comes. It scans argv
 * without a parser, so main() can choose this mode before any QCoreApplication exists.
 * tk7StreamMain then parses every option and collects the faults through readTk7StreamFaults. It
 * takes the stop signals before the simulator starts, and prints the totals once serving ends. A
 * bad command line or a failed start returns 2.
 */
#include "Tk7StreamMain.h"

#include "Tk7StreamSimulator.h"
#include "StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace devsim {

namespace {

// Every error of this mode, from the command line or from sim.start(), ends here with exit status
// 2 and a "devsim: " prefix.
int fail(const QString &message)
{
    std::fprintf(stderr, "devsim: %s\n", qPrintable(message));
    return 2;
}

// "N" or "N,M": the packet number and an optional second number.
bool packetAndValue(const QString &text, int64_t &packet, int &value)
{
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok = false, okValue = true;
    // A missing or non-numeric first part leaves ok false, so "", ",5" and "x" are all refused.
    packet = parts.value(0).toLongLong(&ok);
    if (parts.size() == 2)
        value = parts[1].toInt(&okValue, 0);
    // parts.size() <= 2 refuses "1,2,3", and packet >= 0 refuses "-1".
    return ok && okValue && parts.size() <= 2 && packet >= 0;
}

} // namespace

// The faults go into out grouped by option (all bad-check, then unknown-id, then cut), not in
// command-line order. On the first unreadable text it returns that option's message, and the
// faults already pushed stay in out.
QString readTk7StreamFaults(const QStringList &badCheck, const QStringList &unknownId, const QStringList &cut,
                            std::vector<Tk7StreamFault> &out)
{
    for (const QString &v : badCheck) {
        Tk7StreamFault f{Tk7StreamFault::Kind::BadCheck};
        int unused = 0;
        // The comma test refuses "7,3" even though packetAndValue would accept it.
        if (!packetAndValue(v, f.packet, unused) || v.contains(QLatin1Char(',')))
            return QStringLiteral("--bad-check takes a packet number");
        out.push_back(f);
    }
    for (const QString &v : unknownId) {
        Tk7StreamFault f{Tk7StreamFault::Kind::UnknownId};
        // Starts from the default id 0x01, so "5" gives a byte of 0x01 before packet 5. The 0 to
        // 255 check is needed because the result is narrowed to uint8_t.
        int value = f.value;
        if (!packetAndValue(v, f.packet, value) || value < 0 || value > 255)
            return QStringLiteral("--unknown-id takes PACKET or PACKET,BYTE");
        f.value = uint8_t(value);
        out.push_back(f);
    }
    for (const QString &v : cut) {
        Tk7StreamFault f{Tk7StreamFault::Kind::CutPacket};
        // pauseMs is filled in place, so "9" keeps its default of 300 ms.
        if (!packetAndValue(v, f.packet, f.pauseMs) || f.pauseMs < 0)
            return QStringLiteral("--cut takes PACKET or PACKET,MS");
        out.push_back(f);
    }
    return QString();
}

// Only the exact spellings "--kind=tk7" and "--kind tk7" are matched. The i + 1 < argc test keeps
// a trailing "--kind" from reading past argv.
bool wantsTk7Stream(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--kind=tk7" || (a == "--kind" && i + 1 < argc && QByteArray(argv[i + 1]) == "tk7"))
            return true;
    }
    return false;
}

int tk7StreamMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated TK7 logger on a pseudo-terminal, sending the packet stream of a raw run file (code 200) "
        "while the port is open. Prints the port to open, then serves until interrupted."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("run"), QStringLiteral("The raw run file whose stream is sent."),
                            QStringLiteral("file"));
    const QCommandLineOption kind("kind", "tk7 (the TK7 logger's stream).", "kind");
    const QCommandLineOption rate("rate", "Bytes a second, up to the line rate of 11520.", "n", "11520");
    const QCommandLineOption once("once", "Send the stream once, then stay silent.");
    const QCommandLineOption delay("start-delay", "Quiet after the port opens, in ms.", "ms", "0");
    const QCommandLineOption badCheck("bad-check", "A wrong check byte in this packet (from 0); repeatable.",
                                      "packet");
    const QCommandLineOption unknownId("unknown-id", "PACKET[,BYTE]: a byte no reader knows as an id just before "
                                       "the packet (default 0x01); repeatable.", "packet,byte");
    const QCommandLineOption cut("cut", "PACKET[,MS]: a pause in the middle of the packet (default 300 ms); "
                                 "repeatable.", "packet,ms");
    const QCommandLineOption trace("trace", "Print the bytes and packets sent to standard error every second.");
    p.addOptions({kind, rate, once, delay, badCheck, unknownId, cut, trace});
    p.process(app);

    Tk7StreamOptions o;
    if (p.positionalArguments().size() != 1)
        return fail(QStringLiteral("--kind tk7 takes one raw run file"));
    o.runFile = p.positionalArguments().constFirst();
    bool ok = false;
    o.bytesPerSecond = p.value(rate).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--rate takes a number of bytes a second"));
    // Without --once, the stream starts again from its first byte after its last.
    o.repeat = !p.isSet(once);
    o.startDelayMs = p.value(delay).toInt(&ok);
    if (!ok || o.startDelayMs < 0)
        return fail(QStringLiteral("--start-delay takes a number of ms"));
    if (const QString error = readTk7StreamFaults(p.values(badCheck), p.values(unknownId), p.values(cut), o.faults);
        !error.isEmpty())
        return fail(error);

    // The signals are taken here, by this thread, never by the logger's.
    const sigset_t stopSignals = devsim::blockStopSignals();

    // Packet numbers in the faults count across repeats, so a fault at packet 40 still fires in a
    // later pass if the stream is shorter.
    Tk7StreamSimulator sim(o);
    const QString port = sim.start();
    // An empty path means either the stream could not be prepared or the pseudo-terminal could not
    // be opened; errorString() tells which.
    if (port.isEmpty())
        return fail(sim.errorString());

    const bool tracing = p.isSet(trace);
    // The callback runs about every 1000 ms while serving, which gives the once-a-second trace
    // line. Without --trace it does nothing.
    devsim::serveUntilStopped(port, stopSignals, 1000, [&] {
        if (tracing)
            std::fprintf(stderr, "sent: %lld bytes, %lld packets\n", static_cast<long long>(sim.sent().size()),
                         static_cast<long long>(sim.packetsSent()));
    });
    // The totals are read before stop() and printed after it.
    const qsizetype bytes = sim.sent().size();
    const int64_t packets = sim.packetsSent();
    sim.stop();
    std::fprintf(stderr, "devsim: %lld bytes in %lld packets sent\n", static_cast<long long>(bytes),
                 static_cast<long long>(packets));
    return 0;
}

} // namespace devsim
