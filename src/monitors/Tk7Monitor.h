#pragma once

#include "core/MappedArray.h"
#include "core/Services.h"
#include "monitors/Tk7LivePackets.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>

class SerialTransport;

namespace monitors {

// The TK7 monitor's display slots: slot i is shown in read-out i
// (DataOutputLbl(i)); slot 24 has none.
constexpr int kTk7Slots = 25;
constexpr int kTk7Readouts = 24;

// The slots of each packet id.
namespace tk7slot {
constexpr int PowerSupply = 0;      // packet 20
constexpr int FirstAnalogue = 1;    // packets 27 down to 21 in slots 1 to 7
constexpr int Lateral = 8, Longitudinal = 9;
constexpr int Longitude = 10, Latitude = 11, Accuracy = 12, X = 13, Y = 14;
constexpr int Speed = 15, SpeedAccuracy = 16;
constexpr int TimePulse = 17, Beacon = 18;
constexpr int FirstFrequency = 19; // packets 14 to 18 in slots 19 to 23
} // namespace tk7slot

// The TK7 monitor window as its logic sees it.
class Tk7DisplayView {
public:
    virtual ~Tk7DisplayView() = default;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setButtonCaption(const QString &caption) = 0;
    // The texts of read-outs 0 to 23.
    virtual void showReadouts(const std::array<QString, kTk7Readouts> &texts) = 0;
};

// The logic of MonitorDisplay, the TK7 monitor's window. The logger sends
// its packet stream unasked, so the monitor opens the port and never writes
// to it: every tick of the timer reads what has come (once 80 bytes are
// there), decodes whole packets while 22 bytes remain, and shows 24 slots,
// smoothed when the filter is on. "Stream to Memory" keeps every byte read
// until "Stop Stream", which saves them as a raw run file (code 200).
//
// Each slot carries a has-value flag, so a value that decodes to exactly -1
// is shown like any other.
class Tk7Monitor {
public:
    // Timer intervals of ScreenUpdateOption(0) to (2) in ms.
    static constexpr std::array<int, 3> kIntervals{20, 50, 200};
    static constexpr int kMinimumRead = 80;   // a tick with fewer bytes waiting reads nothing
    static constexpr int kPacketWindow = 22;  // packets are decoded while this many bytes remain
    static constexpr const char *kCaption = "TK7 Live Monitor";
    static constexpr const char *kUpdatingCaption = "TK7 Live Monitor (Updating)";

    Tk7Monitor(SerialTransport &port, const Services &services, const QLocale &locale = QLocale());

    void setView(Tk7DisplayView *view) { m_view = view; }

    // The window's Load: the port opened; nothing is sent. On false the
    // user has been told and the window closes.
    bool Form_Load(const QString &portPath);
    // The timer interval of a ScreenUpdateOption element (0 to 2).
    static int intervalOf(int option);

    // One tick of Timer1.
    void Timer1_Timer();
    // Slot values of one read, decoded from position 0 while 22 bytes
    // remain: the new values of this tick, with their has-value flags.
    struct Decoded {
        std::array<float, kTk7Slots> values{};
        std::array<bool, kTk7Slots> has{};
    };
    Decoded decode(const QByteArray &bytes);

    void ResetGpsOriginBtn_Click();
    void StartStopSaveButton_Click();
    // Asks for a file and writes the capture; true when it was written.
    bool SaveDataToFile();
    // The window's Unload: the port closed.
    void Form_Unload();

    // "On" chosen in Filter Data.
    bool FilterOn = false;
    bool Streaming = false;
    // CaptureBuffer: two zero bytes, then every byte read while streaming.
    // An hour at the line rate is 41 MB, held in huge pages (MappedArray), so
    // neither the appends nor the save's read of it pay a fault per 4 KB.
    MappedArray<uint8_t> CaptureBuffer;
    QByteArray captured() const
    {
        return QByteArray(reinterpret_cast<const char *>(CaptureBuffer.data()), qsizetype(CaptureBuffer.size()));
    }
    std::array<float, kTk7Slots> HeldValues{};
    // Longitude and latitude in degrees.
    double CurrentLongitude = 0, CurrentLatitude = 0;
    double OriginLongitude = 0, OriginLatitude = 0;

    // The read-out texts of the slots as they stand ("n/a" before the first
    // tick that read data).
    std::array<QString, kTk7Readouts> readoutTexts() const;
    QString caption() const { return m_caption; }

private:
    SerialTransport &m_port;
    Services m_services;
    QLocale m_locale;
    Tk7DisplayView *m_view = nullptr;
    QString m_caption = QString::fromLatin1(kCaption);
    bool m_readAny = false;
    bool m_inTick = false;
};

} // namespace monitors
