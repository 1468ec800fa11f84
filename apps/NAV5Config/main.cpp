// NAV5Config: configures the NAV5 GPS module's receiver for each device that
// takes its GPS data from it, or for NMEA output. "--port PATH" (repeatable)
// adds a device path to the ports the system lists, which is how a simulated
// receiver on a pseudo-terminal is reached.

#include "comms/SmallProgramPorts.h"
#include "gpsconfig/ui/Nav5ConfigProgram.h"
#include "monitors/ui/SmallProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (!monitors::displayAvailable(argc, argv, QStringLiteral("NAV5Config")))
        return 1;
    QApplication app(argc, argv);
    // The title of its message boxes; window titles are the captions alone.
    QApplication::setApplicationName(QStringLiteral("NAV5Config"));

    monitors::SmallProgramServices services;
    gpsconfig::Nav5ConfigProgram program(services.services(), smallProgramPorts(QCoreApplication::arguments()));
    if (!program.start())
        return 0;
    return app.exec();
}
