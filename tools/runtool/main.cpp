// runtool: loads run files as File > Load Run Data would (or downloads runs
// from a logger as Logger > Download Data would), under a chosen build, and
// writes the channels as CSV or the whole analysis as an analysis file.
// For tests, benchmarks and checks by hand; it prompts nobody.
//
//   runtool [--build TAGS] [--config DIR] [--no-process] [--csv OUT] [--save OUT] FILE...
//   runtool --download PORT [--runs LIST|all] [--mode keep|save] [--build TAGS] [--config DIR] ...

#include "RunTool.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    return runTool(args, stdout, stderr);
}
