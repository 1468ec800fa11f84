// TK7LiveMonitor: the TK7 logger's channels live, and its packet stream
// captured into a raw run file. "--port PATH" (repeatable) adds a device path
// to the ports the system lists, which is how a simulated logger on a
// pseudo-terminal is reached.

#include "comms/SmallProgramPorts.h"
#include "monitors/ui/SmallProgram.h"
#include "monitors/ui/Tk7LiveMonitorProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (!monitors::displayAvailable(argc, argv, QStringLiteral("TK7LiveMonitor")))
        return 1;
    QApplication app(argc, argv);
    // The title of its message boxes; window titles are the captions alone.
    QApplication::setApplicationName(QStringLiteral("TK7LiveMonitor"));

    monitors::SmallProgramServices services;
    monitors::Tk7LiveMonitorProgram program(services.services(), smallProgramPorts(QCoreApplication::arguments()));
    program.start();
    return app.exec();
}
