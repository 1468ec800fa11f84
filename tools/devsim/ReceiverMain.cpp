/*
 * Command-line entry point for the simulated receiver. wantsReceiver() scans the raw arguments so
 * that a caller can choose this path before any Qt parsing. receiverMain() turns the options into
 * ReceiverOptions, blocks the stop signals, and starts the simulator. It then serves the printed
 * port until stopped, optionally tracing each new command, and finally prints a summary. Bad
 * options end it with exit code 2.
 */
#include "ReceiverMain.h"

#include "ReceiverSimulator.h"
#include "StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace devsim {

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "devsim: %s\n", qPrintable(message));
    return 2;
}

// Formats the rates of ports 0 to 3 as, for example, "9600/9600/9600/9600".
QString rates(const std::array<int, 4> &ports)
{
    return QStringLiteral("%1/%2/%3/%4").arg(ports[0]).arg(ports[1]).arg(ports[2]).arg(ports[3]);
}

} // namespace

// Parses "kind,key=value,…", for example "late,at=3,count=2,delay=500". Keys that are not given
// keep ReceiverFaultRule's defaults, and a repeated key takes its last value. A key without "="
// has an empty value and fails as not a number. The error text is written only when error is
// non-null.
std::optional<ReceiverFaultRule> parseReceiverFault(const QString &text, QString *error)
{
    const auto failed = [&](const QString &why) -> std::optional<ReceiverFaultRule> {
        if (error)
            *error = QStringLiteral("fault \"%1\": %2").arg(text, why);
        return std::nullopt;
    };
    // Empty items are skipped, so "nak,,at=2" parses, and empty text fails here.
    const QStringList parts = text.split(',', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return failed(QStringLiteral("empty"));
    static const QMap<QString, ReceiverFault> kinds{
        {"silence", ReceiverFault::Silence},   {"nak", ReceiverFault::Nak},
        {"other-id", ReceiverFault::OtherId},  {"cut", ReceiverFault::CutAnswer},
        {"late", ReceiverFault::LateAnswer},   {"bad-checksum", ReceiverFault::BadChecksum},
    };
    const QString kind = parts[0].trimmed();
    if (!kinds.contains(kind))
        return failed(QStringLiteral("unknown kind %1").arg(kind));
    ReceiverFaultRule r;
    r.fault = kinds.value(kind);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString key = parts[i].section('=', 0, 0).trimmed();
        const QString value = parts[i].section('=', 1).trimmed();
        // "all" is accepted only for count; any other key given "all" fails the number check.
        if (key == QLatin1String("count") && value == QLatin1String("all")) {
            r.commandCount = kEveryCommand;
            continue;
        }
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 0)
            return failed(QStringLiteral("%1 needs a whole number of 0 or more").arg(key));
        // at=0 passes the number check but fails this branch, and then gets its own message
        // further down.
        if (key == QLatin1String("at") && n >= 1)
            r.firstCommand = n;
        else if (key == QLatin1String("count"))
            r.commandCount = n;
        else if (key == QLatin1String("delay"))
            r.delayMs = n;
        else if (key == QLatin1String("at"))
            return failed(QStringLiteral("commands are counted from 1"));
        else
            return failed(QStringLiteral("unknown key %1").arg(key));
    }
    return r;
}

bool wantsReceiver(int argc, char **argv)
{
    // Both "--kind=receiver" and "--kind receiver" are recognised; index 0, the program name, is
    // skipped.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--kind=receiver" || (a == "--kind" && i + 1 < argc && QByteArray(argv[i + 1]) == "receiver"))
            return true;
    }
    return false;
}

int receiverMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated UBX GPS receiver on a pseudo-terminal. Prints the port to open, then serves until "
        "interrupted."));
    p.addHelpOption();
    const QCommandLineOption kind("kind", "receiver (the UBX GPS receiver).", "kind");
    const QCommandLineOption baud("baud", "Rate of every receiver port at power-on.", "baud", "9600");
    const QCommandLineOption period("period", "Measurement period in ms.", "ms", "1000");
    const QCommandLineOption quiet("no-output", "No periodic NMEA or UBX output.");
    const QCommandLineOption silent("silent", "Answer nothing and send nothing.");
    const QCommandLineOption flood("flood", "Flood the line: NMEA sentences back to back at port 1's rate.");
    const QCommandLineOption fault("fault", "A fault of the answers; may be repeated (docs/devsim.md).", "rule");
    const QCommandLineOption trace("trace", "Print the commands heard and the port rates to standard error.");
    p.addOptions({kind, baud, period, quiet, silent, flood, fault, trace});
    // process() handles --help and unknown options itself, before any value is read.
    p.process(app);

    ReceiverOptions o;
    bool ok = false;
    const int rate = p.value(baud).toInt(&ok);
    if (!ok || rate <= 0)
        return fail(QStringLiteral("--baud must be a rate in baud"));
    // All four ports start at the same rate.
    o.config.portBaud = {rate, rate, rate, rate};
    o.config.navPeriodMs = p.value(period).toInt(&ok);
    // The upper bound matches the 16-bit period field of CFG-RATE.
    if (!ok || o.config.navPeriodMs < 1 || o.config.navPeriodMs > 65535)
        return fail(QStringLiteral("--period must lie from 1 to 65535 ms"));
    // These three options are independent; in the receiver, silent overrides the other two.
    o.output = !p.isSet(quiet);
    o.silent = p.isSet(silent);
    o.flood = p.isSet(flood);
    for (const QString &text : p.values(fault)) {
        QString error;
        const auto rule = parseReceiverFault(text, &error);
        if (!rule)
            return fail(error);
        o.faults.push_back(*rule);
    }

    // The signals are taken here, by this thread, never by the receiver's.
    const sigset_t stopSignals = devsim::blockStopSignals();

    ReceiverSimulator sim(o);
    const QString port = sim.start();
    if (port.isEmpty())
        return fail(sim.errorString());

    const bool tracing = p.isSet(trace);
    // shown persists across callbacks, so each command is printed exactly once and in order.
    size_t shown = 0;
    devsim::serveUntilStopped(port, stopSignals, 100, [&] {
        if (!tracing)
            return;
        const std::vector<UbxCommand> commands = sim.commands();
        for (; shown < commands.size(); ++shown) {
            const UbxCommand &c = commands[shown];
            std::fprintf(stderr, "command %zu: %02x %02x [%s] host at %d, ports %s%s\n", shown + 1,
                         c.messageClass, c.messageId, c.payload.toHex(' ').constData(), c.hostBaud,
                         qPrintable(rates(c.portBaud)), c.faulted ? ", faulted" : "");
        }
    });
    // Statistics and config are read while the simulator is still running, before stop().
    const ReceiverStats s = sim.stats();
    const ReceiverConfig c = sim.config();
    sim.stop();
    std::fprintf(stderr, "devsim: %d commands (%d acknowledged, %d refused, %d polls answered), %lld noise bytes, "
                         "ports %s\n",
                 s.commands, s.acks, s.naks, s.answers, static_cast<long long>(s.noiseBytes),
                 qPrintable(rates(c.portBaud)));
    return 0;
}

} // namespace devsim
