#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Whether the programs can show windows, decided before the application
// object is made: Qt ends a program that has no display with an abort and a
// page of plugin messages.

// The line a program without a display prints before it ends.
QString needsDisplayText(const QString &program, const QString &why);

// Empty when the window system the arguments and environment choose has a
// display to connect to (or needs none, as "offscreen"); otherwise why not,
// for needsDisplayText. Arguments are the program's, "-platform" and
// "-display" included.
QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment);
