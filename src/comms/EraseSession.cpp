#include "comms/EraseSession.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/Notices.h"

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
    if (m_state != State::Erased)
        m_state = State::Failed;
}

EraseResult EraseDeviceMemory(SerialLink &link, EraseSession &session)
{
    AppContext &ctx = link.ctx();
    link.command('E');
    Pause(ctx, 0.04);
    while (!session.done()) {
        if (!link.WaitForSerialInput(1)) {
            session.fail();
            return link.interrupted() ? EraseResult::Stopped : EraseResult::NoResponse;
        }
        session.take(link.read());
        ctx.DebugLog(QStringLiteral("nopecounter = ") + QString::number(session.nCount()));
    }
    return EraseResult::Erased;
}
