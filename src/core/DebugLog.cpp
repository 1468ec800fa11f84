/*
 * Appends lines to the debug log only while debug mode is on and development mode is off. Each
 * line opens the file in append mode and closes it again when the QFile goes out of scope. An
 * error report is eight such lines: the procedure, the error's fields and a framing bar above and
 * below.
 */
#include "core/DebugLog.h"

#include "common/Cp1252.h"
#include "common/KvError.h"
#include "core/BuildFlags.h"

#include <QFile>

bool DebugLogFile::enabled() const { return !m_flags.InterpErrorMode && m_flags.DebugMode; }

void DebugLogFile::line(const QString &text) const
{
    if (!enabled() || m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Each line goes through cp1252::encode and gets a CR LF ending.
    QByteArray bytes = cp1252::encode(text);
    bytes.append("\r\n", 2);
    file.write(bytes);
}

void DebugLogFile::reportError(const QString &procedure, const KvError &error) const
{
    const QString bar = QStringLiteral("==============ERROR REPORT====================");
    line(bar);
    line(QStringLiteral("Error in ") + procedure);
    line(QStringLiteral("Error Description: ") + error.description());
    line(QStringLiteral("Error Number: ") + QString::number(error.number()));
    line(QStringLiteral("Error Help Context: ") + QString::number(error.helpContext()));
    line(QStringLiteral("Error Last Dll: ") + QString::number(error.lastDllError()));
    line(QStringLiteral("Error Source: ") + error.source());
    line(bar);
}
