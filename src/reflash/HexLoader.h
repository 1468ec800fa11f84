#pragma once

#include "reflash/HexFile.h"

#include "core/Services.h"

#include <QByteArray>
#include <QString>
#include <optional>

class SerialTransport;

// The firmware upload conversation of the loaders (HexLoaderProtocol): the
// loader entry, then each record line of the hex file a character at a time,
// each answered "." (or "S" for the image's end). KvFlash speaks it through
// FlashWithFile; KmUpgrader (MeterUpgrader.h) shares the record transfer.
namespace reflash {

enum class TargetDevice { TK40, KM60, TK7, KW60 };

// The pause after every character sent to a loader. Tests give a recording
// fake; the programs a pause on the monotonic high-resolution clock.
class PauseTimer {
public:
    virtual ~PauseTimer() = default;
    virtual void pause(double seconds) = 0;
};

// A pause on std::chrono::steady_clock: up to 0.2 ms the clock is watched,
// a longer pause sleeps with the thread's timer slack taken to its least. It
// needs no calibration and lets no events run.
class HighResolutionPause : public PauseTimer {
public:
    void pause(double seconds) override;
};

// FrmReflashMain as the upload sees it: the caption ProgressText and the bar
// ProgressBar1.
class ReflashView {
public:
    virtual ~ReflashView() = default;
    virtual void setProgressText(const QString &text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
};

struct LoaderSettings {
    TargetDevice target = TargetDevice::TK40;
    float DelayScale = 1;     // divisor of the 1 ms pause, 0.1 to 50
    bool FactoryMode = false; // no success message
};

// "Re-flash 12.5% Complete": i of n record lines sent.
QString reflashProgressText(int sent, int total);

// Writes every character of the text as a write of its own, each followed by
// the pause (each write has reached the system before its pause begins).
// False when a write fails.
bool sendCharacters(SerialTransport &port, PauseTimer &pause, double seconds, const QByteArray &text);

class HexLoaderProtocol {
public:
    HexLoaderProtocol(const Services &services, SerialTransport &port, PauseTimer &pause, ReflashView &view,
                      LoaderSettings settings);

    // Checks the file whole, then opens the port at portPath, enters the
    // loader and sends every record line; true only when the device ended
    // the image with "S". Shows its own messages; the port is closed again
    // on every ending (a KM60 gets "X" first). A damaged or unreadable file
    // never touches the port.
    bool FlashWithFile(const QString &filePath, const QString &portPath);
    // The same with the file already read (hexcheck and the tests read it).
    bool FlashWithFile(const HexFile &file, const QString &portPath);

    // About 1 ms divided by DelayScale; no events run.
    void ShortPause();
    // True as soon as n bytes are buffered; false after 5 s. No events run.
    bool WaitForBytes(int n);
    double pauseSeconds() const { return 0.001 / double(m_settings.DelayScale); }

    static constexpr int kAnswerTimeoutMs = 5000;

private:
    void caption(const QString &text);
    void SendText(const QByteArray &text);
    QByteArray readAnswer();
    QByteArray loaderEntry() const;
    // The KM60's second chance: the serial-mode bytes, "V", and the entry as
    // "R", "M" again; true when it then answers "Y".
    bool km60Fallback();
    void ConnectBinaryMode();
    void ClosePort();
    bool failureEnding();
    void errorBox(const QString &text);

    Services m_services;
    SerialTransport &m_port;
    PauseTimer &m_pause;
    ReflashView &m_view;
    LoaderSettings m_settings;
};

} // namespace reflash
