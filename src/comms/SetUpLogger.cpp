/*
 * Fills the setup dialog's fields from the logger and writes them back, each time over a
 * connection that is opened and closed within the one call. CheckLoggerEntries turns the entry
 * texts into numbers and refuses bad values, so OK_Click sends nothing until every entry passes.
 * Both Form_load and OK_Click hold m_busy true for the whole call and run their exchange inside
 * trapErrors. When the exchange did not finish, the port is disconnected under skipErrors, but
 * only if it is still open.
 */
#include "comms/SetUpLogger.h"

#include "comms/LoggerSetup.h"
#include "comms/SerialLink.h"
#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

#include <QScopedValueRollback>

namespace {

// Fixed notation with two places, so 1.5 shows as "1.50" and an unread 0 shows as "0.00".
QString twoDecimals(double v) { return QString::number(v, 'f', 2); }

} // namespace

QString CheckLoggerEntries(const QString &lower, const QString &upper, const QString &trigger, bool autoStart,
                           LoggerEntries &read)
{
    QString text = lower;
    read.lower = kv::GetVal(text);
    text = upper;
    read.upper = kv::GetVal(text);
    // Both values are read before any check, so the order of notices is fixed. For example, lower
    // 2.5 and upper 2.5 pass the first two checks and are refused by the third.
    if (read.lower <= 0)
        return QStringLiteral("The digital lower threshold must be greater than 0v");
    if (read.upper >= 12)
        return QStringLiteral("The digital upper threshold must be less than 12v");
    if (read.lower >= read.upper)
        return QStringLiteral("The digital upper threshold must be greater than the lower threshold");
    // Without auto start the trigger text, such as the preset "N/A", is never parsed, and
    // read.trigger stays 0.
    if (!autoStart)
        return QString();
    text = trigger;
    read.trigger = kv::GetVal(text);
    // Both bounds are inclusive: 0.1 and 0.5 pass, while 0.05 is refused.
    if (read.trigger < 0.1)
        return QStringLiteral("The trigger acceleration must be greater than 0.1g");
    if (read.trigger > 0.5)
        return QStringLiteral("The trigger acceleration must be less than 0.5g");
    return QString();
}

SetUpLogger::SetUpLogger(SerialLink &link) : m_ctx(link.ctx()), m_link(link) {}

bool SetUpLogger::Form_load()
{
    bool loaded = false;
    // The previous value of m_busy comes back on every return, including the early return after a
    // failed connection.
    const QScopedValueRollback<bool> busy(m_busy, true);
    trapErrors(m_ctx, "Form_load", [&] {
        // The disconnect runs even when the connection fails. loaded stays false, so the dialog is
        // not shown.
        if (m_link.ConnectToLogger() != LinkStatus::Connected) {
            m_link.DisconnectFromLogger();
            return;
        }
        // A span that was not read shows as 12 V.
        Anal15vFSD = GetAnalSpan(m_link, 1) == 5;
        Anal25vFSD = GetAnalSpan(m_link, 2) == 5;
        float lower = 0, upper = 0;
        int32_t fullScale = 0;
        // Unread thresholds therefore show as "0.00", which CheckLoggerEntries refuses as a lower
        // threshold.
        GetDigitalThresholds(m_link, lower, upper, fullScale); // both 0 when not read
        DigitalUpperThres = twoDecimals(upper);
        DigitalLowerThres = twoDecimals(lower);
        AutoStartEnabled = CheckForAutoStart(m_link);
        // Without auto start, StartAccelTxtBox and AutoStartChkBox keep their earlier values.
        if (AutoStartEnabled) {
            // An unread trigger shows as "0.00", which the OK check would refuse as below 0.1 g.
            StartAccelTxtBox = twoDecimals(GetAutoStartTrigger(m_link).value_or(0.0f));
            // A mode that could not be read is shown on.
            AutoStartChkBox = GetAutoStartMode(m_link).value_or(true);
        }
        m_link.DisconnectFromLogger();
        loaded = true;
    });
    // loaded is false both after a refused connection and after trapErrors caught a failure.
    if (!loaded)
        skipErrors([&] {
            if (m_link.isOpen())
                m_link.DisconnectFromLogger();
        });
    return loaded;
}

bool SetUpLogger::OK_Click()
{
    LoggerEntries entries;
    // The trigger is checked only if AutoStartEnabled was set by the last Form_load.
    const QString refused =
        CheckLoggerEntries(DigitalLowerThres, DigitalUpperThres, StartAccelTxtBox, AutoStartEnabled, entries);
    if (!refused.isEmpty()) {
        NormOkOnly(m_ctx, refused);
        return false;
    }
    const QScopedValueRollback<bool> busy(m_busy, true);
    const bool completed = trapErrors(m_ctx, "OK_Click", [&] {
        if (m_link.ConnectToLogger() != LinkStatus::Connected) {
            m_link.DisconnectFromLogger();
            return;
        }
        // This mirrors Form_load, which reads a span of 5 as the 5 V choice and anything else as
        // 12 V.
        SetAnalSpan(m_link, 1, Anal15vFSD ? 5 : 12);
        SetAnalSpan(m_link, 2, Anal25vFSD ? 5 : 12);
        SetDigitalThresholds(m_link, float(entries.lower), float(entries.upper));
        if (AutoStartEnabled) {
            SetAutoStartTrigger(m_link, float(entries.trigger));
            SetAutoStartMode(m_link, AutoStartChkBox);
        }
        m_link.DisconnectFromLogger();
    });
    if (!completed)
        skipErrors([&] {
            if (m_link.isOpen())
                m_link.DisconnectFromLogger();
        });
    // The dialog closes even when the exchange failed, because the failure has already been
    // reported through trapErrors.
    return true;
}
