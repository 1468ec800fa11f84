// hexcheck FILE: whether the firmware loaders (KvFlash, KmUpgrader) would
// send this Intel HEX file, then every record line as they read it and the
// totals. Exit status 0 for a file they send, 1 for one they refuse, 2 for
// a wrong command line.

#include "reflash/HexFile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args[1].startsWith(QLatin1String("-"))) {
        std::fprintf(stderr, "usage: hexcheck FILE\n");
        return 2;
    }
    const reflash::HexFile file = reflash::readHexFile(args[1]);
    std::fputs(qPrintable(reflash::hexCheckReport(file)), stdout);
    return file.sound() ? 0 : 1;
}
