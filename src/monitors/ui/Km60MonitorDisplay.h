#pragma once

#include "comms/QtSerialTransport.h"
#include "monitors/Km60Monitor.h"

#include <QMainWindow>
#include <array>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace monitors {

// MonitorDisplay of KM60LiveMonitor ("KM60 Live Monitor"): two rows,
// lateral and longitudinal, each with its raw read-out, a bar, the smoothed
// read-out and the angle, and "Stream to Memory" below. No menu. Its logic
// is Km60Monitor; MSComm1 is the port, whose receive events come as bytes
// arrive once the stream has started.
class Km60MonitorDisplay : public QMainWindow, public Km60DisplayView {
    Q_OBJECT
public:
    explicit Km60MonitorDisplay(const Services &services, QWidget *owner = nullptr);
    ~Km60MonitorDisplay() override;

    // The window's Load: the meter connected, then the window shown, the
    // timer started and the stream begun. Below 1 the connection failed, the
    // user has been told why and the window has closed without showing.
    int Form_Load(const QString &portPath);

    Km60Monitor &model() { return m_model; }

    // 0 lateral, 1 longitudinal, 2 and 3 their angles, 4 and 5 smoothed.
    std::array<QLabel *, 6> AccelDataLabel{};
    std::array<QProgressBar *, 2> AccelBar{}; // lateral, longitudinal; 0 to 100
    QPushButton *StartStopSaveButton = nullptr;
    QTimer *UpdateDisplayTimer = nullptr;

    // Km60DisplayView
    void showReadouts(const Km60Readouts &r) override;
    void setButtonCaption(const QString &caption) override;
    void setTimerRunning(bool on) override;
    void closeMonitor() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();

    QtSerialTransport MSComm1;
    Km60Monitor m_model;
};

} // namespace monitors
