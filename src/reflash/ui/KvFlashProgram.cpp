/*
 * Runs KvFlash's start-up session and supplies the windows it asks for. The session calls back
 * through the KvFlashWindows methods to show the progress window, ask for a port, mark the upload
 * and close the window. start() runs the session's start synchronously and queues the run for the
 * event loop, which records the outcome in m_flashed and m_finished.
 */
#include "reflash/ui/KvFlashProgram.h"

#include <QTimer>

namespace reflash {

QString kvFlashCommandLine(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--port")) {
            // Also skips the path after "--port". When "--port" is the last argument, the loop
            // simply ends. Example: {prog, "--port", "/dev/ttyS1", "-x"} gives "-x".
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--port=")))
            continue;
        kept << a;
    }
    return kept.join(QLatin1Char(' '));
}

KvFlashProgram::KvFlashProgram(const Services &services, PortTable ports, QString programFolder, PauseTimer &pause)
    : m_session(services, std::move(ports), std::move(programFolder), m_port, m_trial, pause)
{
}

bool KvFlashProgram::start(const QString &commandLine)
{
    if (!m_session.start(commandLine))
        return false;
    // The window's load runs once the event loop has started.
    QTimer::singleShot(0, this, [this] {
        m_flashed = m_session.run(*this);
        m_finished = true;
    });
    return true;
}

ReflashView &KvFlashProgram::showReflashMain()
{
    // The window has no parent. m_window is a QPointer, so it turns null if the window is
    // destroyed, which is why the methods below check it.
    m_window = new FrmReflashMain;
    m_window->show();
    return *m_window;
}

QString KvFlashProgram::selectSerialPort(const QStringList &entries)
{
    // The dialog is parented to the progress window, or to none when no window exists yet.
    frmSelectSerialPort dialog(entries, m_window);
    dialog.exec();
    return dialog.PortSetting;
}

void KvFlashProgram::setUploading(bool uploading)
{
    if (m_window)
        m_window->setUploading(uploading);
}

void KvFlashProgram::closeReflashMain()
{
    // The port is closed before the window is asked to close.
    m_port.close();
    if (m_window)
        m_window->close();
}

} // namespace reflash
