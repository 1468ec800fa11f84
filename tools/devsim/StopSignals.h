#pragma once

#include <QString>

#include <csignal>
#include <functional>

namespace devsim {

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, before it starts
// a simulator, so that the simulator's threads inherit the mask and only
// waitUntilStopped() ever takes them.
sigset_t blockStopSignals();

// Prints the simulated device's path on standard output for the caller's
// scripts, then runs onTick every tickMs milliseconds until a stop signal
// arrives.
void serveUntilStopped(const QString &port, const sigset_t &stops, int tickMs, const std::function<void()> &onTick);

} // namespace devsim
