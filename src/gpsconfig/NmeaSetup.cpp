/*
 * Backs the NMEA window. On load it reads each sentence's rate, and its buttons set one sentence's
 * rate, the receiver port's baud rate or a flash save on receiver port NmeaTarget. begin() and
 * end() wrap each receiver exchange. They disable the view's controls and set m_busy, so a click
 * that arrives while an exchange runs is dropped. A timer moves whatever the open port has
 * received into a live text that keeps only the last lines.
 */
#include "gpsconfig/NmeaSetup.h"

#include "common/SupportFunctions.h"
#include "comms/SerialTransport.h"
#include "core/Services.h"
#include "gpsconfig/Nav5CommsRoutines.h"

#include <algorithm>
#include <cmath>

namespace {

// Sentence index k, 0 to kSentences-1, is sent as the message id within this class.
constexpr uint8_t kClassNmea = 0xF0;
// CFG-MSG rates per choice: off, every fifth solution (1 Hz at 200 ms),
// every solution (5 Hz).
constexpr uint8_t kChoiceRates[3] = {0, 5, 1};
// The number of carriage returns TrimLiveView keeps back from the end.
constexpr int kLiveLines = 13;

} // namespace

const QStringList &NmeaSetup::RateChoices()
{
    static const QStringList choices{QStringLiteral("Disabled"), QStringLiteral("1Hz"), QStringLiteral("5Hz")};
    return choices;
}

const QStringList &NmeaSetup::MessageDescriptions()
{
    static const QStringList descriptions{
        QStringLiteral("$GPGGA (Global Positioning System Fix Data)"),
        QStringLiteral("$GPGLL (Geographic Position - Lat/Long)"),
        QStringLiteral("$GPGSA (GNSS DOP and Active Satellites)"),
        QStringLiteral("$GPGSV (GNSS Satellites in View)"),
        QStringLiteral("$GPRMC (Recommended Minimum Specific GNSS Data)"),
        QStringLiteral("$GPVTG (Corse Over Ground and Ground Speed)"),
        QStringLiteral("$GPGRS (GNSS Range Residuals)"),
        QStringLiteral("$GPGST (GNSS Pseudorange Error Statistics)"),
        QStringLiteral("$GPZDA (Time and Date)"),
    };
    return descriptions;
}

const QStringList &NmeaSetup::BaudEntries() { return Nav5CommsRoutines::HostRates(); }

std::optional<int32_t> NmeaSetup::OutputBaudRate(const QString &text)
{
    // For example, "9600.4" gives 9600, which is accepted. "1000", or "300" from before the fourth
    // list entry, gives nothing.
    const double number = std::nearbyint(double(kv::TextToSingle(text))); // half to even
    // Only the rates the forcing steps through: a receiver port moved to any
    // other rate (or to 0) could not be reached again.
    for (const QString &rate : Nav5CommsRoutines::HostRates().mid(3))
        if (number == rate.toDouble())
            return int32_t(number);
    return std::nullopt;
}

NmeaSetup::NmeaSetup(Nav5CommsRoutines &comms, Prompts &prompts, NmeaSetupView &view)
    : m_comms(comms), m_prompts(prompts), m_view(view)
{
}

void NmeaSetup::begin()
{
    m_busy = true;
    m_view.DisableControls();
    m_liveText.clear();
}

void NmeaSetup::end()
{
    m_view.EnableControls();
    m_liveText.clear();
    m_busy = false;
}

void NmeaSetup::Form_Load()
{
    begin();
    // A sentence that got no answer (-1) is clamped to 0 and shows as Disabled.
    for (int32_t k = 0; k < kSentences; ++k)
        m_view.ShowUpdateRate(k, std::max(m_comms.GetMessageRate(kClassNmea, uint8_t(k)), 0));
    end();
}

void NmeaSetup::UpdateRate_Click(int32_t k, int32_t choice)
{
    // choice indexes kChoiceRates. Choice 1 ("1Hz") sends rate 5.
    if (m_busy || k < 0 || k >= kSentences || choice < 0 || choice > 2)
        return;
    begin();
    const bool set = m_comms.SetMessageRate(kClassNmea, uint8_t(k), kChoiceRates[choice], NmeaTarget);
    end();
    if (!set)
        m_prompts.message(QStringLiteral("The update rate has not been set to the target value, it please restart "
                                         "the NAV5 module and this program"));
}

void NmeaSetup::OutputBaud_Click(const QString &text)
{
    if (m_busy)
        return;
    const std::optional<int32_t> rate = OutputBaudRate(text);
    bool changed = false;
    // Text that is not an allowed rate sends nothing but still gets the failure message.
    if (rate) {
        begin();
        // With follow, the host moves its own port to the new rate until the receiver answers.
        changed = m_comms.SetPortConfig(*rate, NmeaTarget, true);
        end();
    }
    m_prompts.message(changed ? QStringLiteral("The serial port baud rate has been sucessfully changed")
                              : QStringLiteral("Changing the baud rate failed, please try again"));
}

void NmeaSetup::ReflashBtn_Click()
{
    if (m_busy)
        return;
    begin();
    const bool saved = m_comms.SaveConfigToFlash();
    end();
    m_prompts.message(saved ? QStringLiteral("The current configuration has been stored to flash memory")
                            : QStringLiteral("operation failed, please fry again"));
}

void NmeaSetup::Timer1_Timer()
{
    SerialTransport &port = m_comms.port();
    // A closed port also drops the text collected so far.
    if (!port.isOpen()) {
        m_liveText.clear();
        return;
    }
    m_liveText = TrimLiveView(m_liveText + QString::fromLatin1(port.readAll()));
}

QString TrimLiveView(const QString &text)
{
    int counted = 0;
    for (qsizetype i = text.size() - 2; i >= 0; --i)
        if (text[i] == QLatin1Char('\r') && ++counted == kLiveLines)
            return text.mid(i);
    return text;
}
