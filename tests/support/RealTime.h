#pragma once

#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "core/Services.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

// For tests that talk to a simulated device over a pseudo-terminal in real
// time, with no window to serve.

// QSerialPort needs an application object; gtest_main owns main(), so it is
// made on first use.
inline void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "velmora_device_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Waits sleep on the real clock.
struct SleepingPump : EventPump {
    void yield() override {}
    void idle(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(std::max(milliseconds, 0))); }
};

// The services of a program without windows, in real time: prompts that
// answer by script, the host's clock, waits that sleep.
struct RealTimeServices {
    ScriptedPrompts prompts;
    RecordingProgress progress;
    HostClock clock;
    FakeSystem system;
    SleepingPump events;
    Services services() { return Services{&prompts, &progress, &clock, &system, &events, nullptr}; }
};
