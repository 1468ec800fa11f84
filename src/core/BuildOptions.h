#pragma once

#include <QString>

class AppContext;

// Sets every build flag from BuildOptions.cfg (ctx.paths.BuildOptionsPath) and
// the command-line tags, which override the file, and takes the run file named
// by "<f:path>" into autoloadFile (empty when none or unreadable).
bool SetBuildFlags(AppContext &ctx, const QString &commandLine, QString &autoloadFile);

// The build identifier: vehicle, family, version and the debug suffix,
// e.g. "Car/TK40/4.1.17 <Debug Enabled> ".
QString BuildIdString(const AppContext &ctx);

// The program's version numbers.
int programVersionMajor();
int programVersionMinor();
int programVersionRevision();
