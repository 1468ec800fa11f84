/*
 * Logic of the monitor window. Form_Load sets defaults and connects through the link. StartStream
 * sends the start command and switches on the receive adapter, whose blocks feed the stream
 * parser. A 50 ms tick, decided by displayTimerTick, either shows the latest frame or ends the
 * program on the watchdog. UpdateDisplay turns a frame into filtered g, angles, volts, rpm, kph
 * and an optional CSV row. ReceiveCount and DisplayBusy are shared by the receive handler, the
 * tick and the menu actions.
 */
#include "monitors/Tk40Monitor.h"

#include "common/NumberText.h"
#include "common/SupportFunctions.h"
#include "comms/SerialTransport.h"
#include "monitors/MonitorSupport.h"

#include <cmath>

namespace monitors {

namespace {

// The program's own pi for the angle readouts.
constexpr double kPi = 3.141592654;
const QString kMonitorEnded = QStringLiteral("Monitor mode has been terminated by the TK40, exiting program");
const QString kLogLocked = QStringLiteral("File has been locked by another program");

QString numberText(float v) { return kv::configNumber(v); }

} // namespace

Tk40Monitor::Tk40Monitor(SerialTransport &port, const Services &services, const QString &helpFile,
                         const QLocale &locale)
    : m_port(port), m_services(services), m_helpFile(helpFile), m_locale(locale), m_link(port, services),
      m_adapter(port), m_log(*services.clock)
{
    m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
    // The handler captures this. The destructor stops the adapter first, so no event reaches a
    // monitor being torn down.
    m_adapter.OnComm = [this](CommEvent event, const QByteArray &block) { MSComm1_OnComm(event, block); };
}

Tk40Monitor::~Tk40Monitor()
{
    m_adapter.stop();
    m_log.close();
}

bool Tk40Monitor::Form_Load(const QString &portPath)
{
    PulsesPerRev = 2;
    DistancePerPulse = 1;
    // The port hands over a frame at a time until the stream says otherwise.
    m_adapter.RThreshold = m_adapter.InputLen = m_stream.blockLength();
    return m_link.Connect(portPath);
}

void Tk40Monitor::StartStream()
{
    // The start command drops whatever is waiting before the receive events go on, so handshake
    // leftovers never reach the parser.
    m_link.MonitorStart();
    m_adapter.start();
}

void Tk40Monitor::MSComm1_OnComm(CommEvent event, const QByteArray &block)
{
    // Every event, Error included, counts toward holding off the watchdog.
    ++ReceiveCount;
    if (event != CommEvent::Receive)
        return;
    const MonitorStream::Received r = m_stream.receive(block, DisplayBusy, PulsesPerRev);
    // The stream may change its block length after a block, and the adapter uses the new length
    // from the next event.
    m_adapter.RThreshold = m_adapter.InputLen = m_stream.blockLength();
    if (!r.gps)
        return;
    DisplayBusy = true;
    if (m_view)
        m_view->showGps(r.gps->texts(m_locale));
    // The log takes C-locale texts reordered to time, latitude, longitude.
    const QStringList plain = r.gps->texts(QLocale::c());
    m_gpsForLog = {plain[0], plain[2], plain[1]};
    DisplayBusy = false;
}

void Tk40Monitor::UpdateDisplayTimer_Timer()
{
    switch (displayTimerTick(ReceiveCount, DisplayBusy, m_watchdogFired)) {
    case DisplayTick::Watchdog:
        // The box is modal and ticks continue meanwhile; because watchdogFired is already set,
        // those ticks do nothing.
        m_services.prompts->ask(kMonitorEnded, QStringLiteral("Exiting"), Buttons::Ok, Icon::Information);
        Form_Unload();
        if (m_view)
            m_view->closeMonitor();
        break;
    case DisplayTick::Show:
        DisplayBusy = true;
        if (m_stream.latestBlock().size() == kFrameBytes)
            UpdateDisplay(m_stream.latestBlock());
        DisplayBusy = false;
        break;
    case DisplayTick::Nothing:
        break;
    }
    // Rows reach the disk within a second also when the stream stops.
    if (LoggingOn && !m_log.syncIfDue())
        logWriteFailed();
}

QString Tk40Monitor::shown(double v, int decimals) const { return m_locale.toString(v, 'f', decimals); }

void Tk40Monitor::UpdateDisplay(const QByteArray &block)
{
    if (block.size() != kFrameBytes)
        return;
    const auto *frame = reinterpret_cast<const uint8_t *>(block.constData());
    const Accelerations g = CalcAccelerations(frame);
    // This is an exponential filter with weight 0.1: from 0 with 1.0 g the value goes to 0.1, then
    // to 0.19.
    FiltLong = 0.1f * g.longitudinal + 0.9f * FiltLong;
    FiltLat = 0.1f * g.lateral + 0.9f * FiltLat;
    // The arcsine of g is converted to degrees, so 0.5 g gives 30.
    const float longAngle = float(kv::ArcSin(g.longitudinal) * 360 / 2 / kPi);
    const float latAngle = float(kv::ArcSin(g.lateral) * 360 / 2 / kPi);
    FiltLongAngle = 0.9f * FiltLongAngle + 0.1f * longAngle;
    FiltLatAngle = 0.9f * FiltLatAngle + 0.1f * latAngle;

    MonitorReadouts r;
    r.AccelDataLabel = {shown(FiltLat, 2), shown(FiltLong, 2), shown(FiltLatAngle, 1), shown(FiltLongAngle, 1)};
    // Bars show the magnitude clamped to 0..1, so 1.3 g shows as full.
    r.AccelBar = {kv::Clamp(0, std::fabs(FiltLat), 1), kv::Clamp(0, std::fabs(FiltLong), 1)};
    const Analogues an = CalcAnalogues(frame);
    // The fractions are scaled by each channel's span, so 0.5 on a 12 V channel shows 6.00.
    r.AnalogueLabel = {shown(an.channel1 * SpanVolts()[0], 2), shown(an.channel2 * SpanVolts()[1], 2)};
    r.VoltageBar = {an.channel1, an.channel2};
    r.DigitalOption = digitalInput(frame);
    const float rpm = m_stream.engineRate();
    // Multiplying by 3600/1000 turns metres per second into km/h: 1 m per pulse at a rate of 10
    // gives 36.
    const float kph = DistancePerPulse * m_stream.wheelRate() * 3600 / 1000;
    r.SpeedLabel = {shown(rpm, 0), shown(kph, 1)};
    if (m_view) {
        m_view->showReadouts(r);
        if (m_view->dashShown())
            m_view->updateDash(rpm, kph);
    }
    // The log row gets raw g and raw fractions, not the filtered or scaled values.
    if (LoggingOn && !m_log.writeLine(logRow(g.lateral, g.longitudinal, an.channel1, an.channel2, r.DigitalOption,
                                             rpm, kph, m_gpsForLog)))
        logWriteFailed();
}

void Tk40Monitor::logWriteFailed()
{
    // The rows written so far stay in the file; logging goes off until the
    // user switches it on again.
    LoggingOn = false;
    m_log.close();
    if (m_view)
        m_view->setLogChecked(false);
    m_services.prompts->message(kLogLocked);
}

QString Tk40Monitor::logRow(float lateral, float longitudinal, float analogue1, float analogue2, bool digital,
                            float rpm, float kph, const QStringList &gpsTexts)
{
    QStringList fields{numberText(lateral),  numberText(longitudinal), numberText(analogue1),
                       numberText(analogue2), digital ? QStringLiteral("True") : QStringLiteral("False"),
                       numberText(rpm),       numberText(kph)};
    // Missing GPS texts come out empty, and the last field is always blank.
    fields << gpsTexts.value(0) << gpsTexts.value(1) << gpsTexts.value(2) << QString(); // no lock state is known
    return fields.join(QLatin1Char(','));
}

float Tk40Monitor::askSetting(const QString &prompt, const QString &title, float current)
{
    DisplayBusy = true;
    // The current value is shown with the locale's decimal point so the user edits it in their own
    // format.
    const std::optional<QString> answer =
        m_services.prompts->input(prompt, title, numberText(current).replace(QLatin1Char('.'), m_locale.decimalPoint()));
    // Nothing usable (no digit, 0, Cancel) gives 1.
    const float v = kv::TextToSingle(answer.value_or(QString()), m_locale);
    DisplayBusy = false;
    // Cancel or 0 gives 1, not the previous value.
    return v == 0 ? 1.0f : v;
}

void Tk40Monitor::SetupRpmMnu_Click()
{
    PulsesPerRev = askSetting(QStringLiteral("Please input the number of pulses per engine revolution"),
                              QStringLiteral("RPM setup"), PulsesPerRev);
}

void Tk40Monitor::SetupWheelSpeedMnu_Click()
{
    DistancePerPulse = askSetting(QStringLiteral("Please input the distance travelled per wheel pulse"),
                                  QStringLiteral("Wheel speed pickup"), DistancePerPulse);
}

void Tk40Monitor::SaveDataNameMnu_Click()
{
    // The path is cleared first, so a cancelled dialog leaves no path and logging cannot start.
    LogFilePath.clear();
    FileDialogSpec dialog;
    dialog.title = QStringLiteral("Save");
    dialog.filter = QStringLiteral("All Files (*.csv)");
    dialog.confirmOverwrite = false;
    LogFilePath = m_services.prompts->saveFile(dialog);
}

void Tk40Monitor::SaveLogFileCheck_Click()
{
    DisplayBusy = true;
    // Branches in order: no file and off, on (switch off), open fails, open succeeds.
    if (LogFilePath.isEmpty() && !LoggingOn) {
        m_services.prompts->message(QStringLiteral("Please select a file to log to first"));
    } else if (LoggingOn) {
        LoggingOn = false;
        if (!m_log.close())
            m_services.prompts->message(kLogLocked);
    } else if (!m_log.open(LogFilePath)) {
        if (m_view)
            m_view->setLogChecked(false);
        m_services.prompts->message(kLogLocked);
    } else {
        LoggingOn = true;
    }
    // The box is set from the final state, whichever branch ran.
    if (m_view)
        m_view->setLogChecked(LoggingOn);
    DisplayBusy = false;
}

void Tk40Monitor::AboutUsMnu_Click()
{
    if (m_view)
        m_view->showAbout();
}

void Tk40Monitor::showHelp(HelpPage page)
{
    if (!m_services.help->show(m_helpFile, page))
        m_services.prompts->message(QStringLiteral("The help file could not be opened: ") + m_helpFile);
}

void Tk40Monitor::HelpContentsMnu_Click() { showHelp(HelpPage::Contents); }
void Tk40Monitor::HelpIndexMnu_Click() { showHelp(HelpPage::Index); }

void Tk40Monitor::Form_Unload()
{
    // The adapter is stopped before the port closes, so the port's close is not reported as an
    // Error event.
    m_adapter.stop();
    m_port.close();
    if (LoggingOn) {
        LoggingOn = false;
        if (!m_log.close())
            m_services.prompts->message(kLogLocked);
    }
}

} // namespace monitors
