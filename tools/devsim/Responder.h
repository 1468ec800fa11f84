#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace devsim {

// Bytes a device sends, gapMs after the bytes before them have gone.
struct Segment {
    QByteArray bytes;
    int gapMs = 0;
    // The rate the bytes go out at, in baud (ten bit times a byte): paced to
    // it, and noise to a host whose end of the line is set to another speed.
    // 0: the line's own pacing, whatever the host's speed.
    int baud = 0;
};

// The device side of a line (PtyLine): what a simulated device does with the
// host's bytes. Called on the line's thread, under the line's lock.
class Responder {
public:
    virtual ~Responder() = default;
    // One byte from the host.
    virtual void receive(uint8_t byte) = 0;
    // Bytes to send, in order. discardUnsent() true (once): first drop what
    // has not gone out yet, the device stopped sending.
    virtual std::vector<Segment> takeOutput() = 0;
    virtual bool discardUnsent() = 0;
    // How long the host may stay quiet (counted from the last byte either
    // way, once nothing is left to send) before giveUp(); nothing: for ever.
    virtual std::optional<int> quietLimitMs() const = 0;
    virtual void giveUp() = 0;

    // The speed the host had set its end of the line to when the bytes that
    // receive() gets next were read, in baud; 0 when it cannot be read.
    virtual void hostSpeed(int baud) { (void)baud; }
    // The host opened its end of the line (first open) or closed it (last
    // close), nowNs on the line's clock (0 at start).
    virtual void hostOpen(bool open, int64_t nowNs)
    {
        (void)open;
        (void)nowNs;
    }
    // Output of the device's own accord (a receiver's navigation output):
    // when it next wants tick(), in nanoseconds on the line's clock (0 at
    // start); nothing: never. lineBusy: earlier output has not all gone yet.
    virtual std::optional<int64_t> nextTickNs() const { return std::nullopt; }
    virtual void tick(int64_t nowNs, bool lineBusy)
    {
        (void)nowNs;
        (void)lineBusy;
    }
};

} // namespace devsim
