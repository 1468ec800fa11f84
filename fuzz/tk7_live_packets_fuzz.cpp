// The TK7 monitor's reading of the logger's packet stream. At every offset
// a packet either is refused (length 1, no id) or is a known id whose whole
// length lies inside the bytes and whose check byte is the sum of the
// others, with finite values; nothing is read past the end. A packet built
// from the input with its check byte reads as its own id and length, and
// one changed check byte refuses it. Through the monitor's ticks (the first
// input byte picks the chunk size and the filter) the capture holds two
// zero bytes and then every byte read, and the read-outs stay numbers.
#include "FuzzPort.h"
#include "FuzzSupport.h"

#include "monitors/Tk7Monitor.h"

#include <cmath>
#include <vector>

namespace {

using monitors::DecodePacket;
using monitors::Tk7LivePacket;

// Every id the monitor knows with the length of its packet (19: with no
// serial byte).
constexpr uint8_t kIds[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30};
constexpr int32_t kLengths[] = {6, 5, 14, 10, 3, 3, 5, 5, 5, 5, 5, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5};

void requirePacket(const uint8_t *bytes, int64_t size, int64_t start)
{
    const Tk7LivePacket p = DecodePacket(bytes, size, start);
    if (p.id < 0) {
        fuzz::require(p.length == 1, "a refused packet does not move on by one byte");
        return;
    }
    fuzz::require(p.id == bytes[start], "a packet's id is not its first byte");
    fuzz::require(p.length >= 3 && start + p.length <= size, "a packet runs past the bytes read");
    fuzz::require(p.length == monitors::tk7LivePacketLength(bytes, size, start), "a packet of another length");
    unsigned sum = 0;
    for (int64_t i = start; i < start + p.length - 1; ++i)
        sum += bytes[i];
    fuzz::require(uint8_t(sum) == bytes[start + p.length - 1], "a packet taken with a wrong check byte");
    for (double v : p.values)
        fuzz::require(std::isfinite(v), "a packet's value is not finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every offset of the bytes in place (libFuzzer's buffer has exactly
    // their size, so a read past their end is caught).
    for (int64_t at = 0; at < int64_t(size); ++at)
        requirePacket(data, int64_t(size), at);
    if (size < 1)
        return 0;

    // A packet of each kind built from the input.
    {
        const uint8_t id = kIds[data[0] % std::size(kIds)];
        std::vector<uint8_t> packet{id};
        if (id == 19) // a count byte, then that many serial bytes
            packet.push_back(uint8_t(std::min<size_t>(size - 1, 40)));
        const int32_t length = id == 19 ? 3 + packet[1] : kLengths[data[0] % std::size(kIds)];
        for (size_t i = 1; packet.size() < size_t(length - 1); ++i)
            packet.push_back(i < size ? data[i] : uint8_t(i));
        unsigned sum = 0;
        for (uint8_t b : packet)
            sum += b;
        packet.push_back(uint8_t(sum));
        const Tk7LivePacket p = DecodePacket(packet.data(), int64_t(packet.size()), 0);
        fuzz::require(p.id == id && p.length == length, "a sound packet was not read as its own");
        requirePacket(packet.data(), int64_t(packet.size()), 0);
        packet.back() = uint8_t(packet.back() + 1);
        fuzz::require(DecodePacket(packet.data(), int64_t(packet.size()), 0).id < 0,
                      "a packet with a wrong check byte was read");
        packet.pop_back();
        fuzz::require(DecodePacket(packet.data(), int64_t(packet.size()), 0).id < 0,
                      "a packet cut short was read");
    }

    // The monitor's ticks over the stream.
    ScriptedServices s;
    const QByteArray stream = fuzz::bytes(data + 1, size - 1);
    fuzz::ChunkedPort port(s.clock, stream, (data[0] >> 1) % 128 + 1);
    monitors::Tk7Monitor monitor(port, s.services());
    monitor.FilterOn = data[0] & 1;
    monitor.StartStopSaveButton_Click();
    fuzz::require(monitor.Streaming, "Stream to Memory did not start the capture");
    QByteArray read;
    while (port.arrive()) {
        const qint64 waiting = port.buffered();
        monitor.Timer1_Timer();
        if (waiting >= monitors::Tk7Monitor::kMinimumRead) {
            fuzz::require(port.buffered() == 0, "a tick with enough bytes waiting left some unread");
            read += stream.mid(port.sentBytes() - waiting, waiting);
        } else {
            fuzz::require(port.buffered() == waiting, "a tick with too few bytes waiting read some");
        }
    }
    fuzz::require(monitor.captured() == QByteArray(2, '\0') + read, "the capture is not every byte read");
    for (const QString &text : monitor.readoutTexts())
        fuzz::require(text == QLatin1String("n/a") || (!text.contains(QLatin1String("nan")) &&
                                                       !text.contains(QLatin1String("inf"))),
                      "a read-out that is not a number");
    const monitors::Tk7Monitor::Decoded whole = monitor.decode(stream);
    for (size_t i = 0; i < whole.values.size(); ++i)
        fuzz::require(!whole.has[i] || std::isfinite(whole.values[i]), "a slot's value is not finite");
    return 0;
}
