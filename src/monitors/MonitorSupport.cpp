/*
 * Shared helpers for the small monitor programs: a clock-driven wait, the display timer's
 * count-and-watchdog step, the help file path, the version text and a port picker. The wait
 * measures elapsed time on the monotonic clock and sleeps or lets events run in short slices. The
 * picker must be loaded before its entries mean anything. Its connect parses the chosen text on
 * its own, and only with checkRange does it check the number against the port table.
 */
#include "monitors/MonitorSupport.h"

#include "common/SupportFunctions.h"
#include "comms/SmallProgramPorts.h"
#include "core/Services.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <thread>

namespace monitors {

namespace {

// The longest sleep between looks at the clock.
constexpr double kWaitSliceSeconds = 0.01;
// Ticks in a row without a port event after which the device has stopped
// streaming: ReceiveCount below this.
constexpr int kWatchdogCount = -30;

} // namespace

void WaitSeconds(const Services &services, double seconds, bool letEventsRun)
{
    const Clock &clock = *services.clock;
    const double start = clock.monotonic();
    for (;;) {
        // The remaining time is recomputed from the start on every pass, so a slice that overruns
        // does not add up into a longer total wait.
        const double left = seconds - (clock.monotonic() - start);
        if (left <= 0)
            return;
        // Each slice is capped at 10 ms. For example, 0.025 s runs as slices of about 10, 10 and 5
        // ms.
        const double slice = std::min(left, kWaitSliceSeconds);
        // idle takes whole milliseconds, rounded to nearest: a 0.005 s slice gives 5.
        if (letEventsRun && services.events)
            services.events->idle(int(slice * 1000 + 0.5));
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(slice));
    }
}

DisplayTick displayTimerTick(int16_t &ReceiveCount, bool &DisplayBusy, bool &watchdogFired)
{
    // The stored count drops before any test, so it keeps falling on quiet ticks. From 3 the tick
    // shows and resets to 0; from 0 it goes to -1 and nothing happens; from -30 it goes to -31 and
    // the watchdog fires.
    const int a = ReceiveCount;
    ReceiveCount = int16_t(a - 1);
    if (a - 1 < kWatchdogCount) {
        // Raised once: the ticks go on while its message is shown.
        if (watchdogFired)
            return DisplayTick::Nothing;
        watchdogFired = true;
        return DisplayTick::Watchdog;
    }
    if (a >= 2) {
        ReceiveCount = 0;
        return DisplayBusy ? DisplayTick::Nothing : DisplayTick::Show;
    }
    // DisplayBusy is cleared only on a tick that shows nothing.
    DisplayBusy = false;
    return DisplayTick::Nothing;
}

QString monitorHelpFile(const QString &programFolder)
{
    // cleanPath resolves "..", so "/opt/app/bin" gives "/opt/app/VelmoraHelp.chm".
    return QDir::cleanPath(programFolder + QStringLiteral("/../VelmoraHelp.chm"));
}

QString monitorVersionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(VELMORA_VERSION_MAJOR)
        .arg(VELMORA_VERSION_MINOR)
        .arg(VELMORA_VERSION_REVISION);
}

PortPicker::PortPicker(Prompts &prompts, PortTable ports, PickerRules rules)
    : m_prompts(prompts), m_ports(std::move(ports)), m_rules(rules)
{
}

void PortPicker::load(SerialTransport &trial)
{
    m_entries.clear();
    // No port is opened here, and no empty-list notice is given.
    if (!m_rules.tryPorts) {
        for (int32_t n : fixedPortNumbers(m_ports, m_rules.lastPort))
            m_entries << serialPortText(n);
        return;
    }
    for (const PortEntry &e : offeredPorts(m_ports, trial, m_rules.lastPort))
        m_entries << serialPortText(e.number);
    if (m_entries.isEmpty())
        m_prompts.message(QStringLiteral("Cannot find any accessible serial ports!"));
}

std::optional<int32_t> PortPicker::connect(const QString &chosen)
{
    // The whole number after the fixed text: entries 10 to 16 give 10 to 16.
    const double n = kv::TextToNumber(chosen);
    // A value below 1 or above 1e9 becomes 0, and a fraction is truncated, so 3.7 gives 3. With
    // checkRange off, that number is returned unchecked.
    const int32_t number = n >= 1 && n <= 1e9 ? int32_t(n) : 0;
    if (m_rules.checkRange && (n <= 0 || !offersPort(m_ports, m_rules.lastPort, number))) {
        m_prompts.message(QStringLiteral("Com port selection out of range"));
        return std::nullopt;
    }
    return number;
}

} // namespace monitors
