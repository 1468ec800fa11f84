#pragma once

#include "Device.h"
#include "MonitorOptions.h"

#include <QString>
#include <chrono>

namespace devsim {

// The TK40 logger with its monitor mode, or the KM60 meter with its live
// mode: the commands go to the device (Device) as usual until "z" (the
// meter hears it only once woken), after which the device sends a frame
// every period without being asked and ignores what the host sends, until
// it leaves the mode by itself (MonitorOptions::stopAfter) and takes
// commands again, or, the meter, until "X", which also ends its serial
// mode. The frames are timed on the line's own clock: while streaming, the
// quiet limit is 0, so the line asks for the next frame (giveUp) as soon as
// the last has gone, and each frame goes out at its due time from "z".
class MonitorLogger : public Responder {
public:
    MonitorLogger(Device &device, const Options &options);

    // Makes the frames (from the scenario, or the meter's first continuous
    // run, when the options give none); false with the reason when they
    // cannot be sent.
    bool prepare(QString *error);

    void receive(uint8_t byte) override;
    std::vector<Segment> takeOutput() override;
    bool discardUnsent() override { return m_device.discardUnsent(); }
    std::optional<int> quietLimitMs() const override;
    void giveUp() override;

    bool streaming() const { return m_streaming; }
    int64_t framesSent() const { return m_sent; }
    const std::vector<QByteArray> &frames() const { return m_frames; }

private:
    void takeDeviceOutput();

    Device &m_device;
    const Options m_options;
    const MonitorOptions &m_mode;
    std::vector<QByteArray> m_frames;
    std::vector<Segment> m_out;
    size_t m_versionsAnswered = 0;
    bool m_streaming = false;
    int64_t m_sent = 0; // frames sent since "z"
    std::chrono::steady_clock::time_point m_start;
};

} // namespace devsim
