#pragma once

#include "Erase.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The devsim program's options of the erase command "E".
namespace devsim {

struct EraseModeOptions {
    QCommandLineOption count{"erase-n", "\"N\"s the device sends while erasing, before its \"Y\".", "n", "4"};
    QCommandLineOption chunk{"erase-chunk", "Characters of the erase reply written at a time.", "n", "1"};
    QCommandLineOption gap{"erase-gap", "Milliseconds between the pieces of the erase reply.", "ms", "500"};
    QCommandLineOption fault{"erase-fault", "silence[,after=K], endless or other[,chars=TEXT].", "rule"};
};

EraseModeOptions addEraseModeOptions(QCommandLineParser &p);
// Fills the erase options; an error text when a value is not usable.
QString readEraseModeOptions(const QCommandLineParser &p, const EraseModeOptions &names, EraseOptions &out);

} // namespace devsim
