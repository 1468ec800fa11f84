#pragma once

#include "common/KvError.h"
#include "core/AppContext.h"

#include <new>
#include <utility>

// Every procedure arms its error trap on entry from the build flags as they
// are at that moment:
//   development mode: no trap, the failure passes to the caller;
//   debug mode: the failure is written to the debug log as an error report
//               and the procedure is left with what it had reached;
//   otherwise:  the procedure is left silently with what it had reached.
// C++ cannot skip a single statement, so where a procedure must go on after a
// failed step it says so explicitly with a nested trap around that step.

enum class TrapMode { PassOn, ReportAndLeave, Leave };

inline TrapMode trapMode(const BuildFlags &flags)
{
    if (flags.InterpErrorMode)
        return TrapMode::PassOn;
    return flags.DebugMode ? TrapMode::ReportAndLeave : TrapMode::Leave;
}

// Turns any exception into the KvError that the report shows.
KvError toKvError(std::exception_ptr failure);

// Runs body under the trap of the named procedure. Returns false when the
// body failed and was left (so a caller can write a continuation).
template <class Body>
bool trapErrors(const AppContext &ctx, const char *procedure, Body &&body)
{
    const TrapMode mode = trapMode(ctx.flags);
    if (mode == TrapMode::PassOn) {
        std::forward<Body>(body)();
        return true;
    }
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        if (mode == TrapMode::ReportAndLeave)
            ctx.ReportError(QString::fromLatin1(procedure), toKvError(std::current_exception()));
        return false;
    }
}

// Runs body with every failure passed over, whatever the build flags (for the
// few stretches that must go on regardless, such as closing windows).
template <class Body>
bool skipErrors(Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        return false;
    }
}
