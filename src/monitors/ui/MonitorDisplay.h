#pragma once

#include "comms/QtSerialTransport.h"
#include "monitors/Tk40Monitor.h"
#include "monitors/ui/Dash.h"
#include "monitors/ui/MonitorBanner.h"

#include <QMainWindow>
#include <QPointer>
#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTimer;

namespace monitors {

// MonitorDisplay ("TK40 Monitor"), the TK40 monitor's window: the logger's
// channels as green read-outs and bars, the GPS data, the log check box,
// the Setup and Help menus. Its logic is Tk40Monitor; MSComm1 is the port,
// whose receive events come as bytes arrive once the stream has started.
class MonitorDisplay : public QMainWindow, public MonitorDisplayView {
    Q_OBJECT
public:
    MonitorDisplay(const Services &services, const QString &helpFile, QWidget *owner = nullptr);
    ~MonitorDisplay() override;

    // The window's Load: shows itself, connects to the logger on the port at
    // portPath and starts the stream. On false the window has closed itself
    // (the user has been told why).
    bool Form_Load(const QString &portPath);

    Tk40Monitor &model() { return m_model; }
    Dash *dash() const { return m_dash; }

    std::array<QLabel *, 4> AccelDataLabel{};
    std::array<QProgressBar *, 2> AccelBar{};
    std::array<QLabel *, 2> AnalogueLabel{};
    std::array<QProgressBar *, 2> VoltageBar{};
    QRadioButton *DigitalOption = nullptr;
    std::array<QLabel *, 2> SpeedLabel{};
    std::array<QLabel *, 6> GpsDataLabel{};
    QCheckBox *SaveLogFileCheck = nullptr;
    QTimer *UpdateDisplayTimer = nullptr;
    QAction *SetupRpmMnu = nullptr;
    QAction *SetupWheelSpeedMnu = nullptr;
    QAction *SaveDataNameMnu = nullptr;
    QAction *DisplayDashboardmnu = nullptr;
    QAction *AboutUsMnu = nullptr;
    QAction *HelpContentsMnu = nullptr;
    QAction *HelpIndexMnu = nullptr;

    // MonitorDisplayView
    void showReadouts(const MonitorReadouts &r) override;
    void showGps(const QStringList &texts) override;
    void setLogChecked(bool on) override;
    bool dashShown() const override;
    void updateDash(float rpm, float kph) override;
    void showAbout() override;
    void closeMonitor() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void DisplayDashboardmnu_Click();

    QtSerialTransport MSComm1;
    Tk40Monitor m_model;
    QPointer<Dash> m_dash;
    QPointer<frmAbout> m_about;
};

} // namespace monitors
