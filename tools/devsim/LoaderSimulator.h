#pragma once

#include "Loader.h"
#include "Options.h"

#include <QString>
#include <memory>

namespace devsim {

// A device's firmware loader on the slave end of a pseudo-terminal,
// answering from its own thread (docs/devsim.md, "The loader"):
//
//     devsim::LoaderOptions o;
//     o.tk40Entry = true;
//     devsim::LoaderSimulator sim(o);
//     const QString port = sim.start();
//     ... run the upload ...
//     sim.image(); sim.complete();
class LoaderSimulator {
public:
    explicit LoaderSimulator(LoaderOptions options);
    ~LoaderSimulator(); // stops
    LoaderSimulator(const LoaderSimulator &) = delete;
    LoaderSimulator &operator=(const LoaderSimulator &) = delete;

    // Starts the loader; the slave's path, or empty with errorString().
    QString start();
    void stop();
    QString errorString() const;

    std::map<uint32_t, uint8_t> image() const;
    std::vector<QByteArray> records() const;
    std::vector<int64_t> gapsNs() const;
    bool complete() const;
    int badRecords() const;

    // Every byte the host wrote, in order.
    QByteArray received() const;
    bool waitForReceived(qsizetype count, int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// True when the command line asks for the loader (--kind loader).
bool wantsLoader(int argc, char **argv);
// devsim --kind loader: serves until interrupted.
int loaderMain(int argc, char **argv);

} // namespace devsim
