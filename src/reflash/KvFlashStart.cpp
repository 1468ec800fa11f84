/*
 * Parses KvFlash's command line and tests hex file paths, then drives one reflash session. start
 * fills m_line from the command line and asks for confirmation. run must come after a successful
 * start, because it uses m_line's target. run loops on the file dialog until a readable file is
 * known and asks for a port while PortSetting is negative. It then hands the file and the port
 * table's path to HexLoaderProtocol.
 */
#include "reflash/KvFlashStart.h"

#include "comms/SerialTransport.h"
#include "comms/SmallProgramPorts.h"
#include "common/SupportFunctions.h"

#include <QFile>
#include <cmath>
#include <sys/stat.h>

namespace reflash {

namespace {

// The value of the tag opened by opener: the text behind it up to the first
// ">"; nothing when the opener is absent or never closed. The search ignores
// letter case; the value keeps the case it was written in (paths).
std::optional<QString> tagValue(const QString &line, const QString &opener)
{
    // Only the first occurrence of the opener counts, so for "<f:a.hex>" with opener "<F:" the
    // value is "a.hex".
    const qsizetype at = line.indexOf(opener, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + opener.size();
    // The search for ">" starts after the opener, so "<F:a.hex><P:2>" gives "a.hex" and a value
    // can never contain ">".
    const qsizetype end = line.indexOf(QLatin1Char('>'), from);
    if (end < 0)
        return std::nullopt;
    return line.mid(from, end - from);
}

bool hasTag(const QString &line, const char *tag)
{
    // A plain substring test anywhere in the line, so "x<tk40>y" counts as "<TK40>".
    return line.contains(QLatin1String(tag), Qt::CaseInsensitive);
}

} // namespace

double leadingNumber(const QString &text)
{
    // Blanks and tabs are dropped everywhere, not only at the start, so " 1 2" reads as 12.
    QString kept;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            kept += c;
    qsizetype i = 0;
    QString number;
    if (i < kept.size() && (kept[i] == QLatin1Char('-') || kept[i] == QLatin1Char('+')))
        number += kept[i++];
    bool digits = false, point = false;
    for (; i < kept.size(); ++i) {
        const QChar c = kept[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            number += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    // A lone sign or point has no digits and gives 0, e.g. "-" or ".".
    if (!digits)
        return 0;
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0;
}

KvFlashCommandLine readKvFlashCommandLine(const QString &line)
{
    KvFlashCommandLine c;
    // The else chain sets the precedence when several device tags are present.
    if (hasTag(line, "<TK40>"))
        c.target = TargetDevice::TK40;
    else if (hasTag(line, "<KM60>"))
        c.target = TargetDevice::KM60;
    else if (hasTag(line, "<TK7>"))
        c.target = TargetDevice::TK7;
    else if (hasTag(line, "<KW60>"))
        c.target = TargetDevice::KW60;

    c.FactoryMode = hasTag(line, "<FACTORY>");
    if (c.FactoryMode) {
        if (const auto scale = tagValue(line, QStringLiteral("<S:"))) {
            // Worked cases: "<S:100>" gives 100, above 50, so 1; "<S:0.05>" becomes 0.1; "<S:abc>"
            // reads 0 and becomes 0.1.
            c.DelayScale = float(leadingNumber(*scale));
            if (c.DelayScale > 50)
                c.DelayScale = 1;
            if (c.DelayScale < 0.1f)
                c.DelayScale = 0.1f;
        }
    }
    // fileNamed is set even for an empty value such as "<F:>".
    if (const auto file = tagValue(line, QStringLiteral("<F:"))) {
        c.fileNamed = true;
        c.HexFilePath = *file;
    }
    if (const auto port = tagValue(line, QStringLiteral("<P:")))
        c.PortSetting = QString::number(leadingNumber(*port));
    return c;
}

bool CanOpenFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // stat comes before open so that folders, FIFOs and devices are refused without opening them.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Opening and closing at once only tests read permission now.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    return true;
}

KvFlashSession::KvFlashSession(const Services &services, PortTable ports, QString programFolder,
                               SerialTransport &port, SerialTransport &trial, PauseTimer &pause)
    : m_services(services), m_ports(std::move(ports)), m_programFolder(std::move(programFolder)), m_port(port),
      m_trial(trial), m_pause(pause)
{
}

bool KvFlashSession::start(const QString &commandLine)
{
    // Each start replaces the whole of m_line.
    m_line = readKvFlashCommandLine(commandLine);
    if (!m_line.target) {
        m_services.prompts->ask(QStringLiteral("No hardware target specified at the command line"),
                                QStringLiteral("Error"), Buttons::Ok, Icon::Critical);
        return false;
    }
    // The refused path is cleared, so run goes straight to the file dialog; this is not a reason
    // to stop.
    if (m_line.fileNamed && !CanOpenFile(m_line.HexFilePath)) {
        m_line.HexFilePath.clear();
        m_services.prompts->message(QStringLiteral("File specified at the command line cannot be found"));
    }
    // Factory mode skips the question, and any answer other than Yes ends the program.
    if (!m_line.FactoryMode &&
        m_services.prompts->ask(
            QStringLiteral("Are you absolutely sure you wish to proceed reflashing you Velmora product?"),
            QStringLiteral("Confirm reflash"), Buttons::YesNo, Icon::Warning) != Answer::Yes)
        return false;
    return true;
}

QString KvFlashSession::ChooseHexFile()
{
    FileDialogSpec dialog;
    dialog.title = QStringLiteral("Load A Hex File From Disk");
    dialog.folder = m_programFolder;
    dialog.filter = QStringLiteral("Data Hex File (*.hex);;Show All Files (*)");
    const QStringList chosen = m_services.prompts->openFiles(dialog);
    // Only the first chosen file is used.
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

bool KvFlashSession::run(KvFlashWindows &windows)
{
    ReflashView &view = windows.showReflashMain();
    // Lets the window show before any dialog appears over it.
    m_services.events->yield();

    // A file that cannot be read is asked for until one can, or the user
    // cancels.
    while (!CanOpenFile(m_line.HexFilePath)) {
        // Each chosen path is tested again by the loop; an empty name from a cancel closes the
        // window and ends with false.
        m_line.HexFilePath = ChooseHexFile();
        if (m_line.HexFilePath.isEmpty()) {
            windows.closeReflashMain();
            return false;
        }
    }

    // The default "-1" or any negative "<P:n>" means no port was given.
    if (leadingNumber(m_line.PortSetting) < 0) {
        QStringList entries;
        for (const PortEntry &e : offeredPorts(m_ports, m_trial, 8))
            entries << serialPortText(e.number);
        if (entries.isEmpty()) {
            m_services.prompts->message(QStringLiteral("Cannot open any serial ports!"));
            windows.closeReflashMain();
            return false;
        }
        // The dialog may leave "-1" after a cancel; the test below then skips the upload.
        m_line.PortSetting = windows.selectSerialPort(entries);
    }

    bool flashed = false;
    const double port = leadingNumber(m_line.PortSetting);
    // Port 0 passes, e.g. from "<P:x>".
    if (port >= 0) {
        // This relies on start having set target.
        HexLoaderProtocol loader(m_services, m_port, m_pause, view,
                                 LoaderSettings{*m_line.target, m_line.DelayScale, m_line.FactoryMode});
        // The window refuses to close while this is true; it is cleared whether or not the upload
        // succeeded.
        windows.setUploading(true);
        // The number is rounded to the nearest integer, so 2.6 names port 3.
        flashed = loader.FlashWithFile(m_line.HexFilePath, m_ports.pathFor(int32_t(std::lround(port))));
        windows.setUploading(false);
    }
    // The window is closed on this path as well as on both early returns.
    windows.closeReflashMain();
    return flashed;
}

} // namespace reflash
