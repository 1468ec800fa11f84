#pragma once

#include "Options.h"
#include "Tk7StreamOptions.h"

#include <QString>
#include <memory>

namespace devsim {

// The TK7 logger's stream on the slave end of a pseudo-terminal, sent from
// its own thread while the host has the port open (docs/devsim.md, "The TK7
// logger's stream"):
//
//     devsim::Tk7StreamOptions o;
//     o.runFile = "examples/tk7_seed1.run";
//     o.faults.push_back({devsim::Tk7StreamFault::Kind::BadCheck, 40});
//     devsim::Tk7StreamSimulator sim(o);
//     const QString port = sim.start();
//     ... open port, read ...
//     sim.sent();
class Tk7StreamSimulator {
public:
    explicit Tk7StreamSimulator(Tk7StreamOptions options);
    ~Tk7StreamSimulator(); // stops
    Tk7StreamSimulator(const Tk7StreamSimulator &) = delete;
    Tk7StreamSimulator &operator=(const Tk7StreamSimulator &) = delete;

    // Reads the stream and starts the logger; the slave's path, or empty
    // with errorString(). Once per simulator.
    QString start();
    void stop();
    QString slavePath() const;
    QString errorString() const;

    // Every byte sent so far, in order (faults included).
    QByteArray sent() const;
    int64_t packetsSent() const;
    // The stream has all gone and does not repeat.
    bool finished() const;
    // Every byte the host wrote (a TK7 monitor writes none).
    QByteArray received() const;
    std::vector<WriteMark> writes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace devsim
