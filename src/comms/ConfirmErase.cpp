/*
 * Runs the erase dialog's OK button. It connects, checks whether the dialog was closed meanwhile,
 * switches the dialog from the question to the busy bar, runs the erase under a WaitInterrupt that
 * polls StopRequested, and then reports and disconnects. m_busy and m_erasing bracket the exchange
 * so the window treats its close box as a stop request. Both flags are cleared after trapErrors
 * returns, whether or not the work failed. outcome starts as NoConnection and is replaced only on
 * paths that got past connecting.
 */
#include "comms/ConfirmErase.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

namespace {

const QString kErased = QStringLiteral("The device has been successfully erased");
const QString kNoResponse = QStringLiteral(
    "The device did not respond correctly to the erase command, please check the connection and try again. If "
    "problems continue then erase memory directly on the device");
const QString kStopped = QStringLiteral("The erase was stopped: the device may not have been erased");

} // namespace

ConfirmErase::ConfirmErase(SerialLink &link) : m_ctx(link.ctx()), m_link(link) {}

EraseOutcome ConfirmErase::OkButton_Click()
{
    EraseOutcome outcome = EraseOutcome::NoConnection;
    // Each click starts with fresh counts and a cleared stop flag, so a stop left over from an
    // earlier erase cannot cancel this one.
    m_session = EraseSession();
    StopRequested = false;
    m_busy = true;
    const bool completed = trapErrors(m_ctx, "OkButton_Click", [&] {
        if (m_link.ConnectToLogger() != LinkStatus::Connected) {
            // A device of another firmware leaves the port open.
            m_link.DisconnectFromLogger();
            return;
        }
        if (StopRequested) {
            // Closed while connecting: the device has not been asked for anything.
            outcome = EraseOutcome::Cancelled;
            m_link.DisconnectFromLogger();
            return;
        }
        QuestionVisible = false;
        AnimationVisible = true;
        m_erasing = true;
        if (changed)
            changed();
        EraseResult result = EraseResult::NoResponse;
        {
            // The interrupt exists only for the erase call, so StopRequested can end the erase's
            // waits but not the disconnect and notice that follow.
            WaitInterrupt stop(m_link, [this] { return StopRequested; });
            result = EraseDeviceMemory(m_link, m_session, EraseLimitSeconds);
        }
        m_erasing = false;
        switch (result) {
        case EraseResult::Erased:
            outcome = EraseOutcome::Erased;
            NormOkOnly(m_ctx, kErased);
            m_link.DisconnectFromLogger();
            break;
        case EraseResult::NoResponse:
        case EraseResult::TooLong:
            outcome = EraseOutcome::Failed;
            NormOkOnly(m_ctx, kNoResponse);
            m_link.DisconnectFromLogger();
            break;
        case EraseResult::Stopped:
            // The device may still be erasing: leave it before telling the user.
            outcome = EraseOutcome::Stopped;
            m_ctx.DebugLog(QStringLiteral("Erase stopped by the user"));
            m_link.DisconnectFromLogger();
            NormOkOnly(m_ctx, kStopped);
            break;
        }
    });
    m_erasing = false;
    m_busy = false;
    // trapErrors returned false: the lambda failed before reaching its end.
    if (!completed) {
        // A failure inside the exchange: the port is not left open behind the closed dialog.
        skipErrors([&] {
            if (m_link.isOpen())
                m_link.DisconnectFromLogger();
        });
        // The question was already hidden, so the failure came after connecting and counts as
        // Failed; a failure while connecting keeps NoConnection.
        if (outcome == EraseOutcome::NoConnection && !QuestionVisible)
            outcome = EraseOutcome::Failed;
    }
    return outcome;
}
