// nav5frames PROFILE OUT: the frames the GPS tool sends for a receiver
// set-up, one line each (Nav5Frames.h).

#include "Nav5Frames.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    return nav5frames::nav5framesMain(args, stdout, stderr);
}
