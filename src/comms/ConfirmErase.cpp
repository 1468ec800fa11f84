#include "comms/ConfirmErase.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"

namespace {

const QString kErased = QStringLiteral("The device has been successfully erased");
const QString kNoResponse = QStringLiteral(
    "The device did not respond correctly to the erase command, please check the connection and try again. If "
    "problems continue then erase memory directly on the device");

} // namespace

ConfirmErase::ConfirmErase(SerialLink &link) : m_ctx(link.ctx()), m_link(link) {}

EraseOutcome ConfirmErase::OkButton_Click()
{
    EraseOutcome outcome = EraseOutcome::NoConnection;
    m_session = EraseSession();
    const bool completed = trapErrors(m_ctx, "OkButton_Click", [&] {
        if (m_link.ConnectToLogger() != LinkStatus::Connected) {
            // A device of another firmware leaves the port open.
            m_link.DisconnectFromLogger();
            return;
        }
        QuestionVisible = false;
        AnimationVisible = FileExists(m_ctx, m_ctx.paths.FileDeleteAviPath) && !m_ctx.flags.InterpMode;
        StopRequested = false;
        m_erasing = true;
        if (changed)
            changed();
        EraseResult result = EraseResult::NoResponse;
        {
            WaitInterrupt stop(m_link, [this] { return StopRequested; });
            result = EraseDeviceMemory(m_link, m_session);
        }
        m_erasing = false;
        switch (result) {
        case EraseResult::Erased:
            outcome = EraseOutcome::Erased;
            NormOkOnly(m_ctx, kErased);
            break;
        case EraseResult::NoResponse:
            outcome = EraseOutcome::Failed;
            NormOkOnly(m_ctx, kNoResponse);
            break;
        case EraseResult::Stopped:
            outcome = EraseOutcome::Stopped;
            m_ctx.DebugLog(QStringLiteral("Erase stopped by the user"));
            break;
        }
        m_link.DisconnectFromLogger();
    });
    m_erasing = false;
    if (!completed) {
        // A failure inside the exchange: the port is not left open behind the closed dialog.
        skipErrors([&] {
            if (m_link.isOpen())
                m_link.DisconnectFromLogger();
        });
        if (outcome == EraseOutcome::NoConnection && !QuestionVisible)
            outcome = EraseOutcome::Failed;
    }
    return outcome;
}
