#include "monitors/Km60Monitor.h"

#include "common/SupportFunctions.h"
#include "comms/SerialTransport.h"
#include "monitors/CaptureFile.h"
#include "monitors/MonitorSupport.h"

#include <cmath>

namespace monitors {

namespace {

// The program's own pi for the angle readouts.
constexpr double kPi = 3.141592654;
// Weight of a new frame in the smoothed values.
constexpr float kSmoothing = 0.03f;

} // namespace

Km60Monitor::Km60Monitor(SerialTransport &port, const Services &services, const QLocale &locale)
    : m_port(port), m_services(services), m_locale(locale), m_link(port, services), m_adapter(port)
{
    m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
    m_adapter.OnComm = [this](CommEvent event, const QByteArray &block) { MSComm1_OnComm(event, block); };
}

Km60Monitor::~Km60Monitor() { m_adapter.stop(); }

int Km60Monitor::Form_Load(const QString &portPath)
{
    const int connected = m_link.OpenAndConnectMeter(portPath);
    if (connected < 1)
        m_link.CloseMeterPort();
    return connected;
}

void Km60Monitor::StartStream()
{
    MeterCapture.clear();
    m_port.readAll();
    m_port.write(QByteArrayLiteral("z"));
    m_adapter.RThreshold = m_adapter.InputLen = kMeterFrameBytes;
    m_adapter.start();
}

void Km60Monitor::MSComm1_OnComm(CommEvent event, const QByteArray &block)
{
    ++ReceiveCount;
    if (event != CommEvent::Receive)
        return;
    m_latest = block;
    // A block that does not end on the carriage return makes the next read
    // one byte shorter, which moves the frame boundary by one byte.
    const int next = !block.isEmpty() && block.back() == kMeterFrameEnd ? kMeterFrameBytes : kMeterFrameBytes - 1;
    m_adapter.RThreshold = m_adapter.InputLen = next;
    if (block.size() == kMeterFrameBytes && Streaming)
        MeterCapture.push_back(DecodeAccelFrame(reinterpret_cast<const uint8_t *>(block.constData())));
}

void Km60Monitor::UpdateDisplayTimer_Timer()
{
    switch (displayTimerTick(ReceiveCount, DisplayBusy, m_watchdogFired)) {
    case DisplayTick::Watchdog:
        m_services.prompts->ask(QStringLiteral("Monitor mode has been terminated by the TK40, exiting program"),
                                QStringLiteral("Exiting"), Buttons::Ok, Icon::Information);
        // The meter has gone: the port is closed without "X".
        m_adapter.stop();
        m_port.close();
        if (m_view)
            m_view->closeMonitor();
        break;
    case DisplayTick::Show:
        DisplayBusy = true;
        if (m_latest.size() == kMeterFrameBytes)
            UpdateDisplay(m_latest);
        DisplayBusy = false;
        break;
    case DisplayTick::Nothing:
        break;
    }
}

QString Km60Monitor::shown(double v, int decimals) const
{
    // + 0.0 turns a negative zero (a lateral 0 with its sign bit clear) into 0.
    return m_locale.toString(v + 0.0, 'f', decimals);
}

void Km60Monitor::UpdateDisplay(const QByteArray &frame)
{
    if (frame.size() != kMeterFrameBytes)
        return;
    const MeterAccel g = DecodeAccelFrame(reinterpret_cast<const uint8_t *>(frame.constData()));
    SmoothedLong = kSmoothing * g.longitudinal + (1 - kSmoothing) * SmoothedLong;
    SmoothedLat = kSmoothing * g.lateral + (1 - kSmoothing) * SmoothedLat;
    const auto angle = [](float v) { return kv::ArcSin(kv::Clamp(-1, v, 1)) * 360 / 2 / kPi; };
    Km60Readouts r;
    r.AccelDataLabel = {shown(g.lateral, 2),     shown(g.longitudinal, 2), shown(angle(SmoothedLat), 1),
                        shown(angle(SmoothedLong), 1), shown(SmoothedLat, 2), shown(SmoothedLong, 2)};
    r.AccelBar = {std::fabs(g.lateral) * 50, std::fabs(g.longitudinal) * 50};
    if (m_view)
        m_view->showReadouts(r);
}

void Km60Monitor::StartStopSaveButton_Click()
{
    if (!Streaming) {
        Streaming = true;
        MeterCapture.clear();
        if (m_view)
            m_view->setButtonCaption(QStringLiteral("Stop Stream"));
        return;
    }
    Streaming = false;
    // No receive event and no tick while the file is written, so the
    // capture stays as it is; the stream waits in the port meanwhile.
    const int threshold = m_adapter.RThreshold;
    m_adapter.RThreshold = 0;
    if (m_view) {
        m_view->setTimerRunning(false);
        m_view->setButtonCaption(QStringLiteral("Stream to Memory"));
    }
    SaveDataToFile();
    m_adapter.RThreshold = threshold;
    if (m_view)
        m_view->setTimerRunning(true);
    m_adapter.pump();
}

bool Km60Monitor::SaveDataToFile() { return SaveCaptureFile(*m_services.prompts, meterCaptureFile(MeterCapture)); }

void Km60Monitor::Form_Unload()
{
    if (ReceiveCount > 0)
        DisplayBusy = true;
    m_adapter.stop();
    m_link.CloseMeterPort();
}

} // namespace monitors
