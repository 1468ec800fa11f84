/*
 * Wraps a Receiver behind a PtyLine. start() checks the port rates, builds the receiver from the
 * options and hands it to a line whose thread calls it, so every later look at the receiver's
 * state goes through the line's lock. Before start(), config() and flash() answer with the
 * options' configuration, and the other queries give empty or zero values.
 */
#include "ReceiverSimulator.h"

#include "PtyLine.h"
#include "Receiver.h"

namespace devsim {

struct ReceiverSimulator::Impl {
    ReceiverOptions options;
    QString path;
    QString error;
    std::unique_ptr<Receiver> receiver;
    std::unique_ptr<PtyLine> line;
    bool started = false;

    // Runs f on the receiver under the line's lock, so it never reads state the line's thread is
    // changing; with no line or receiver yet it returns a value-initialised T.
    template <typename T, typename F>
    T read(F f) const
    {
        T out{};
        if (line && receiver)
            line->locked([&] { out = f(*receiver); });
        return out;
    }
};

ReceiverSimulator::ReceiverSimulator(ReceiverOptions options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
}

ReceiverSimulator::~ReceiverSimulator()
{
    stop();
}

QString ReceiverSimulator::start()
{
    if (d->started) {
        d->error = QStringLiteral("the simulator has been started before");
        return QString();
    }
    // Set before the checks, so a start that fails still counts and a second call is refused.
    d->started = true;
    // Each of the four ports needs a positive rate before the receiver is built; a zero or
    // negative one fails the start.
    for (int baud : d->options.config.portBaud)
        if (baud <= 0) {
            d->error = QStringLiteral("a receiver port has no rate");
            return QString();
        }
    d->receiver = std::make_unique<Receiver>(d->options);
    // The receiver's bytes carry port 1's rate and are paced to it.
    d->line = std::make_unique<PtyLine>(*d->receiver, false);
    d->path = d->line->start();
    if (d->path.isEmpty())
        d->error = d->line->errorString();
    return d->path;
}

void ReceiverSimulator::stop()
{
    if (d->line)
        d->line->stop();
}

QString ReceiverSimulator::slavePath() const
{
    return d->path;
}

QString ReceiverSimulator::errorString() const
{
    return d->error;
}

ReceiverConfig ReceiverSimulator::config() const
{
    if (!d->receiver)
        return d->options.config;
    return d->read<ReceiverConfig>([](const Receiver &r) { return r.config(); });
}

ReceiverConfig ReceiverSimulator::flash() const
{
    if (!d->receiver)
        return d->options.config;
    return d->read<ReceiverConfig>([](const Receiver &r) { return r.flash(); });
}

std::vector<UbxCommand> ReceiverSimulator::commands() const
{
    return d->read<std::vector<UbxCommand>>([](const Receiver &r) { return r.commands(); });
}

ReceiverStats ReceiverSimulator::stats() const
{
    return d->read<ReceiverStats>([](const Receiver &r) { return r.stats(); });
}

QByteArray ReceiverSimulator::received() const
{
    return d->line ? d->line->received() : QByteArray();
}

std::vector<SpeedMark> ReceiverSimulator::receivedSpeeds() const
{
    return d->line ? d->line->receivedSpeeds() : std::vector<SpeedMark>();
}

void ReceiverSimulator::clearReceived()
{
    if (d->line)
        d->line->clearReceived();
}

bool ReceiverSimulator::waitForReceived(qsizetype count, int timeoutMs) const
{
    return d->line && d->line->waitForReceived(count, timeoutMs);
}

std::vector<WriteMark> ReceiverSimulator::writes() const
{
    return d->line ? d->line->writes() : std::vector<WriteMark>();
}

} // namespace devsim
