/*
 * Reflashes a KM60 meter from the upgrader window. ReFlashFirmware_Click blocks re-entry through
 * m_running and disables the upgrade button. reflash then opens the port named by the list text,
 * reads and checks the hex file from m_folder, and enters the loader with "RM". It sends each
 * record through sendCharacters and expects "." or "S" after each one. The waits let events run,
 * using WaitForBytes's 10 ms slices and PauseSeconds. fail and the normal ending both close the
 * port and re-enable the close button.
 */
#include "reflash/MeterUpgrader.h"

#include "comms/SerialTransport.h"
#include "comms/SmallProgramPorts.h"
#include "monitors/MonitorSupport.h"

#include <QDir>

namespace reflash {

namespace {

const QString kFileName = QStringLiteral("KM60code.hex");
// The slice of a wait between looks at the events.
constexpr int kWaitSliceMs = 10;

} // namespace

MeterUpgrader::MeterUpgrader(const Services &services, PortTable ports, SerialTransport &port, PauseTimer &pause,
                             KmUpgraderView &view, QString folder)
    : m_services(services), m_ports(std::move(ports)), m_port(port), m_pause(pause), m_view(view),
      m_folder(std::move(folder))
{
}

QStringList MeterUpgrader::portEntries(const PortTable &ports)
{
    QStringList entries;
    // The entries are fixed and never probed: ports 1 to kListedPorts plus whatever
    // fixedPortNumbers adds from the table.
    for (int32_t n : fixedPortNumbers(ports, kListedPorts))
        entries << serialPortText(n);
    return entries;
}

void MeterUpgrader::caption(const QString &text)
{
    m_view.setProgressText(text);
    // Yields after each caption so the new text is painted during the long, blocking stretches.
    m_services.events->yield();
}

void MeterUpgrader::ShortPause() { m_pause.pause(kPauseSeconds); }

void MeterUpgrader::PauseSeconds(double seconds) { monitors::WaitSeconds(m_services, seconds, true); }

bool MeterUpgrader::WaitForBytes(int n)
{
    const double start = m_services.clock->monotonic();
    // Each look waits at most 10 ms, and the events run between looks.
    while (!m_port.waitForBytes(n, kWaitSliceMs)) {
        m_services.events->yield();
        // The wait also stops if the port is closed meanwhile. The message is shown here, so
        // callers only act on the false.
        if (m_services.clock->monotonic() - start >= kAnswerTimeoutMs / 1000.0 || !m_port.isOpen()) {
            m_services.prompts->message(QStringLiteral("There Has Been A Communications Error!"));
            return false;
        }
    }
    return true;
}

bool MeterUpgrader::OpenMeterPort(const QString &listText)
{
    // The digits behind "Serial Port ", from the 13th character on: one for
    // the fixed entries, more for a "--port" path numbered from 10 on.
    int number = 0;
    // The digits are read from index 12, so "Serial Port 12" gives 12. Text without digits there
    // gives 0. The loop stops adding digits once the value reaches 100000.
    for (qsizetype i = 12; i < listText.size() && listText.at(i).isDigit() && number < 100000; ++i)
        number = number * 10 + listText.at(i).digitValue();
    // A number the table does not offer, such as 0, is refused before any open.
    if (!offersPort(m_ports, kListedPorts, number)) {
        m_services.prompts->message(QStringLiteral("Invalid Communication Port Selection"));
        return false;
    }
    if (!m_port.open(m_ports.pathFor(number))) {
        m_services.prompts->message(QStringLiteral("The Serial Port Is Already In Use"));
        return false;
    }
    // Buffered bytes are discarded before "MH" so that later answers are not mixed with older
    // data.
    m_port.readAll();
    m_port.write(QByteArrayLiteral("MH"));
    PauseSeconds(0.2);
    // From here the window cannot be closed; fail and the normal ending enable it again.
    m_view.setCloseEnabled(false);
    return true;
}

void MeterUpgrader::fail(const QString &text, bool errorBox)
{
    m_port.close();
    m_view.setCloseEnabled(true);
    if (errorBox)
        m_services.prompts->ask(text, QStringLiteral("Error"), Buttons::Ok, Icon::Critical);
    else
        m_services.prompts->message(text);
}

void MeterUpgrader::ReFlashFirmware_Click(const QString &listText)
{
    // Events run during the waits, so a second click can arrive mid-reflash; it returns at once.
    if (m_running)
        return;
    m_running = true;
    m_view.setUpgradeEnabled(false);
    reflash(listText);
    m_view.setUpgradeEnabled(true);
    m_running = false;
}

void MeterUpgrader::reflash(const QString &listText)
{
    if (!OpenMeterPort(listText))
        return;
    PauseSeconds(0.2);
    m_port.write(QByteArrayLiteral("X"));
    PauseSeconds(0.2);
    m_services.events->yield();
    caption(QStringLiteral("Calibrate Delay")); // the steady clock needs no calibration

    caption(QStringLiteral("Open Hex File"));
    // Read once and checked whole before the loader is entered: a damaged
    // image sent to the meter could leave it without working firmware.
    const HexFile file = readHexFile(QDir(m_folder).filePath(kFileName));
    // An unreadable file gets an error box; a damaged one gets a plain message.
    if (!file.readable) {
        fail(QStringLiteral("The File KM60code.hex Cannot Be Found"), true);
        return;
    }
    if (file.damagedLine != 0) {
        fail(damagedFileText(file.damagedLine));
        return;
    }
    const int total = int(file.records.size());
    m_view.setProgressText(QString::number(total) + QStringLiteral(" Lines Of Code Found"));

    caption(QStringLiteral("Empty Buffer"));
    m_port.readAll();
    caption(QStringLiteral("Send Request"));
    ShortPause();
    m_port.write(QByteArrayLiteral("RM"));
    ShortPause();
    caption(QStringLiteral("Request Sent"));
    ShortPause();
    WaitForBytes(1); // the answer is judged even after a time-out
    // The answer must be exactly "Y"; extra bytes also count as no response.
    if (m_port.readAll() != "Y") {
        fail(QStringLiteral("The Meter Is Not Responding Correctly To Initial Request"));
        return;
    }
    caption(QStringLiteral("Meter Ready For Code"));
    ShortPause();

    QByteArray answer;
    int sent = 0;
    for (const HexRecord &record : file.records) {
        caption(reflashProgressText(sent, total));
        ShortPause();
        // A failed write is not reported on its own: the answer is set empty, which fails the
        // check below with the transmission message.
        const bool written = sendCharacters(m_port, m_pause, kPauseSeconds, record.text);
        ShortPause();
        if (written)
            WaitForBytes(1);
        answer = written ? m_port.readAll() : QByteArray();
        if (answer != "." && answer != "S") {
            fail(QStringLiteral("An Error Has Occoured During Transmission"));
            return;
        }
        // An "S" before the last record does not end the loop.
        ++sent;
    }

    // The port is closed and the close button enabled before the final message, so the window can
    // be closed while it shows.
    m_port.close();
    m_view.setCloseEnabled(true);
    // Only the answer to the last record decides success.
    if (answer == "S") {
        m_view.setProgressText(QStringLiteral("Re-flash 100% Complete"));
        m_services.prompts->ask(QStringLiteral("The Meter Has Been Sucessfully Reflashed"), QStringLiteral("Success"),
                                Buttons::Ok, Icon::Information);
    } else {
        m_services.prompts->ask(QStringLiteral("The Meter Has Not Confirmed The Reflashing Was Sucessful"),
                                QStringLiteral("Error"), Buttons::Ok, Icon::Critical);
    }
}

} // namespace reflash
