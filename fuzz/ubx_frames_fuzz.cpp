// The GPS receiver's UBX frames in any bytes. At every offset a frame has
// arrived exactly when its eight bytes and its length's payload are there,
// and its checksum holds exactly when the Fletcher sum over class to payload
// matches its two last bytes. A frame built and sent by the tool reads back
// whole, and any one byte changed outside its length spoils it. Over a port
// that delivers the bytes in chunks (the first input byte gives their size,
// the next two the class and id waited for), ReadUbxResponse returns the
// payload of the first sound frame of that class and id to arrive (the one
// at the lowest offset when several complete in the same chunk) and stops
// there; WaitForAck holds when the acknowledgement's eight-byte pattern
// comes anywhere and stops at the byte after it.
#include "FuzzPort.h"
#include "FuzzSupport.h"

#include "gpsconfig/UbxTransport.h"

#include <optional>

namespace {

struct Found {
    qsizetype chunks = 0; // chunks the reader must have taken
    QByteArray payload;
};

uint8_t byteAt(const QByteArray &b, qsizetype i) { return uint8_t(b[i]); }

qsizetype lengthAt(const QByteArray &b, qsizetype at) { return byteAt(b, at + 4) | qsizetype(byteAt(b, at + 5)) << 8; }

bool arrived(const QByteArray &b, qsizetype at)
{
    const qsizetype have = b.size() - at;
    return have >= 8 && have >= 8 + lengthAt(b, at);
}

bool sound(const QByteArray &b, qsizetype at)
{
    if (!arrived(b, at))
        return false;
    uint8_t ckA = 0, ckB = 0;
    const qsizetype end = at + 6 + lengthAt(b, at);
    for (qsizetype i = at + 2; i < end; ++i) {
        ckA = uint8_t(ckA + byteAt(b, i));
        ckB = uint8_t(ckB + ckA);
    }
    return byteAt(b, end) == ckA && byteAt(b, end + 1) == ckB;
}

qsizetype chunksFor(qsizetype bytes, qsizetype chunk) { return (bytes + chunk - 1) / chunk; }

// The answer a reader of the stream in chunks must give.
std::optional<Found> firstAnswer(const QByteArray &stream, qsizetype chunk, uint8_t cls, uint8_t id)
{
    std::optional<Found> best;
    for (qsizetype p = 0; p + 4 <= stream.size(); ++p) {
        if (byteAt(stream, p) != 0xB5 || byteAt(stream, p + 1) != 0x62 || byteAt(stream, p + 2) != cls ||
            byteAt(stream, p + 3) != id || !sound(stream, p))
            continue;
        const qsizetype chunks = chunksFor(p + 8 + lengthAt(stream, p), chunk);
        if (!best || chunks < best->chunks)
            best = Found{chunks, stream.mid(p + 6, lengthAt(stream, p))};
    }
    return best;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes in place, so that a read past their end is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        const bool complete = ubxFrameComplete(bytes, at);
        fuzz::require(complete == arrived(bytes, at), "a frame's arrival misjudged");
        fuzz::require(ubxChecksumHolds(bytes, at) == sound(bytes, at), "a frame's checksum misjudged");
    }
    if (size < 3)
        return 0;
    const qsizetype chunk = data[0] % 64 + 1;
    const uint8_t cls = data[1], id = data[2];
    const QByteArray stream = fuzz::bytes(data + 3, size - 3);

    // Built, summed and sent: whole and sound; one byte changed, not.
    {
        ScriptedServices s;
        fuzz::ChunkedPort port(s.clock, {}, 1);
        UbxTransport ubx(port, s.clock, s.events);
        const QByteArray payload = stream.left(2000);
        QByteArray frame = makeUbxFrame(cls, id, payload);
        AddUbxChecksum(frame);
        ubx.SendUbxMessage(frame);
        fuzz::require(port.written == frame && frame.size() == payload.size() + 8, "a frame was not sent as built");
        fuzz::require(byteAt(frame, 0) == 0xB5 && byteAt(frame, 1) == 0x62 && byteAt(frame, 2) == cls &&
                          byteAt(frame, 3) == id && lengthAt(frame, 0) == payload.size() &&
                          frame.mid(6, payload.size()) == payload,
                      "a frame's header or payload is not as asked");
        fuzz::require(ubxFrameComplete(frame, 0) && ubxChecksumHolds(frame, 0), "a built frame does not read back");
        // Class, id, payload or checksum: every position but the length's.
        const qsizetype positions = frame.size() - 4;
        qsizetype at = 2 + (payload.isEmpty() ? 0 : byteAt(payload, 0)) % positions;
        if (at >= 4)
            at += 2;
        frame[at] = char(byteAt(frame, at) ^ (payload.size() > 1 && byteAt(payload, 1) != 0 ? byteAt(payload, 1) : 1));
        fuzz::require(!ubxChecksumHolds(frame, 0), "a frame with a changed byte still reads as sound");
    }

    // The answer to a poll.
    {
        ScriptedServices s;
        fuzz::ChunkedPort port(s.clock, stream, chunk);
        UbxTransport ubx(port, s.clock, s.events);
        const QByteArray answer = ubx.ReadUbxResponse(cls, id);
        const std::optional<Found> expected = firstAnswer(stream, chunk, cls, id);
        if (expected) {
            fuzz::require(answer == expected->payload, "the answer is not the first sound frame's payload");
            fuzz::require(port.chunksSent() == expected->chunks, "the answer's wait did not end at its frame");
            fuzz::require(s.clock.time < UbxTransport::kReplySeconds, "an answer that came was waited out");
        } else {
            fuzz::require(answer.isEmpty(), "an answer where no sound frame came");
            fuzz::require(port.allSent() && s.clock.time >= UbxTransport::kReplySeconds,
                          "no answer before the wait was over");
        }
    }

    // The acknowledgement.
    {
        ScriptedServices s;
        fuzz::ChunkedPort port(s.clock, stream, chunk);
        UbxTransport ubx(port, s.clock, s.events);
        const bool acked = ubx.WaitForAck(cls, id);
        QByteArray pattern("\xB5\x62\x05\x01\x02\x00", 6);
        pattern += char(cls);
        pattern += char(id);
        const qsizetype found = stream.indexOf(pattern);
        fuzz::require(acked == (found >= 0), "an acknowledgement misjudged");
        if (found >= 0 && found + 8 < stream.size())
            fuzz::require(port.chunksSent() == chunksFor(found + 9, chunk) &&
                              s.clock.time < UbxTransport::kReplySeconds,
                          "the acknowledgement's wait did not end at the byte after it");
    }
    return 0;
}
