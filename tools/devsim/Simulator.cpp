/*
 * Builds a TK40 logger or KM60 meter from the options and serves it on a pseudo-terminal. start()
 * loads the run files, appends the options' own runs, checks the whole list and resolves the meter
 * image before it builds the Device. The Device is optionally wrapped by a MonitorLogger, which
 * then becomes the line's responder. Once the line runs, every query of device state goes through
 * the line's lock; before that, runs() and settings() answer from the options, and the rest give
 * empty or zero values.
 */
#include "Simulator.h"

#include "Device.h"
#include "MonitorLogger.h"
#include "PtyLine.h"
#include "Runs.h"

namespace devsim {

struct Simulator::Impl {
    Options options;
    QString path;
    QString error;
    std::vector<Run> runs;
    std::unique_ptr<Device> device;
    std::unique_ptr<MonitorLogger> monitor; // the logger's live stream, when asked for
    std::unique_ptr<PtyLine> line;
    bool started = false;

    // Calls f on the device under the line's lock; with no line or device yet it returns a
    // value-initialised T.
    template <typename T, typename F>
    T read(F f) const
    {
        T out{};
        if (line && device)
            line->locked([&] { out = f(*device); });
        return out;
    }
};

Simulator::Simulator(Options options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
}

Simulator::~Simulator()
{
    stop();
}

QString Simulator::start()
{
    if (d->started) {
        d->error = QStringLiteral("the simulator has been started before");
        return QString();
    }
    // Set first, so even a failed start cannot be tried again.
    d->started = true;
    std::vector<Run> runs;
    for (const QString &file : d->options.runFiles) {
        auto run = runFromFile(file, d->options.kind, &d->error);
        if (!run)
            return QString();
        // Every run from a file takes the options' single file GPS time; runs given directly keep
        // their own and come after the file runs.
        run->gpsTime = d->options.fileGpsTime;
        runs.push_back(std::move(*run));
    }
    runs.insert(runs.end(), d->options.runs.begin(), d->options.runs.end());
    // The run's position goes to the device as one byte less one.
    if (runs.size() > 255) {
        d->error = QStringLiteral("the device holds at most 255 runs");
        return QString();
    }
    // Records are 8 bytes each and encodeDirectory copies at most six GPS time characters, so any
    // other layout is refused here.
    for (const Run &r : runs)
        if (r.records.size() % 8 != 0 || (!r.gpsTime.isEmpty() && r.gpsTime.size() != 6)) {
            d->error = QStringLiteral("a run is not whole records, or its GPS time is not six characters");
            return QString();
        }
    if (!endAddresses(d->options.kind, runs)) {
        d->error = QStringLiteral("the runs do not fit in the device's 24-bit addresses");
        return QString();
    }
    const auto image = meterImageFrom(d->options.meterImage, d->options.meterImageFile, &d->error);
    if (!image)
        return QString();
    // The resolved image replaces the options' copy, so the Device built next sees it.
    d->options.meterImage = *image;
    d->runs = runs;
    d->device = std::make_unique<Device>(d->options, std::move(runs));
    Responder *responder = d->device.get();
    if (d->options.monitor.enabled) {
        d->monitor = std::make_unique<MonitorLogger>(*d->device, d->options);
        if (!d->monitor->prepare(&d->error))
            return QString();
        // With monitoring on, the line talks to the monitor, which was given the device, instead
        // of to the device directly.
        responder = d->monitor.get();
    }
    d->line = std::make_unique<PtyLine>(*responder, d->options.pace);
    d->path = d->line->start();
    if (d->path.isEmpty())
        d->error = d->line->errorString();
    return d->path;
}

void Simulator::stop()
{
    if (d->line)
        d->line->stop();
}

QString Simulator::slavePath() const
{
    return d->path;
}

QString Simulator::errorString() const
{
    return d->error;
}

std::vector<Run> Simulator::runs() const
{
    // The device's own once it runs: an erase empties them.
    if (!d->device || !d->line)
        return d->runs;
    return d->read<std::vector<Run>>([](const Device &dev) { return dev.runs(); });
}

QByteArray Simulator::received() const
{
    return d->line ? d->line->received() : QByteArray();
}

void Simulator::clearReceived()
{
    if (d->line)
        d->line->clearReceived();
}

bool Simulator::waitForReceived(qsizetype count, int timeoutMs) const
{
    return d->line && d->line->waitForReceived(count, timeoutMs);
}

Stats Simulator::stats() const
{
    Stats s = d->read<Stats>([](const Device &dev) { return dev.stats(); });
    if (d->line) {
        // The byte counts come from the line and override whatever the device's own stats hold.
        s.bytesSent = d->line->bytesSent();
        s.bytesReceived = d->line->bytesReceived();
    }
    return s;
}

LoggerSettings Simulator::settings() const
{
    if (!d->device)
        return d->options.settings;
    return d->read<LoggerSettings>([](const Device &dev) { return dev.settings(); });
}

std::vector<PacketLog> Simulator::packets() const
{
    return d->read<std::vector<PacketLog>>([](const Device &dev) { return dev.packets(); });
}

std::vector<WriteMark> Simulator::writes() const
{
    return d->line ? d->line->writes() : std::vector<WriteMark>();
}

QByteArray Simulator::meterImage() const
{
    if (!d->device)
        return QByteArray();
    return d->read<QByteArray>([](const Device &dev) { return dev.memory().image(); });
}

} // namespace devsim
