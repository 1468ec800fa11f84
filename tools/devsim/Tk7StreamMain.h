#pragma once

#include "Tk7StreamOptions.h"

#include <QString>
#include <QStringList>

namespace devsim {

// The TK7 stream faults of the devsim command line, added to out: each text
// of --bad-check is a packet number, of --unknown-id PACKET[,VALUE] and of
// --cut PACKET[,MS]. An error text when one cannot be read.
QString readTk7StreamFaults(const QStringList &badCheck, const QStringList &unknownId, const QStringList &cut,
                            std::vector<Tk7StreamFault> &out);

// True when the command line asks for the TK7 logger (--kind tk7).
bool wantsTk7Stream(int argc, char **argv);
// devsim --kind tk7: sends the stream until interrupted.
int tk7StreamMain(int argc, char **argv);

} // namespace devsim
