// KmUpgrader: reflashes a KM60 meter with KM60code.hex from the current
// folder. "--port PATH" (repeatable) adds a device path after the ports the
// system lists; the list's "Serial Port 1" to "Serial Port 4" are the port
// table's first four entries, and each path beyond them has an entry of its
// own.

#include "comms/SmallProgramPorts.h"
#include "monitors/ui/SmallProgram.h"
#include "reflash/ui/KmUpgraderForm.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    if (!monitors::displayAvailable(argc, argv, QStringLiteral("KmUpgrader")))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KmUpgrader"));

    monitors::SmallProgramServices services;
    reflash::HighResolutionPause pause;
    auto *form = new reflash::KmUpgraderForm(services.services(), smallProgramPorts(QCoreApplication::arguments()),
                                             pause, QDir::currentPath());
    form->show();
    return app.exec();
}
