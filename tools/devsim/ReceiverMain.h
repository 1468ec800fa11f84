#pragma once

#include "ReceiverOptions.h"

#include <QString>
#include <optional>

namespace devsim {

// A receiver fault rule from its text on the devsim command line:
// KIND[,at=K][,count=N|all][,delay=MS], KIND one of silence, nak, other-id,
// cut, late, bad-checksum; "at" is the first command hit (from 1). Nothing,
// with a reason in error, for a text it cannot read.
std::optional<ReceiverFaultRule> parseReceiverFault(const QString &text, QString *error);

// True when the command line asks for the receiver (--kind receiver).
bool wantsReceiver(int argc, char **argv);
// devsim --kind receiver: serves a receiver until interrupted.
int receiverMain(int argc, char **argv);

} // namespace devsim
