#pragma once

#include "reflash/HexLoader.h"

#include "comms/PortTable.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// KvFlash's start-up (module StartModule) without its windows: what the
// command line says, and the file test the start-up and the run make.
namespace reflash {

struct KvFlashCommandLine {
    std::optional<TargetDevice> target; // none: the program ends with its message
    bool FactoryMode = false;
    float DelayScale = 1;
    bool fileNamed = false;  // "<F:...>" was given (HexFilePath may still be refused)
    QString HexFilePath;
    QString PortSetting = QStringLiteral("-1"); // a number of the port table; "-1": none chosen
};

// Reads the command line, taken as one text: the tags "<TK40>", "<KM60>",
// "<TK7>", "<KW60>" (the first of this order present wins), "<FACTORY>",
// "<S:n>" (read only with "<FACTORY>"; above 50 becomes 1, then below 0.1
// becomes 0.1), "<F:path>" and "<P:n>", anywhere and in any letter case. A
// tag's value runs to the first ">" after its opener; an opener without one
// is ignored. HexFilePath is taken as it stands here; the start-up tests it.
KvFlashCommandLine readKvFlashCommandLine(const QString &commandLine);

// A number at the start of the text with "." as the decimal point, blanks
// skipped, up to the first character that cannot continue it; 0 when the
// text does not begin with one.
double leadingNumber(const QString &text);

// True when the path names a regular file that can be opened for reading now
// (no folder, FIFO or device, whose opening could block or read nothing).
bool CanOpenFile(const QString &path);

// KvFlash's windows as its start-up and run use them.
class KvFlashWindows {
public:
    virtual ~KvFlashWindows() = default;
    // Makes and shows FrmReflashMain (the events run once it shows).
    virtual ReflashView &showReflashMain() = 0;
    // frmSelectSerialPort over the window, listing these entries ("Serial
    // Port n"); the PortSetting it leaves: the chosen number, or "-1".
    virtual QString selectSerialPort(const QStringList &entries) = 0;
    // While true, FrmReflashMain refuses to close.
    virtual void setUploading(bool uploading) = 0;
    virtual void closeReflashMain() = 0;
};

// One run of KvFlash: confirmation, file, port, upload, end.
class KvFlashSession {
public:
    // ports: the port table (the listed ports, then the "--port" paths);
    // port: the serial control; trial: the hidden control the port list is
    // tried on; programFolder: where the file dialog starts.
    KvFlashSession(const Services &services, PortTable ports, QString programFolder, SerialTransport &port,
                   SerialTransport &trial, PauseTimer &pause);

    // The start-up, up to the window: false when the program ends here (no
    // target, or the user did not confirm).
    bool start(const QString &commandLine);
    // The load of FrmReflashMain: the file dialog while no usable file is
    // known, the port dialog while no port is chosen, the upload, the end.
    // Whether an upload ran and ended with "S".
    bool run(KvFlashWindows &windows);

    const KvFlashCommandLine &settings() const { return m_line; }
    // "Load A Hex File From Disk": the chosen name, empty when cancelled.
    QString ChooseHexFile();

private:
    Services m_services;
    PortTable m_ports;
    QString m_programFolder;
    SerialTransport &m_port;
    SerialTransport &m_trial;
    PauseTimer &m_pause;
    KvFlashCommandLine m_line;
};

} // namespace reflash
