#pragma once

#include "Options.h"

#include <QString>

namespace devsim {

// A fault rule from its text on the devsim command line:
// KIND[,key=value...], KIND one of flip, short, silence, tail, shift; keys run, at
// (first packet), count (a number or "all"), chance (0 to 1), byte, keep,
// tail, delay (ms). A chance without a count applies to every packet from
// "at". Nothing, with a reason in error, for a text it cannot read.
std::optional<FaultRule> parseFaultRule(const QString &text, QString *error);

} // namespace devsim
