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
};

} // namespace devsim
