#pragma once

#include <QStringList>
#include <cstdio>

// The whole of runtool behind its command line, so tests can drive it.
// Returns the exit status: 0 when every file loaded, 1 when a file was refused
// or an output could not be written, 2 for a usage error. When no file loads
// (a missing, unreadable or refused one), no output is written.
int runTool(const QStringList &args, FILE *out, FILE *err);
