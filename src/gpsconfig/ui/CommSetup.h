#pragma once

#include "gpsconfig/Nav5CommsRoutines.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class DropDownList;
class GpsTool;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace gpsconfig {

// The GPS tool's main window "GPS Configuration Tool": the port list, the
// frame "Reflash GPS" (its buttons stay disabled), the device profiles of
// "Set up GPS system for", the NMEA set-ups of "Setup NMEA output" and the
// status bar, whose first panel shows what the receiver commands are doing.
// While an action runs its buttons and list are disabled and its close box
// is refused. Closing it by hand closes the tool's port and ends the tool;
// after a successful NMEA set-up the program unloads it and the port stays
// open for the NMEA window.
class CommSetup : public QWidget, public StatusSink {
    Q_OBJECT
public:
    // onNmeaSetup: after a successful NMEA set-up, with the NMEA window's
    // target port; the program loads that window and unloads this one.
    CommSetup(GpsTool &tool, std::function<void(int32_t nmeaTarget)> onNmeaSetup, QWidget *owner = nullptr);

    // The window's Load: lists the ports and shows itself centred. False when
    // no port opens: the user has been told and the window has closed.
    bool Form_Load();
    // The program's unload: the window goes, the tool's port stays as it is.
    void Unload();

    bool busy() const { return m_busy; }

    void ShowStatus(const QString &text) override;
    void ClearStatus() override;

    DropDownList *SelectPort = nullptr;
    QGroupBox *ReflashFrame = nullptr;
    std::array<QPushButton *, 4> ReflashGpsBtn{};
    std::array<QPushButton *, 4> SetAllOutputs{};
    // Elements 0, 1, 3 and 4; there is no element 2.
    std::array<QPushButton *, 5> SetNmeaOuputBtn{};
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel = nullptr; // the status bar's first panel

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool listPorts();
    void SetAllOutputs_Click(int32_t index);
    void SetNmeaOuputBtn_Click(int32_t index);
    void setBusy(bool busy);

    GpsTool &m_tool;
    std::function<void(int32_t)> m_onNmeaSetup;
    bool m_busy = false;
    bool m_unloadedByProgram = false;
};

} // namespace gpsconfig
