#pragma once

#include "reflash/HexLoader.h"

#include "comms/PortTable.h"

#include <QString>
#include <QStringList>

// KmUpgrader: reflashes a KM60 meter with "KM60code.hex" from the current
// folder. The record transfer is the loaders' (HexLoader.h); the entry, the
// waits, the port list and the messages are this program's own: "MH" and "X"
// after opening, "RM" in one write, answers awaited 3 s with events running,
// no second try, no "X" at the end, one message per failure.
namespace reflash {

// KmUpgraderForm as the reflash uses it.
class KmUpgraderView {
public:
    virtual ~KmUpgraderView() = default;
    virtual void setProgressText(const QString &text) = 0;
    virtual void setCloseEnabled(bool enabled) = 0;   // CloseBtn
    virtual void setUpgradeEnabled(bool enabled) = 0; // ReFlashFirmware
};

class MeterUpgrader {
public:
    static constexpr int kAnswerTimeoutMs = 3000;
    static constexpr double kPauseSeconds = 0.001; // ShortPause, unscaled

    // The list's fixed entries: ports 1 to this number.
    static constexpr int32_t kListedPorts = 4;

    // ports: the port table whose entries 1 to 4 and "--port" paths the list
    // names; folder: where "KM60code.hex" is looked for (the current folder).
    MeterUpgrader(const Services &services, PortTable ports, SerialTransport &port, PauseTimer &pause,
                  KmUpgraderView &view, QString folder);

    // "Serial Port 1" to "Serial Port 4", then one for each "--port" path
    // numbered beyond them: fixed, never probed.
    static QStringList portEntries(const PortTable &ports);

    // The reflash over the port the list's text names. Refused while one runs.
    void ReFlashFirmware_Click(const QString &listText);
    // An upload is under way: the window refuses to close.
    bool running() const { return m_running; }
    const PortTable &ports() const { return m_ports; }

    bool OpenMeterPort(const QString &listText);
    // Lets events run until n bytes are buffered or 3 s have passed; on the
    // time-out "There Has Been A Communications Error!" and false.
    bool WaitForBytes(int n);
    void PauseSeconds(double seconds);
    void ShortPause();

private:
    void caption(const QString &text);
    void reflash(const QString &listText);
    // Closes the port, enables CloseBtn and shows the failure's message.
    void fail(const QString &text, bool errorBox = false);

    Services m_services;
    PortTable m_ports;
    SerialTransport &m_port;
    PauseTimer &m_pause;
    KmUpgraderView &m_view;
    QString m_folder;
    bool m_running = false;
};

} // namespace reflash
