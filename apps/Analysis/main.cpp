#include "common/VectorState.h"
#include "comms/QtSerialTransport.h"
#include "comms/SerialLink.h"
#include "comms/ui/frmCommSetup.h"
#include "comms/ui/frmDownloadControl.h"
#include "comms/ui/frmKM60Config.h"
#include "comms/ui/frmConfirmErase.h"
#include "comms/ui/frmLocalKM60CarOptions.h"
#include "comms/ui/frmSetUpLogger.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/HostSystem.h"
#include "core/Startup.h"
#include "core/ui/DisplayCheck.h"
#include "core/ui/QtProgress.h"
#include "core/ui/QtServices.h"
#include "core/ui/QtStartup.h"
#include "core/ui/frmSetActiveVariables.h"
#include "core/ui/frmSetDefaultDirectories.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/PrintingWindows.h"
#include "graphs/ui/QtPrinterBackend.h"
#include "graphs/ui/frmDeleteUserGraph.h"
#include "graphs/ui/RequestedGraphWindows.h"
#include "processing/ProcessDriver.h"
#include "processing/ui/frmAnalysisOptions.h"
#include "processing/ui/frmCarOptions.h"
#include "processing/ui/frmUserChannels.h"
#include "results/ui/PerformanceTableWindows.h"
#include "results/ui/SummaryWindows.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/CarFiles.h"
#include "runfiles/CsvExports.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/ui/RunManagerWindows.h"
#include "track/TrackHooks.h"
#include "track/ui/GraphRequestWindows.h"
#include "track/ui/TrackWindows.h"
#include "trackview/ui/TrackMapWindows.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// No failure leaves an event handler: one that no procedure trapped (only
// possible in development mode) is reported and the event loop goes on.
// Every handler starts with the wide vector registers clear, whatever Qt
// drew before it (VectorState.h).
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    const AppContext *ctx = nullptr;

    bool notify(QObject *receiver, QEvent *event) override
    {
        kv::clearUpperVectorState();
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            const KvError e = toKvError(std::current_exception());
            std::fprintf(stderr, "Analysis: untrapped error %d in an event handler: %s\n", e.number(),
                         e.description().toLocal8Bit().constData());
            if (ctx)
                ctx->ReportError(QStringLiteral("event handler"), e);
            return false;
        }
    }
};

// While the application object is made, Qt's messages are held back: a
// display that is set but cannot be opened ends the program there, and then
// one line says so instead of Qt's page of messages and an abort. Once the
// object exists, what was held goes out as usual.
std::vector<std::pair<QtMsgType, QString>> heldMessages;
QtMessageHandler qtHandler = nullptr;

void holdWhileStarting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        const QString display = QProcessEnvironment::systemEnvironment().value(QStringLiteral("DISPLAY"));
        std::fprintf(stderr, "%s\n",
                     qPrintable(needsDisplayText(QStringLiteral("Analysis"),
                                                 QStringLiteral("the display \"") + display +
                                                     QStringLiteral("\" cannot be opened"))));
        std::_Exit(1);
    }
    (void)context;
    heldMessages.emplace_back(type, text);
}

void releaseHeldMessages()
{
    qInstallMessageHandler(qtHandler);
    for (const auto &[type, text] : heldMessages)
        qt_message_output(type, QMessageLogContext(), text);
    heldMessages.clear();
}

// The windows and menu work of the subsystems that the main window opens.
MainWindowParts mainWindowParts()
{
    MainWindowParts parts;
    parts.windows[QStringLiteral("frmCarOptions")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmCarOptions(ctx, owner);
    };
    parts.windows[QStringLiteral("frmSetActiveVariables")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmSetActiveVariables(ctx, owner);
    };
    parts.windows[QStringLiteral("frmAnalysisOptions")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmAnalysisOptions(ctx, owner);
    };
    parts.windows[QStringLiteral("frmUserChannels")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmUserChannels(ctx, owner);
    };
    parts.windows[QStringLiteral("frmSetDefaultDirectories")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmSetDefaultDirectories(ctx, owner);
    };
    parts.items[QStringLiteral("mnuSaveOptions")] = [](AppContext &ctx) {
        trapErrors(ctx, "mnuSaveOptions_Click", [&] { SaveCarFile(ctx); });
    };
    // The vehicle options dialog opens afterwards, loaded or not, showing the
    // options now in force.
    parts.items[QStringLiteral("mnuLoadOptions")] = [](AppContext &ctx) {
        trapErrors(ctx, "mnuLoadOptions_Click", [&] { LoadCarFile(ctx); });
        skipErrors([&] { ShowCarOptions(ctx, dynamic_cast<QWidget *>(ctx.windows.loaded(QStringLiteral("frmMain")))); });
    };
    // File > Export Raw Data (shown in debug builds).
    parts.items[QStringLiteral("MnuExportRaw")] = [](AppContext &ctx) { ExportRawDataToFile(ctx); };
    return parts;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const QString why = missingDisplay(arguments, QProcessEnvironment::systemEnvironment()); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(needsDisplayText(QStringLiteral("Analysis"), why)));
        return 1;
    }
    qtHandler = qInstallMessageHandler(holdWhileStarting);
    GuardedApplication app(argc, argv);
    releaseHeldMessages();
    // The program's title for its message boxes. No display name is set: Qt
    // would add it to every window title, which are the captions alone.
    QApplication::setApplicationName(QStringLiteral("Analysis"));

    QtPrompts prompts;
    QtProgressDisplay progress;
    HostClock clock;
    HostSystemQueries system;
    QtEventPump events;
    DesktopHelpViewer help;
    AppContext ctx(Services{&prompts, &progress, &clock, &system, &events, &help});
    app.ctx = &ctx;
    installRunFileHooks(ctx);
    installAnalysisFileHooks(ctx);
    installProcessingHooks(ctx);
    installTrackHooks(ctx);
    // Graphs and track-map highlights asked for from the measurement and lap
    // tables: their windows and their two questions.
    RequestedGraphWindows requestedWindows(ctx);
    GraphRequestDialogs requestDialogs(ctx);
    graphs::GraphRequests graphRequests(ctx, requestedWindows, requestDialogs);
    installTrackWindowHooks(ctx, &graphRequests);
    installPerformanceTableHooks(ctx);

    // The one serial port of the program, open only while a device action runs.
    QtSerialTransport serialPort;
    SerialLink link(ctx, serialPort);

    MainWindowParts parts = mainWindowParts();
    parts.windows[QStringLiteral("frmCommSetup")] = [](AppContext &c, QWidget *owner) -> QWidget * {
        return new frmCommSetup(c, PortTable::fromSystem(), owner);
    };
    // Logger > Download Data (TK40) and Meter > Download Data (KM60).
    parts.windows[QStringLiteral("frmDownloadControl")] = [&link](AppContext &, QWidget *owner) -> QWidget * {
        return new frmDownloadControl(link, owner);
    };
    parts.builtFor[QStringLiteral("frmDownloadControl")] = [](const AppContext &c) {
        return c.flags.HardwareTK40 || c.flags.HardwareKM60;
    };
    // Meter > Set-Up Meter in the KM60 build.
    parts.windows[QStringLiteral("frmKM60Config")] = [&link](AppContext &, QWidget *owner) -> QWidget * {
        return new frmKM60Config(link, owner);
    };
    // Logger > Logger Configuration (TK40), Logger > Erase Data (TK40 and
    // KM60) and the KM60 build's Car > Edit Car Options.
    parts.windows[QStringLiteral("frmSetUpLogger")] = [&link](AppContext &, QWidget *owner) -> QWidget * {
        return new frmSetUpLogger(link, owner);
    };
    parts.builtFor[QStringLiteral("frmSetUpLogger")] = [](const AppContext &c) { return c.flags.HardwareTK40; };
    parts.windows[QStringLiteral("frmConfirmErase")] = [&link](AppContext &, QWidget *owner) -> QWidget * {
        return new frmConfirmErase(link, owner);
    };
    parts.builtFor[QStringLiteral("frmConfirmErase")] = [](const AppContext &c) {
        return c.flags.HardwareTK40 || c.flags.HardwareKM60;
    };
    parts.windows[QStringLiteral("frmLocalKM60CarOptions")] = [&link](AppContext &, QWidget *owner) -> QWidget * {
        return new frmLocalKM60CarOptions(link, owner);
    };

    addTrackWindows(parts, &graphRequests);
    installGraphWindows(ctx, parts);
    installUserGraphs(ctx, parts);
    installTrackMapWindow(ctx, parts);
    addPerformanceTableWindow(parts);
    installSummaryWindows(ctx, parts);
    addRunManagerWindow(parts);
    // The printer and its settings, kept while the program runs.
    QtPrinterBackend printer;
    installPrinting(parts, printer);

    QtStartupWindows windows(ctx, parts);
    // The start-up notices must not end the program as the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    const bool started = Main(ctx, QCoreApplication::applicationDirPath(),
                              QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')), windows);
    if (!started)
        return 1;
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
