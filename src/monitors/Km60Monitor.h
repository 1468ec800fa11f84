#pragma once

#include "core/Services.h"
#include "monitors/Km60Link.h"
#include "monitors/MeterFrame.h"
#include "monitors/ReceiveAdapter.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class SerialTransport;

namespace monitors {

// What the KM60 monitor window shows of one frame.
struct Km60Readouts {
    // Raw lateral and longitudinal g, their angles, then the smoothed
    // lateral and longitudinal g: "0.00", the angles "0.0".
    std::array<QString, 6> AccelDataLabel;
    // |lateral| and |longitudinal| x 50 (the raw values; 2 g fills a bar).
    std::array<float, 2> AccelBar{};
};

// The KM60 monitor window as its logic sees it.
class Km60DisplayView {
public:
    virtual ~Km60DisplayView() = default;
    virtual void showReadouts(const Km60Readouts &readouts) = 0;
    virtual void setButtonCaption(const QString &caption) = 0;
    // The display timer on (at 50 ms) or off.
    virtual void setTimerRunning(bool on) = 0;
    // Closes the window, which ends the program.
    virtual void closeMonitor() = 0;
};

// The logic of MonitorDisplay, the KM60 monitor's window: the meter woken
// and its version checked as the window loads, then "z" and the meter's
// 4-byte frames, read as they come and kept in step by their carriage
// return; the latest shown raw and smoothed every 50 ms; the frames kept
// while streaming and saved as a KM60 raw run file (code 202).
//
// ReceiveCount, DisplayBusy and the watchdog follow the TK40 monitor's
// rules: a tick that finds two events or more shows the latest frame, and
// 31 ticks in a row without an event end the program.
class Km60Monitor {
public:
    static constexpr int kTimerMs = 50;

    Km60Monitor(SerialTransport &port, const Services &services, const QLocale &locale = QLocale());
    ~Km60Monitor();

    void setView(Km60DisplayView *view) { m_view = view; }
    ReceiveAdapter &adapter() { return m_adapter; }
    Km60Link &link() { return m_link; }

    // The window's Load: the connection. Below 1 it failed, the user has
    // been told why and the port is closed ("X" sent when it had opened):
    // the program goes back to its port picker.
    int Form_Load(const QString &portPath);
    // Once the display timer runs: "z" and the receive events, frame by frame.
    void StartStream();

    void MSComm1_OnComm(CommEvent event, const QByteArray &block);
    void UpdateDisplayTimer_Timer();
    // The read-outs of one 4-byte frame, and the smoothing.
    void UpdateDisplay(const QByteArray &frame);
    void StartStopSaveButton_Click();
    // Asks for a file and writes the capture; true when it was written.
    bool SaveDataToFile();
    // The window's Unload: "X" and the port closed.
    void Form_Unload();

    int16_t ReceiveCount = 0;
    bool DisplayBusy = false;
    bool Streaming = false;
    float SmoothedLong = 0, SmoothedLat = 0;
    // The frames captured since "Stream to Memory".
    std::vector<MeterAccel> MeterCapture;
    const QByteArray &latestBlock() const { return m_latest; }
    bool watchdogFired() const { return m_watchdogFired; }

private:
    QString shown(double v, int decimals) const;

    SerialTransport &m_port;
    Services m_services;
    QLocale m_locale;
    Km60DisplayView *m_view = nullptr;
    Km60Link m_link;
    ReceiveAdapter m_adapter;
    QByteArray m_latest;
    bool m_watchdogFired = false;
};

} // namespace monitors
