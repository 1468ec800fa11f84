#pragma once

#include "core/AppPaths.h"
#include "core/BuildFlags.h"
#include "core/ChannelTable.h"
#include "core/CoreHooks.h"
#include "core/DebugLog.h"
#include "core/RunStore.h"
#include "core/ScratchColumns.h"
#include "core/SerialConversion.h"
#include "core/Services.h"
#include "core/WindowRegistry.h"

#include <QString>

class KvError;

// The application context: the build flags, the process-wide paths, the
// services that reach the user and the system, and the shared tables of the
// program. Created once in main (or per test) and passed by reference.
class AppContext {
public:
    explicit AppContext(Services services);
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    BuildFlags flags;
    AppPaths paths;
    QString commandLine;  // the program's arguments joined by single blanks
    QString AutoloadFile; // run file named by "<f:...>", or empty

    ChannelTable vars;       // the channel table
    RunStore store;          // runs, raw data, samples and the tables beside them
    WindowRegistry windows;  // the windows the core reaches
    CoreHooks hooks;         // entry points of the higher layers
    // While a run is processed with its own car file: the path of that file.
    // Reads of paths.CarCfgPath go to it instead; writers never follow it.
    QString CarCfgOverride;
    struct RefreshState {
        bool running = false; // the refresh hook is running
        bool again = false;   // a refresh was asked for meanwhile
    } refreshState;
    // The processing progress window's stopwatch and its lines, newest first.
    struct ProcessWindowState {
        double ProcessStartTime = 0; // monotonic seconds at the last restart
        QString text;
    } processWindow;
    // Working columns of the processing steps, kept from step to step.
    ScratchColumns scratch;
    // The external serial conversion component (built in, no channels unless
    // configured in code).
    const SerialConversionFactory *serialConversion = &m_builtInSerial;
    // The channels last chosen for graphs asked for from the measurement and
    // lap tables: the X channel of section graphs, and the X and Y channels
    // of lap and sector graphs. Empty until first chosen; kept for the
    // session only.
    QString DefaultXAxisVariable;
    QString SectorGraphXVariable;
    QString SectorGraphYVariable;

    Prompts &prompts() const { return *m_services.prompts; }
    ProgressDisplay &progress() const { return *m_services.progress; }
    Clock &clock() const { return *m_services.clock; }
    SystemQueries &system() const { return *m_services.system; }
    EventPump &events() const { return *m_services.events; }
    HelpViewer &help() const { return *m_services.help; }

    // True when DebugLog writes; hot loops test it before building a text.
    bool logging() const { return m_log.enabled(); }
    void DebugLog(const QString &text) const { m_log.line(text); }
    void ReportError(const QString &procedure, const KvError &error) const { m_log.reportError(procedure, error); }

private:
    BuiltInSerialConversionFactory m_builtInSerial;
    Services m_services;
    DebugLogFile m_log;
};
