// KvFlash: reflashes one device's firmware from an Intel HEX file. The
// command line names the target ("<TK40>", "<KM60>", "<TK7>" or "<KW60>")
// and may name the file ("<F:path>"), the port ("<P:n>", a number of the
// port table) and factory mode ("<FACTORY>", "<S:scale>"). "--port PATH"
// (repeatable) adds a device path to the ports the system lists, which is how
// a simulated loader on a pseudo-terminal is reached.

#include "comms/SmallProgramPorts.h"
#include "monitors/ui/SmallProgram.h"
#include "reflash/ui/KvFlashProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (!monitors::displayAvailable(argc, argv, QStringLiteral("KvFlash")))
        return 1;
    QApplication app(argc, argv);
    // The title of its message boxes; window titles are the captions alone.
    QApplication::setApplicationName(QStringLiteral("KvFlash"));

    monitors::SmallProgramServices services;
    reflash::HighResolutionPause pause;
    const QStringList arguments = QCoreApplication::arguments();
    reflash::KvFlashProgram program(services.services(), smallProgramPorts(arguments),
                                    QCoreApplication::applicationDirPath(), pause);
    if (!program.start(reflash::kvFlashCommandLine(arguments)))
        return 0;
    return app.exec();
}
