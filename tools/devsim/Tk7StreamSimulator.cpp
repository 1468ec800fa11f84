/*
 * Holds a Tk7Stream logger and the PtyLine that sends it behind a private Impl. start() builds the
 * logger from the options and lets it prepare the stream. Only then does it open the line and hand
 * back the slave path. Each getter on the logger runs inside the line's lock, so it reads a state
 * that the sending thread is not changing at that moment. Failures are kept as text for
 * errorString().
 */
#include "Tk7StreamSimulator.h"

#include "PtyLine.h"
#include "Tk7Stream.h"

namespace devsim {

struct Tk7StreamSimulator::Impl {
    Tk7StreamOptions options;
    QString path;
    QString error;
    std::unique_ptr<Tk7Stream> logger;
    std::unique_ptr<PtyLine> line;
    bool started = false;

    // Before start(), or after a failed prepare, no line exists and this returns T{}: an empty
    // array, 0 or false.
    template <typename T, typename F>
    T read(F f) const
    {
        T out{};
        if (line && logger)
            line->locked([&] { out = f(*logger); });
        return out;
    }
};

Tk7StreamSimulator::Tk7StreamSimulator(Tk7StreamOptions options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
}

Tk7StreamSimulator::~Tk7StreamSimulator() { stop(); }

QString Tk7StreamSimulator::start()
{
    // The started flag is set before anything can fail, so a second call is refused even when the
    // first one failed.
    if (d->started) {
        d->error = QStringLiteral("the simulator has been started before");
        return QString();
    }
    d->started = true;
    d->logger = std::make_unique<Tk7Stream>(d->options);
    if (!d->logger->prepare(&d->error))
        return QString();
    // The logger paces itself to its byte rate.
    d->line = std::make_unique<PtyLine>(*d->logger, false);
    d->path = d->line->start();
    // A failed prepare leaves line null, so stop() and the getters still work after any failed
    // start.
    if (d->path.isEmpty())
        d->error = d->line->errorString();
    return d->path;
}

void Tk7StreamSimulator::stop()
{
    // Before a line exists this does nothing, so the destructor can always call it.
    if (d->line)
        d->line->stop();
}

QString Tk7StreamSimulator::slavePath() const { return d->path; }
QString Tk7StreamSimulator::errorString() const { return d->error; }

QByteArray Tk7StreamSimulator::sent() const
{
    return d->read<QByteArray>([](const Tk7Stream &s) { return s.sent(); });
}

int64_t Tk7StreamSimulator::packetsSent() const
{
    return d->read<int64_t>([](const Tk7Stream &s) { return s.packetsSent(); });
}

bool Tk7StreamSimulator::finished() const
{
    return d->read<bool>([](const Tk7Stream &s) { return s.finished(); });
}

// These two read the line, not the logger, so they skip Impl::read and its lock.
QByteArray Tk7StreamSimulator::received() const { return d->line ? d->line->received() : QByteArray(); }

std::vector<WriteMark> Tk7StreamSimulator::writes() const
{
    return d->line ? d->line->writes() : std::vector<WriteMark>();
}

} // namespace devsim
