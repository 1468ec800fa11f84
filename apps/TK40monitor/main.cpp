// TK40monitor: the TK40 logger's channels live, with a two-dial dashboard
// and a CSV log. "--port PATH" (repeatable) adds a device path to the ports
// the system lists, which is how a simulated logger on a pseudo-terminal is
// reached.

#include "comms/SmallProgramPorts.h"
#include "monitors/ui/SmallProgram.h"
#include "monitors/ui/Tk40MonitorProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (!monitors::displayAvailable(argc, argv, QStringLiteral("TK40monitor")))
        return 1;
    QApplication app(argc, argv);
    // The title of its message boxes; window titles are the captions alone.
    QApplication::setApplicationName(QStringLiteral("TK40monitor"));

    monitors::SmallProgramServices services;
    monitors::Tk40MonitorProgram program(services.services(), QCoreApplication::applicationDirPath(),
                                         smallProgramPorts(QCoreApplication::arguments()));
    program.start();
    return app.exec();
}
