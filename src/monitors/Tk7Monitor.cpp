/*
 * Reads the logger's packet stream, which the logger sends unasked, and shows it as read-outs,
 * with an optional capture of the raw bytes to a file. Form_Load opens the port. Each Timer1_Timer
 * tick then reads what has arrived, appends it to CaptureBuffer while Streaming is on, turns whole
 * packets into slot values through decode(), and blends those into HeldValues. readoutTexts() then
 * formats HeldValues for the view. StartStopSaveButton_Click starts and stops the capture and
 * saves it when stopped. ResetGpsOriginBtn_Click makes the last decoded position the origin of the
 * X and Y slots. The m_inTick flag keeps a tick from starting inside another one while events are
 * let run during streaming.
 */
#include "monitors/Tk7Monitor.h"

#include "comms/SerialTransport.h"
#include "monitors/CaptureFile.h"
#include "runfiles/RunFileFormat.h"

#include <algorithm>
#include <cstring>

namespace monitors {

namespace {

// Decimals of each read-out's format ("0.00", "0.0000000", "0").
constexpr std::array<int, kTk7Readouts> kDecimals{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 7, 7,
                                                 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 2};

// Time pulse and beacon carry 0 or 1, so blending them would show fractions such as 0.1; every
// other slot may be smoothed.
bool smoothed(int slot) { return slot != tk7slot::TimePulse && slot != tk7slot::Beacon; }

} // namespace

Tk7Monitor::Tk7Monitor(SerialTransport &port, const Services &services, const QLocale &locale)
    : m_port(port), m_services(services), m_locale(locale)
{
    // Without this, a value such as 1234.56 would be shown with the locale's thousands separator.
    m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
}

// An empty path and a failed open take the same way: the user gets the message, the port is left
// closed and the caller sees false.
bool Tk7Monitor::Form_Load(const QString &portPath)
{
    // Port 0 (nothing chosen in the picker) has no path and opens nothing.
    if (portPath.isEmpty() || !m_port.open(portPath)) {
        m_services.prompts->message(QStringLiteral(
            "The selected serial port seems to be locked by another application, or is otherwise unavailable"));
        m_port.close();
        return false;
    }
    return true;
}

int Tk7Monitor::intervalOf(int option)
{
    // Out-of-range options are clamped to the nearest entry: option -1 gives 20 ms, option 5 gives
    // 200 ms.
    return kIntervals[size_t(std::clamp(option, 0, int(kIntervals.size()) - 1))];
}

void Tk7Monitor::Timer1_Timer()
{
    // The events let run while streaming may hold a tick of this timer.
    if (m_inTick)
        return;
    // The flag is set before anything that can yield, and cleared on every return path below.
    m_inTick = true;
    // The caption alternates on every tick, including ticks that read nothing, so it flickers as
    // long as the timer runs.
    m_caption = m_caption == QLatin1String(kCaption) ? QString::fromLatin1(kUpdatingCaption)
                                                     : QString::fromLatin1(kCaption);
    if (m_view)
        m_view->setCaption(m_caption);
    // Fewer than 80 bytes waiting: they are left in the port for a later tick.
    if (m_port.buffered() < kMinimumRead) {
        m_inTick = false;
        return;
    }
    const QByteArray bytes = m_port.readAll();
    if (Streaming) {
        const size_t before = CaptureBuffer.size();
        // On failure, the bytes of this read are neither stored nor decoded. The flag is cleared
        // first because the click handler goes on to save the capture.
        if (!CaptureBuffer.resize(before + size_t(bytes.size()))) {
            // No memory for more: the capture ends here and is saved.
            m_inTick = false;
            StartStopSaveButton_Click();
            return;
        }
        std::memcpy(CaptureBuffer.data() + before, bytes.constData(), size_t(bytes.size()));
        if (m_view)
            m_view->setButtonCaption(QStringLiteral("Captured %1 bytes").arg(qint64(before) - 1));
        // Lets pending events run, which is how a second tick can arrive while this one is still
        // running.
        if (m_services.events)
            m_services.events->yield();
    }
    const Decoded fresh = decode(bytes);
    for (int i = 0; i < kTk7Slots; ++i) {
        // A slot that got no packet this read blends with its own held value, so it stays as it
        // was. With the filter on, held 1.0 and new 2.0 give 0.9 + 0.2 = 1.1.
        const float now = fresh.has[size_t(i)] ? fresh.values[size_t(i)] : HeldValues[size_t(i)];
        float &held = HeldValues[size_t(i)];
        held = FilterOn && smoothed(i) ? 0.9f * held + 0.1f * now : now;
    }
    // Until this is set, readoutTexts shows "n/a" rather than the zero-initialised values.
    m_readAny = true;
    if (m_view)
        m_view->showReadouts(readoutTexts());
    m_inTick = false;
}

Tk7Monitor::Decoded Tk7Monitor::decode(const QByteArray &read)
{
    Decoded d;
    const auto put = [&d](int slot, double v) {
        d.values[size_t(slot)] = float(v);
        d.has[size_t(slot)] = true;
    };
    const auto *bytes = reinterpret_cast<const uint8_t *>(read.constData());
    const int64_t size = read.size();
    // Whatever is left when fewer than 22 bytes remain is dropped, a packet
    // cut by the read included.
    for (int64_t p = 0; size - p >= kPacketWindow;) {
        const Tk7LivePacket packet = DecodePacket(bytes, size, p);
        const auto &v = packet.values;
        const int id = packet.id;
        if (id == 8) {
            put(tk7slot::Lateral, v[0]);
            put(tk7slot::Longitudinal, v[1]);
        } else if (id == 10) {
            // Stored apart from the slots so that ResetGpsOriginBtn_Click can use the latest raw
            // position. A later packet 10 in the same read overwrites it, as put() does for every
            // slot.
            CurrentLongitude = v[0];
            CurrentLatitude = v[1];
            put(tk7slot::Longitude, v[0]);
            put(tk7slot::Latitude, v[1]);
            put(tk7slot::Accuracy, v[2]);
            const MapPoint m = GpsCoord_FractDegree(CurrentLatitude, CurrentLongitude, OriginLatitude, OriginLongitude);
            put(tk7slot::X, m.x);
            put(tk7slot::Y, m.y);
        } else if (id == 11) {
            put(tk7slot::Speed, v[0]);
            put(tk7slot::SpeedAccuracy, v[1]);
        } else if (id == 12) {
            put(tk7slot::Beacon, v[0]);
        } else if (id == 13) {
            put(tk7slot::TimePulse, v[0]);
        } else if (id >= 14 && id <= 18) {
            // Ids 14 to 18 fill slots 19 to 23.
            put(tk7slot::FirstFrequency + id - 14, v[0]);
        } else if (id == 20) {
            put(tk7slot::PowerSupply, v[0]);
        } else if (id >= 21 && id <= 27) {
            // Reversed: id 27 goes to slot 1 and id 21 to slot 7.
            put(tk7slot::FirstAnalogue + 27 - id, v[0]);
        }
        p += packet.length;
    }
    return d;
}

std::array<QString, kTk7Readouts> Tk7Monitor::readoutTexts() const
{
    std::array<QString, kTk7Readouts> texts;
    // + 0.0 turns a negative zero (an acceleration of 0 with its sign bit
    // clear) into 0.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_readAny ? m_locale.toString(double(HeldValues[i]) + 0.0, 'f', kDecimals[i]) : QStringLiteral("n/a");
    return texts;
}

void Tk7Monitor::ResetGpsOriginBtn_Click()
{
    OriginLongitude = CurrentLongitude;
    OriginLatitude = CurrentLatitude;
    // Zeroing the held X and Y shows the new origin at once, instead of waiting for the smoothing
    // to decay. Before any packet 10 has arrived, the origin becomes 0, 0.
    HeldValues[tk7slot::X] = HeldValues[tk7slot::Y] = 0;
}

void Tk7Monitor::StartStopSaveButton_Click()
{
    if (!Streaming) {
        // Emptying the buffer first means the new capture starts with just two leading bytes and
        // none of the previous capture's data.
        CaptureBuffer.resize(0);
        CaptureBuffer.resize(2);
        Streaming = true;
        if (m_view)
            m_view->setButtonCaption(QStringLiteral("Stop Stream"));
        return;
    }
    Streaming = false;
    if (m_view)
        m_view->setButtonCaption(QStringLiteral("Stream to Memory"));
    // Also reached from Timer1_Timer when the buffer cannot grow, so an interrupted capture is
    // saved too.
    SaveDataToFile();
}

bool Tk7Monitor::SaveDataToFile()
{
    // The stream layout's header, then every byte of the capture.
    const QByteArray capture = QByteArray::fromRawData(reinterpret_cast<const char *>(CaptureBuffer.data()),
                                                       qsizetype(CaptureBuffer.size()));
    return SaveCaptureFile(*m_services.prompts, runfile::encodeStreamRun(runfile::TK7Raw, QByteArray()), capture);
}

void Tk7Monitor::Form_Unload() { m_port.close(); }

} // namespace monitors
