/*
 * Drives the device's memory erase. EraseDeviceMemory sends "E" and feeds each chunk read from the
 * link into an EraseSession, whose running counts of "N" and "Y" set its state. The session's
 * done() ends the read loop, and fail() records a wait that ended without input.
 */
#include "comms/EraseSession.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/Notices.h"

// Once the session is Erased or Failed, later chunks are not counted and the final state is
// returned again. Counts add up across chunks, and any "Y" outranks the "N"s: "NN" then "NY" gives
// three N, one Y and Erased.
bool EraseSession::take(const QByteArray &chunk)
{
    if (done())
        return m_state == State::Erased;
    for (char c : chunk) {
        if (c == 'N')
            ++m_nCount;
        else if (c == 'Y')
            ++m_yCount;
    }
    if (m_yCount > 0)
        m_state = State::Erased;
    else if (m_nCount > 0)
        m_state = State::Erasing;
    return m_state == State::Erased;
}

void EraseSession::fail()
{
    // A session that is already Erased keeps that state, so a wait that fails afterwards cannot
    // undo a complete erase.
    if (m_state != State::Erased)
        m_state = State::Failed;
}

EraseResult EraseDeviceMemory(SerialLink &link, EraseSession &session, double limitSeconds)
{
    AppContext &ctx = link.ctx();
    const Clock &clock = ctx.clock();
    // The ceiling is fixed before "E" is sent, so the limit covers the whole erase from the
    // command to its "Y". With the default 600 s and the clock at 10 s, every check is against
    // 610.
    const double ceiling = clock.monotonic() + limitSeconds;
    link.command('E');
    Pause(ctx, 0.04);
    while (!session.done()) {
        // The stop and the limit are checked before each wait as well: a
        // device that floods the line satisfies every wait at once.
        if (link.interrupted() || clock.monotonic() >= ceiling || !link.WaitForSerialInputUntil(1, ceiling)) {
            session.fail();
            // The causes are tested in this order, so a stop by the user is reported as Stopped
            // even when the limit has also passed.
            if (link.interrupted())
                return EraseResult::Stopped;
            if (clock.monotonic() >= ceiling) {
                ctx.DebugLog(QStringLiteral("Erase not finished within ") + QString::number(limitSeconds) +
                             QStringLiteral(" s after ") + QString::number(session.nCount()) +
                             QStringLiteral(" N"));
                return EraseResult::TooLong;
            }
            return EraseResult::NoResponse;
        }
        session.take(link.read());
        ctx.DebugLog(QStringLiteral("nopecounter = ") + QString::number(session.nCount()));
    }
    return EraseResult::Erased;
}
