// KM60LiveMonitor: the KM60 meter's accelerations live, raw and smoothed,
// and captured into a raw run file. "--port PATH" (repeatable) adds a device
// path to the ports the system lists (its picker offers ports 1 to 8),
// which is how a simulated meter on a pseudo-terminal is reached.

#include "comms/SmallProgramPorts.h"
#include "monitors/ui/SmallProgram.h"
#include "monitors/ui/Km60LiveMonitorProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (!monitors::displayAvailable(argc, argv, QStringLiteral("KM60LiveMonitor")))
        return 1;
    QApplication app(argc, argv);
    // The title of its message boxes; window titles are the captions alone.
    QApplication::setApplicationName(QStringLiteral("KM60LiveMonitor"));

    monitors::SmallProgramServices services;
    monitors::Km60LiveMonitorProgram program(services.services(), smallProgramPorts(QCoreApplication::arguments()));
    program.start();
    return app.exec();
}
