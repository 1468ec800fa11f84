#include "reflash/HexLoader.h"

#include "comms/SerialTransport.h"
#include "monitors/MonitorSupport.h"

#include <chrono>
#include <sys/prctl.h>
#include <thread>

namespace reflash {

namespace {

const QString kPortUnavailable =
    QStringLiteral("The serial port is not available, or is locked by another application");
const QString kNotResponding =
    QStringLiteral("The device is not responding correctly, please check it it connected and turned on");
const QString kTransmissionError =
    QStringLiteral("An error has occoured during data transmission, please check the connections and try again");
const QString kNotConfirmed =
    QStringLiteral("The device has not confirmed that the reflash was completed successfully");
const QString kReflashFailed = QStringLiteral("reflash failed");

// The meter's serial-mode bytes: 254 seven times, then 253.
const QByteArray kMeterSerialMode = QByteArray(7, char(254)) + char(253);


// Pauses up to this long are watched on the clock rather than slept.
constexpr auto kLongestSpin = std::chrono::microseconds(200);

// How long closing may wait for the meter's "X" to leave the line.
constexpr int kDrainMs = 1000;

} // namespace

void HighResolutionPause::pause(double seconds)
{
    // The kernel may let a sleep run on by its timer slack (50 us by default)
    // to group wake-ups; a pause of 1 ms cannot afford that.
    thread_local const bool exactTimers = ::prctl(PR_SET_TIMERSLACK, 1UL) == 0;
    (void)exactTimers;
    using Clock = std::chrono::steady_clock;
    const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto end = Clock::now() + length;
    // A short pause (factory scales) is watched on the clock: waking from a
    // sleep alone takes longer. A longer one sleeps: on a busy machine a
    // thread that spins is pre-empted for whole time slices, while one that
    // wakes from a sleep runs again at once.
    const bool spin = length < kLongestSpin;
    for (auto left = end - Clock::now(); left > Clock::duration::zero(); left = end - Clock::now())
        if (!spin)
            std::this_thread::sleep_for(left);
}

QString reflashProgressText(int sent, int total)
{
    const double percent = total > 0 ? 100.0 * sent / total : 0;
    return QStringLiteral("Re-flash ") + QString::number(percent, 'f', 1) + QStringLiteral("% Complete");
}

bool sendCharacters(SerialTransport &port, PauseTimer &pause, double seconds, const QByteArray &text)
{
    for (char c : text) {
        if (!port.write(QByteArray(1, c)))
            return false;
        pause.pause(seconds);
    }
    return true;
}

HexLoaderProtocol::HexLoaderProtocol(const Services &services, SerialTransport &port, PauseTimer &pause,
                                     ReflashView &view, LoaderSettings settings)
    : m_services(services), m_port(port), m_pause(pause), m_view(view), m_settings(settings)
{
}

void HexLoaderProtocol::ShortPause() { m_pause.pause(pauseSeconds()); }

bool HexLoaderProtocol::WaitForBytes(int n) { return m_port.waitForBytes(n, kAnswerTimeoutMs); }

void HexLoaderProtocol::caption(const QString &text) { m_view.setProgressText(text); }

void HexLoaderProtocol::SendText(const QByteArray &text)
{
    if (!text.isEmpty())
        m_port.write(text);
}

QByteArray HexLoaderProtocol::readAnswer() { return m_port.readAll(); }

QByteArray HexLoaderProtocol::loaderEntry() const
{
    return m_settings.target == TargetDevice::TK40 ? QByteArrayLiteral("FM") : QByteArrayLiteral("RM");
}

void HexLoaderProtocol::errorBox(const QString &text)
{
    m_services.prompts->ask(text, QStringLiteral("Error"), Buttons::Ok, Icon::Critical);
}

void HexLoaderProtocol::ClosePort()
{
    if (!m_port.isOpen())
        return;
    if (m_settings.target == TargetDevice::KM60) {
        SendText(QByteArrayLiteral("X"));
        m_port.drain(kDrainMs);
    }
    m_port.close();
}

bool HexLoaderProtocol::failureEnding()
{
    errorBox(kReflashFailed);
    ClosePort();
    return false;
}

void HexLoaderProtocol::ConnectBinaryMode()
{
    readAnswer();
    if (m_settings.target == TargetDevice::KM60)
        for (char b : kMeterSerialMode)
            SendText(QByteArray(1, b));
    readAnswer();
}

bool HexLoaderProtocol::km60Fallback()
{
    caption(QStringLiteral("Connect in binary mode"));
    ConnectBinaryMode();
    monitors::WaitSeconds(m_services, 1, true);
    readAnswer();
    SendText(QByteArrayLiteral("V"));
    if (!WaitForBytes(4))
        return false;
    readAnswer();
    ShortPause();
    SendText(QByteArrayLiteral("R"));
    ShortPause();
    SendText(QByteArrayLiteral("M"));
    ShortPause();
    WaitForBytes(1);
    return readAnswer() == "Y";
}

bool HexLoaderProtocol::FlashWithFile(const QString &filePath, const QString &portPath)
{
    caption(QStringLiteral("Check Input File"));
    return FlashWithFile(readHexFile(filePath), portPath);
}

bool HexLoaderProtocol::FlashWithFile(const HexFile &file, const QString &portPath)
{
    // The whole file is checked before the port is touched: a cut or damaged
    // image sent to a loader can leave the device without working firmware.
    if (!file.readable)
        return failureEnding();
    if (file.damagedLine != 0) {
        m_services.prompts->message(damagedFileText(file.damagedLine));
        return failureEnding();
    }

    if (!m_port.open(portPath)) {
        m_services.prompts->message(kPortUnavailable);
        return failureEnding();
    }
    caption(QStringLiteral("Calibrate Delays")); // the steady clock needs no calibration

    caption(QStringLiteral("Check Input File"));
    const int total = int(file.records.size());
    m_view.setProgressMaximum(total);

    ShortPause();
    caption(QStringLiteral("Send Command..."));
    readAnswer();
    if (!sendCharacters(m_port, m_pause, pauseSeconds(), loaderEntry()))
        return failureEnding();
    WaitForBytes(1);
    if (readAnswer() != "Y") {
        if (m_settings.target != TargetDevice::KM60 || !km60Fallback()) {
            m_services.prompts->message(kNotResponding);
            return failureEnding();
        }
    }

    caption(QStringLiteral("Logger Ready For Code"));
    m_services.events->yield();
    ShortPause();

    QByteArray answer;
    int sent = 0;
    for (const HexRecord &record : file.records) {
        caption(reflashProgressText(sent, total));
        m_view.setProgressValue(sent);
        m_services.events->yield();
        ShortPause();
        if (!sendCharacters(m_port, m_pause, pauseSeconds(), record.text)) {
            m_services.prompts->message(kTransmissionError);
            return failureEnding();
        }
        ShortPause();
        WaitForBytes(1);
        answer = readAnswer();
        if (answer != "." && answer != "S") {
            m_services.prompts->message(kTransmissionError);
            return failureEnding();
        }
        ++sent; // an "S" before the last line does not end the transfer
    }

    ClosePort();
    if (answer == "S") {
        caption(QStringLiteral("Re-flash 100% Complete"));
        m_view.setProgressValue(total);
        if (!m_settings.FactoryMode)
            m_services.prompts->ask(QStringLiteral("The reflash was successful"), QStringLiteral("Success"),
                                    Buttons::Ok, Icon::Information);
        return true;
    }
    errorBox(kNotConfirmed);
    return failureEnding();
}

} // namespace reflash
