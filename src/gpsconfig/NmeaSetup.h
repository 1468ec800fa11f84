#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class Nav5CommsRoutines;
class Prompts;

// What the NMEA window does for its logic: its controls off and on around
// every command, and the rate lists as read from the receiver.
class NmeaSetupView {
public:
    virtual ~NmeaSetupView() = default;
    // Every control off, the live view stopped and emptied.
    virtual void DisableControls() = 0;
    // Every control on, the live view emptied and started.
    virtual void EnableControls() = 0;
    // Selects the entry of UpdateRate(k) without sending anything.
    virtual void ShowUpdateRate(int32_t k, int32_t choice) = 0;
};

// The NMEA window SetupScreenfrm without its controls: the nine NMEA
// sentences (class 0xF0, ids 0 to 8) switched between off, 1 Hz and 5 Hz on
// the receiver port NmeaTarget, the port's baud rate, the store to flash and
// the live view of the receiver's output. The receiver runs a 200 ms
// navigation period here, so 1 Hz is every fifth solution.
class NmeaSetup {
public:
    static constexpr int32_t kSentences = 9;

    // The entries of every UpdateRate list: "Disabled", "1Hz", "5Hz".
    static const QStringList &RateChoices();
    // The MessageDescTxt labels, GGA to ZDA.
    static const QStringList &MessageDescriptions();
    // The entries of OutputBaud (the host's rate list); "115200" is chosen.
    static const QStringList &BaudEntries();
    // The rate OutputBaud may send: the text's number taken to the nearest
    // whole number, when it is one of the rates from 1200 to 115200 that the
    // rate forcing can reach the receiver at again.
    static std::optional<int32_t> OutputBaudRate(const QString &text);

    NmeaSetup(Nav5CommsRoutines &comms, Prompts &prompts, NmeaSetupView &view);

    // The receiver port (1 or 2) whose output and rate the window sets.
    int32_t NmeaTarget = 1;

    // The load: each sentence's choice as the receiver holds it on port 1
    // ("Disabled" when it cannot be read).
    void Form_Load();
    // A choice in UpdateRate(k): 0 off, 1 once a second, 2 five times.
    void UpdateRate_Click(int32_t k, int32_t choice);
    // A rate picked or typed in OutputBaud; the host follows the receiver
    // port to it. A text that gives no allowed rate is refused with the
    // failure message and nothing is sent.
    void OutputBaud_Click(const QString &text);
    // "Save Setup": the configuration into the receiver's flash.
    void ReflashBtn_Click();

    // Timer1 (every 100 ms while the controls are on): what the port has
    // buffered appended to the view's text, trimmed to its newest lines;
    // empty when the port is closed.
    void Timer1_Timer();
    // The live view's text as received (CR LF line ends).
    const QString &liveText() const { return m_liveText; }

    bool busy() const { return m_busy; }

private:
    void begin();
    void end();

    Nav5CommsRoutines &m_comms;
    Prompts &m_prompts;
    NmeaSetupView &m_view;
    QString m_liveText;
    bool m_busy = false;
};

// The live view's trim: walking back from the second-last character, the
// text from the thirteenth carriage return met on; all of it when there are
// fewer. With CR LF line ends that is the twelve newest whole lines and what
// has come of the next.
QString TrimLiveView(const QString &text);
