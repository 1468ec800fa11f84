#pragma once

#include "comms/QtSerialTransport.h"
#include "monitors/Tk7Monitor.h"

#include <QMainWindow>
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace monitors {

// MonitorDisplay of TK7LiveMonitor ("TK7 Live Monitor"): a picture down the
// left side, and on the right the 24 read-outs DataOutputLbl(0) to (23) in
// their frames, "Reset Origin", "Stream to Memory", the filter and the
// screen update rate. Its logic is Tk7Monitor; Timer1 reads the port
// MSComm1, which is never written to.
class Tk7MonitorDisplay : public QMainWindow, public Tk7DisplayView {
    Q_OBJECT
public:
    explicit Tk7MonitorDisplay(const Services &services, QWidget *owner = nullptr);
    ~Tk7MonitorDisplay() override;

    // The window's Load: shows itself, opens the port at portPath and starts
    // the timer at the medium rate. On false the window has closed itself
    // (the user has been told why).
    bool Form_Load(const QString &portPath);

    Tk7Monitor &model() { return m_model; }

    QLabel *Image1 = nullptr;
    std::array<QLabel *, kTk7Readouts> DataOutputLbl{};
    QPushButton *ResetGpsOriginBtn = nullptr;
    QPushButton *StartStopSaveButton = nullptr;
    std::array<QRadioButton *, 2> FilterOption{};       // "On", "Off"
    std::array<QRadioButton *, 3> ScreenUpdateOption{}; // 50 Hz, 20 Hz, 5 Hz
    QTimer *Timer1 = nullptr;

    // Tk7DisplayView
    void setCaption(const QString &caption) override;
    void setButtonCaption(const QString &caption) override;
    void showReadouts(const std::array<QString, kTk7Readouts> &texts) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void ScreenUpdateOption_Click(int index);

    QtSerialTransport MSComm1;
    Tk7Monitor m_model;
};

} // namespace monitors
