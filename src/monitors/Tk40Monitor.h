#pragma once

#include "monitors/MonitorLog.h"
#include "monitors/MonitorStream.h"
#include "monitors/ReceiveAdapter.h"
#include "monitors/Tk40Link.h"
#include "core/Services.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class SerialTransport;


namespace monitors {

// What the monitor window shows of one frame.
struct MonitorReadouts {
    // Lateral and longitudinal g ("0.00"), then their angles ("0.0"), filtered.
    std::array<QString, 4> AccelDataLabel;
    std::array<QString, 2> AnalogueLabel; // volts, "0.00"
    std::array<float, 2> AccelBar{};      // |g| of lateral and longitudinal, 0 to 1
    std::array<float, 2> VoltageBar{};    // fractions of full scale, 0 to 1
    bool DigitalOption = false;
    std::array<QString, 2> SpeedLabel;    // engine rpm ("#####0"), wheel kph ("##0.0")
};

// The monitor window as its logic sees it.
class MonitorDisplayView {
public:
    virtual ~MonitorDisplayView() = default;
    virtual void showReadouts(const MonitorReadouts &readouts) = 0;
    // Time, longitude, latitude, speed, satellites, dilution.
    virtual void showGps(const QStringList &texts) = 0;
    // The log check box, set without counting as a click.
    virtual void setLogChecked(bool on) = 0;
    // DashShown, and the dashboard's UpdateDash.
    virtual bool dashShown() const = 0;
    virtual void updateDash(float rpm, float kph) = 0;
    virtual void showAbout() = 0;
    // Closes the dashboard and the window, which ends the program.
    virtual void closeMonitor() = 0;
};

// The logic of MonitorDisplay, the TK40 monitor's window: the link opened
// as the window loads, the receive events, the 50 ms display timer with its
// watchdog, the Setup and Help menus and the CSV log.
//
// ReceiveCount goes up by one for every event of the port and down by one
// every tick; a tick that finds it at 2 or more shows the latest frame, and
// 31 ticks in a row without an event (about 1.55 s) end the program.
// DisplayBusy keeps a display update and the parse of a GPS burst out of a
// menu action or an input box; the timer and the watchdog go on meanwhile.
class Tk40Monitor {
public:
    static constexpr int kTimerMs = 50;

    Tk40Monitor(SerialTransport &port, const Services &services, const QString &helpFile,
                const QLocale &locale = QLocale());
    ~Tk40Monitor();

    void setView(MonitorDisplayView *view) { m_view = view; }
    // The port's receive events; attach the port's device for them to come
    // by themselves.
    ReceiveAdapter &adapter() { return m_adapter; }

    // The window's Load, once it shows: the settings' defaults and the
    // connection (open, handshake, spans). On false the user has been told
    // why and the window closes.
    bool Form_Load(const QString &portPath);
    // After the display timer has started: the receive events on, "z".
    void StartStream();

    // A port event (the port control's OnComm).
    void MSComm1_OnComm(CommEvent event, const QByteArray &block);
    // One tick of UpdateDisplayTimer.
    void UpdateDisplayTimer_Timer();
    // The readouts, dashboard and log row of one 16-byte frame. A log row
    // that cannot be written switches logging off, with the notice that the
    // file is locked; the rows before it stay in the file.
    void UpdateDisplay(const QByteArray &frame);

    void SetupRpmMnu_Click();
    void SetupWheelSpeedMnu_Click();
    void SaveDataNameMnu_Click();
    void SaveLogFileCheck_Click();
    void AboutUsMnu_Click();
    void HelpContentsMnu_Click();
    void HelpIndexMnu_Click();
    // The window's Unload: the receive events off, the port and the log closed.
    void Form_Unload();

    // State, for the window and for tests.
    int16_t ReceiveCount = 0;
    bool DisplayBusy = false;
    float PulsesPerRev = 2;
    float DistancePerPulse = 1; // metres per wheel pulse
    QString LogFilePath;
    bool LoggingOn = false;
    std::array<float, 2> &SpanVolts() { return m_link.SpanVolts; }
    const MonitorStream &stream() const { return m_stream; }
    Tk40Link &link() { return m_link; }
    // The filtered values: longitudinal and lateral g, their angles in degrees.
    float FiltLong = 0, FiltLat = 0, FiltLongAngle = 0, FiltLatAngle = 0;
    // Whether the watchdog has fired.
    bool watchdogFired() const { return m_watchdogFired; }

    // One row of the log, numbers with "." whatever the locale.
    static QString logRow(float lateral, float longitudinal, float analogue1, float analogue2, bool digital,
                          float rpm, float kph, const QStringList &gpsTexts);

    // The CSV log, for its state.
    const MonitorLog &logFile() const { return m_log; }

private:
    // A log row or sync that failed: logging off, with the notice.
    void logWriteFailed();
    float askSetting(const QString &prompt, const QString &title, float current);
    void showHelp(HelpPage page);
    QString shown(double v, int decimals) const;

    SerialTransport &m_port;
    Services m_services;
    QString m_helpFile;
    QLocale m_locale;
    MonitorDisplayView *m_view = nullptr;
    Tk40Link m_link;
    MonitorStream m_stream;
    ReceiveAdapter m_adapter;
    MonitorLog m_log;
    // The GPS time, latitude and longitude last shown, with "." as the
    // decimal point, for the log's rows; empty until the first burst.
    QStringList m_gpsForLog{QString(), QString(), QString()};
    bool m_watchdogFired = false;
};

} // namespace monitors
