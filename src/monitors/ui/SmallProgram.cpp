/*
 * Checks, from the command line and the environment, that a display is usable before the
 * application object exists; on failure it prints the reason, worded for the named program, to
 * stderr.
 */
#include "monitors/ui/SmallProgram.h"

#include "core/ui/DisplayCheck.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <cstdio>

namespace monitors {

bool displayAvailable(int argc, char *argv[], const QString &program)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString why = missingDisplay(arguments, QProcessEnvironment::systemEnvironment());
    if (why.isEmpty())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(needsDisplayText(program, why)));
    return false;
}

} // namespace monitors
