/*
 * Wraps a Loader behind a PtyLine for tests and for the devsim command line. start() builds both,
 * and only once. The accessors copy the loader's state out while holding the line's lock, because
 * the loader is fed from the line's own thread. loaderMain() turns command-line options into
 * LoaderOptions, serves the port until a stop signal, then prints a summary of what the loader
 * took.
 */
#include "LoaderSimulator.h"

#include "PtyLine.h"
#include "StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace devsim {

struct LoaderSimulator::Impl {
    LoaderOptions options;
    QString error;
    std::unique_ptr<Loader> loader;
    std::unique_ptr<PtyLine> line;

    // Runs f on the loader under the line's lock and returns a copy of its result. Before start()
    // it returns a value-initialised T: an empty container, false or 0.
    template <typename T, typename F>
    T read(F f) const
    {
        T out{};
        if (line && loader)
            line->locked([&] { out = f(*loader); });
        return out;
    }
};

LoaderSimulator::LoaderSimulator(LoaderOptions options) : d(std::make_unique<Impl>())
{
    d->options = options;
}

LoaderSimulator::~LoaderSimulator() { stop(); }

QString LoaderSimulator::start()
{
    // A second start is refused with an empty path, so the loader that the running line feeds is
    // never replaced.
    if (d->line) {
        d->error = QStringLiteral("the simulator has been started before");
        return QString();
    }
    d->loader = std::make_unique<Loader>(d->options);
    d->line = std::make_unique<PtyLine>(*d->loader, false);
    const QString path = d->line->start();
    // On failure the loader and line stay allocated, so a later start() is still refused.
    if (path.isEmpty())
        d->error = d->line->errorString();
    return path;
}

void LoaderSimulator::stop()
{
    if (d->line)
        d->line->stop();
}

QString LoaderSimulator::errorString() const { return d->error; }

std::map<uint32_t, uint8_t> LoaderSimulator::image() const
{
    return d->read<std::map<uint32_t, uint8_t>>([](const Loader &l) { return l.image(); });
}

std::vector<QByteArray> LoaderSimulator::records() const
{
    return d->read<std::vector<QByteArray>>([](const Loader &l) { return l.records(); });
}

std::vector<int64_t> LoaderSimulator::gapsNs() const
{
    return d->read<std::vector<int64_t>>([](const Loader &l) { return l.gapsNs(); });
}

bool LoaderSimulator::complete() const
{
    return d->read<bool>([](const Loader &l) { return l.complete(); });
}

int LoaderSimulator::badRecords() const
{
    return d->read<int>([](const Loader &l) { return l.badRecords(); });
}

// Empty before start().
QByteArray LoaderSimulator::received() const { return d->line ? d->line->received() : QByteArray(); }

bool LoaderSimulator::waitForReceived(qsizetype count, int timeoutMs) const
{
    return d->line && d->line->waitForReceived(count, timeoutMs);
}

bool wantsLoader(int argc, char **argv)
{
    // Both "--kind=loader" and "--kind loader" are accepted, and argv[0] is skipped; any other
    // kind returns false.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--kind=loader" || (a == "--kind" && i + 1 < argc && QByteArray(argv[i + 1]) == "loader"))
            return true;
    }
    return false;
}

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "devsim: %s\n", qPrintable(message));
    // 2 is the exit status of every refusal in loaderMain.
    return 2;
}

} // namespace

int loaderMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated firmware loader on a pseudo-terminal: it enters on \"F\",\"M\" (TK40) or \"R\",\"M\", "
        "takes the hex file's record lines and answers each. Prints the port to open, then serves until "
        "interrupted; at the end prints the image received."));
    p.addHelpOption();
    const QCommandLineOption kind("kind", "loader.", "kind");
    const QCommandLineOption target("target", "tk40, km60, tk7 or kw60 (the entry: \"F\",\"M\" for tk40).", "device",
                                    "tk40");
    const QCommandLineOption wake("needs-wake", "KM60: enter only after the serial-mode bytes and \"V\".");
    const QCommandLineOption silent("silent", "Answer nothing.");
    const QCommandLineOption yCr("y-cr", "Answer the entry \"Y\" and CR in one write.");
    const QCommandLineOption wrong("wrong-at", "Answer this record line (from 1) \"?\".", "k");
    const QCommandLineOption dotLast("dot-last", "Answer the end-of-file record \".\".");
    const QCommandLineOption slow("slow", "MS[,K]: answer late by MS, every line or line K only.", "ms,k");
    const QCommandLineOption earlyS("early-s", "Answer this record line (from 1) \"S\".", "k");
    const QCommandLineOption trace("trace", "Print the record lines taken to standard error.");
    p.addOptions({kind, target, wake, silent, yCr, wrong, dotLast, slow, earlyS, trace});
    p.process(app);

    LoaderOptions o;
    // Case is ignored, so TK40 passes too. Only tk40 changes the entry; km60, tk7 and kw60 all
    // enter with "R","M".
    const QString device = p.value(target).toLower();
    if (device != QLatin1String("tk40") && device != QLatin1String("km60") && device != QLatin1String("tk7") &&
        device != QLatin1String("kw60"))
        return fail(QStringLiteral("--target must be tk40, km60, tk7 or kw60"));
    o.tk40Entry = device == QLatin1String("tk40");
    o.needsWake = p.isSet(wake);
    o.silent = p.isSet(silent);
    o.yWithCr = p.isSet(yCr);
    o.dotForLast = p.isSet(dotLast);
    bool ok = true;
    // The comma operator stores the parsed number first and then tests it, so "--wrong-at 0" and
    // "--wrong-at x" are both refused.
    if (p.isSet(wrong) && ((o.wrongAnswerAt = p.value(wrong).toInt(&ok)), !ok || o.wrongAnswerAt < 1))
        return fail(QStringLiteral("--wrong-at takes a record line number from 1"));
    if (p.isSet(earlyS) && ((o.earlyS = p.value(earlyS).toInt(&ok)), !ok || o.earlyS < 1))
        return fail(QStringLiteral("--early-s takes a record line number from 1"));
    if (p.isSet(slow)) {
        const QStringList parts = p.value(slow).split(QLatin1Char(','));
        bool okLine = true;
        o.slowAnswerMs = parts.value(0).toInt(&ok);
        if (parts.size() == 2)
            o.slowAnswerAt = parts[1].toInt(&okLine);
        if (!ok || !okLine || parts.size() > 2 || o.slowAnswerMs < 0 || o.slowAnswerAt < 0)
            return fail(QStringLiteral("--slow takes MS or MS,LINE"));
    }

    // The signals are taken here, by this thread, never by the loader's.
    const sigset_t stopSignals = devsim::blockStopSignals();

    // The loader's thread is created inside start(), after the block above, so it inherits the
    // blocked mask and never takes the stop signals.
    LoaderSimulator sim(o);
    const QString port = sim.start();
    if (port.isEmpty())
        return fail(sim.errorString());

    const bool tracing = p.isSet(trace);
    // How many records the trace has printed, so each call prints only the lines taken since the
    // previous call.
    size_t shown = 0;
    devsim::serveUntilStopped(port, stopSignals, 200, [&] {
        if (!tracing)
            return;
        // A copy taken under the lock; the loader may append more records while this prints.
        const std::vector<QByteArray> records = sim.records();
        for (; shown < records.size(); ++shown)
            std::fprintf(stderr, "record %zu: %s\n", shown + 1, records[shown].constData());
    });
    const auto image = sim.image();
    const size_t records = sim.records().size();
    const bool complete = sim.complete();
    const int bad = sim.badRecords();
    sim.stop();
    // The map is ordered by address, so begin() and rbegin() give the lowest and highest address
    // written; size() counts only the bytes written, not the gaps between them.
    if (image.empty())
        std::fprintf(stderr, "devsim: %zu record lines, %d refused, no data%s\n", records, bad,
                     complete ? ", image complete" : "");
    else
        std::fprintf(stderr, "devsim: %zu record lines, %d refused, %zu data bytes from 0x%08X to 0x%08X%s\n",
                     records, bad, image.size(), unsigned(image.begin()->first), unsigned(image.rbegin()->first),
                     complete ? ", image complete" : "");
    // Serving until a stop signal counts as success, whatever records were refused.
    return 0;
}

} // namespace devsim
