#pragma once

#include "Options.h"

#include <QString>
#include <memory>

// Simulated devices on a pseudo-terminal, for tests and for use by hand
// (docs/devsim.md).
namespace devsim {

// A TK40 logger or a KM60 meter answering the host's commands on the slave
// end of a pseudo-terminal, from its own thread:
//
//     devsim::Options o;
//     o.runFiles = {"examples/tk40_seed1.run"};
//     devsim::Simulator sim(o);
//     const QString port = sim.start(); // e.g. /dev/pts/7
//     ... open port, talk ...
//     sim.received(); sim.stop();
class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator(); // stops
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Loads the run files and starts the device; the slave's path, or empty
    // when a run file cannot be served or the pseudo-terminal cannot be had
    // (errorString() says why). Once per simulator.
    QString start();
    // Stops the device and removes the pseudo-terminal. Safe to repeat.
    void stop();

    QString slavePath() const;
    QString errorString() const;
    // The runs the device holds now, in directory order (none after an erase).
    std::vector<Run> runs() const;

    // Every byte the host wrote since start (or clearReceived), in order.
    QByteArray received() const;
    void clearReceived();
    // Waits until received() holds count bytes; false after timeoutMs.
    bool waitForReceived(qsizetype count, int timeoutMs) const;

    Stats stats() const;
    LoggerSettings settings() const;    // the logger's settings now
    std::vector<PacketLog> packets() const;
    std::vector<WriteMark> writes() const;
    // The KM60 meter's set-up memory now (256 bytes).
    QByteArray meterImage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace devsim
