#include "monitors/MonitorStream.h"

namespace monitors {

MonitorStream::Received MonitorStream::receive(const QByteArray &block, bool displayBusy, float pulsesPerRev)
{
    Received r;
    m_latest = block;
    // A frame starts with its flags and ends in filler far more often than
    // not; a block that does not look so is read one byte shorter next
    // time, which moves the boundary until it does.
    const bool aligned = !block.isEmpty() && block.front() != kNoNmea && block.back() == kNoNmea;
    m_blockLength = aligned ? kFrameBytes : kFrameBytes - 1;
    if (block.size() != kFrameBytes)
        return r;

    const auto *frame = reinterpret_cast<const uint8_t *>(block.constData());
    CalcEngineRpm(frame, m_engine, pulsesPerRev);
    CalcWheelRate(frame, m_wheel);
    r.decoded = true;

    if (!m_gpsText.isEmpty() && nmeaIdle(frame)) {
        // A burst ends with a frame of filler. While the window is busy the
        // text waits for the next one.
        if (displayBusy)
            return r;
        r.gps = ParseNmeaGps(m_gpsText);
        m_gpsText.clear();
        return r;
    }
    for (int i = 8; i < kFrameBytes; ++i)
        if (frame[i] != uint8_t(kNoNmea))
            m_gpsText.append(QChar(frame[i]));
    if (m_gpsText.size() > kGpsTextLimit)
        m_gpsText.remove(0, m_gpsText.size() - kGpsTextLimit);
    return r;
}

} // namespace monitors
