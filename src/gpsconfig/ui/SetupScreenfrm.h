#pragma once

#include "gpsconfig/NmeaSetup.h"

#include <QWidget>
#include <array>
#include <functional>

class EventPump;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace gpsconfig {

// The NMEA window "NMEA Setup": the receiver port's baud rate (OutputBaud,
// picked or typed and Enter), the nine NMEA sentences each "Disabled", "1Hz"
// or "5Hz" (UpdateRate), "Save Setup" (ReflashBtn) and the live view of the
// receiver's output (Text1, refreshed by Timer1 every 100 ms). Every control
// is disabled while a command runs, and the close box is refused then. It
// works on the tool's port, left open by the NMEA set-up; onClosed runs as
// it closes (the program brings the main window back and closes the port).
class SetupScreenfrm : public QWidget, private NmeaSetupView {
    Q_OBJECT
public:
    SetupScreenfrm(Nav5CommsRoutines &comms, Prompts &prompts, EventPump &events, std::function<void()> onClosed,
                   QWidget *owner = nullptr);
    ~SetupScreenfrm() override;

    // The receiver port the window sets (1 or 2).
    int32_t NmeaTarget() const { return m_setup.NmeaTarget; }
    void setNmeaTarget(int32_t port) { m_setup.NmeaTarget = port; }

    // The window's Load: fills the lists and reads the nine rates from the
    // receiver, the controls off meanwhile. Shown afterwards by the caller.
    void Form_Load();

    NmeaSetup &setup() { return m_setup; }

    QGroupBox *CommunicationsFrame = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *OutputBaud = nullptr;
    QGroupBox *MessagesFrame = nullptr;
    std::array<QComboBox *, NmeaSetup::kSentences> UpdateRate{};
    std::array<QLabel *, NmeaSetup::kSentences> MessageDescTxt{};
    QPushButton *ReflashBtn = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void DisableControls() override;
    void EnableControls() override;
    void ShowUpdateRate(int32_t k, int32_t choice) override;
    void setControlsEnabled(bool enabled);
    void showLiveText();
    void Timer1_Timer();

    EventPump &m_events;
    NmeaSetup m_setup;
    std::function<void()> m_onClosed;
};

// What the live view shows of the received text: line ends as the box
// breaks lines (CR LF and a lone CR both end a line).
QString liveViewDisplayText(const QString &received);

} // namespace gpsconfig
