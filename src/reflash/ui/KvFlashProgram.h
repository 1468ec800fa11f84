#pragma once

#include "comms/QtSerialTransport.h"
#include "reflash/KvFlashStart.h"
#include "reflash/ui/FrmReflashMain.h"

#include <QObject>
#include <QPointer>

namespace reflash {

// KvFlash: the start-up (StartModule) and FrmReflashMain's run. start()
// reads the command line, asks for confirmation and shows the window; the
// run follows from the event loop, and the program ends when the window
// closes.
class KvFlashProgram : public QObject, private KvFlashWindows {
    Q_OBJECT
public:
    // commandLine: the program's arguments as one text; ports: the port
    // table with any "--port" paths; programFolder: where the file dialog
    // starts.
    KvFlashProgram(const Services &services, PortTable ports, QString programFolder, PauseTimer &pause);

    // False when the program ends before any window (no target, not
    // confirmed); otherwise the window shows and the run is under way.
    bool start(const QString &commandLine);
    // The run, when start() did not hand it to the event loop (tests).
    FrmReflashMain *window() const { return m_window; }
    const KvFlashSession &session() const { return m_session; }
    bool flashed() const { return m_flashed; }
    bool finished() const { return m_finished; }

private:
    ReflashView &showReflashMain() override;
    QString selectSerialPort(const QStringList &entries) override;
    void setUploading(bool uploading) override;
    void closeReflashMain() override;

    QtSerialTransport m_port;
    QtSerialTransport m_trial; // FrmSerialPort's control the ports are tried on
    KvFlashSession m_session;
    QPointer<FrmReflashMain> m_window;
    bool m_flashed = false;
    bool m_finished = false;
};

// The command line as the start-up searches it: the arguments after the
// program's name, without "--port PATH", joined by blanks.
QString kvFlashCommandLine(const QStringList &arguments);

} // namespace reflash
