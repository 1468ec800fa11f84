/*
 * Blocks the stop signals, then takes them synchronously with sigtimedwait and runs a callback
 * between waits, so a command-line simulator keeps serving until it is stopped.
 */
#include "StopSignals.h"

#include <cstdio>
#include <ctime>
#include <pthread.h>

namespace devsim {

sigset_t blockStopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    return stops;
}

void serveUntilStopped(const QString &port, const sigset_t &stops, int tickMs, const std::function<void()> &onTick)
{
    std::printf("%s\n", qPrintable(port));
    std::fflush(stdout);
    const timespec tick{tickMs / 1000, (tickMs % 1000) * 1000L * 1000L};
    // Timeouts return -1 and the loop goes on; a tickMs of 1500 waits 1 s plus 500 000 000 ns.
    while (sigtimedwait(&stops, nullptr, &tick) <= 0) {
        if (onTick)
            onTick();
    }
}

} // namespace devsim
