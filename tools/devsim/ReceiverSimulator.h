#pragma once

#include "Options.h"
#include "ReceiverOptions.h"

#include <QString>
#include <memory>

namespace devsim {

// A UBX GPS receiver on the slave end of a pseudo-terminal, answering from
// its own thread (docs/devsim.md, "The GPS receiver"):
//
//     devsim::ReceiverOptions o;
//     o.config.portBaud = {4800, 4800, 4800, 4800};
//     devsim::ReceiverSimulator sim(o);
//     const QString port = sim.start();
//     ... open port at some rate, talk ...
//     sim.config().portBaud[1];
class ReceiverSimulator {
public:
    explicit ReceiverSimulator(ReceiverOptions options);
    ~ReceiverSimulator(); // stops
    ReceiverSimulator(const ReceiverSimulator &) = delete;
    ReceiverSimulator &operator=(const ReceiverSimulator &) = delete;

    // Starts the receiver; the slave's path, or empty with errorString().
    // Once per simulator.
    QString start();
    void stop();
    QString slavePath() const;
    QString errorString() const;

    ReceiverConfig config() const; // the working configuration now
    ReceiverConfig flash() const;  // what CFG-CFG stored
    std::vector<UbxCommand> commands() const;
    ReceiverStats stats() const;

    // Every byte the host wrote, in order, whatever its speed, and the
    // host's speed for them (a mark where it changed): bytes at a speed other
    // than port 1's were noise to the receiver.
    QByteArray received() const;
    std::vector<SpeedMark> receivedSpeeds() const;
    void clearReceived();
    bool waitForReceived(qsizetype count, int timeoutMs) const;
    std::vector<WriteMark> writes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace devsim
