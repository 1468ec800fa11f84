// The KM60 monitor's stream of 4-byte accelerometer frames, read as it
// arrives in chunks of any size (the first input byte gives it). The reader
// takes a block of 4 bytes, and after a block that does not end on the
// carriage return one of 3, so every 4-byte block is a frame: the capture
// holds them all, in order, decoded to less than 2 g either way. After any
// bytes, a run of frames whose other bytes are not 13 is read in step
// within five frames. The capture's raw run file holds, for each frame, its
// two fraction bytes as they came and flags that give back its sign and
// whole-g bits.
#include "FuzzPort.h"
#include "FuzzSupport.h"

#include "monitors/Km60Monitor.h"
#include "runfiles/RunFileFormat.h"

#include <cmath>

namespace {

using monitors::kMeterFrameBytes;
using monitors::kMeterFrameEnd;
using monitors::MeterAccel;

// The 4-byte blocks of the stream as the reader must cut it.
std::vector<QByteArray> framesOf(const QByteArray &stream)
{
    std::vector<QByteArray> frames;
    qsizetype at = 0, next = kMeterFrameBytes;
    while (stream.size() - at >= next) {
        const QByteArray block = stream.mid(at, next);
        at += next;
        if (block.size() == kMeterFrameBytes)
            frames.push_back(block);
        next = block.back() == kMeterFrameEnd ? kMeterFrameBytes : kMeterFrameBytes - 1;
    }
    return frames;
}

// The stream through the monitor, captured.
std::vector<MeterAccel> capture(const QByteArray &stream, qsizetype chunk)
{
    ScriptedServices s;
    fuzz::ChunkedPort port(s.clock, stream, chunk);
    monitors::Km60Monitor monitor(port, s.services());
    monitor.StartStream();
    monitor.Streaming = true;
    while (port.arrive())
        monitor.adapter().pump();
    fuzz::require(port.written == "z", "the stream was not asked for with \"z\" alone");
    return monitor.MeterCapture;
}

bool same(const MeterAccel &a, const MeterAccel &b)
{
    return a.longitudinal == b.longitudinal && a.lateral == b.lateral;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype chunk = data[0] % 16 + 1;
    const QByteArray stream = fuzz::bytes(data + 1, size - 1);

    const std::vector<QByteArray> frames = framesOf(stream);
    const std::vector<MeterAccel> got = capture(stream, chunk);
    fuzz::require(got.size() == frames.size(), "the capture does not hold every 4-byte block");
    for (size_t k = 0; k < frames.size(); ++k) {
        const auto *f = reinterpret_cast<const uint8_t *>(frames[k].constData());
        fuzz::require(same(got[k], monitors::DecodeAccelFrame(f)), "a frame captured out of order");
        fuzz::require(std::fabs(got[k].longitudinal) < 2 && std::fabs(got[k].lateral) < 2,
                      "a frame beyond 2 g");
    }

    // The capture as a raw run file.
    if (!got.empty()) {
        const runfile::RecordRun run = runfile::readRecordRun(monitors::meterCaptureFile(got));
        fuzz::require(run.ok() && run.code == runfile::KM60Raw && run.recordCount() == int32_t(got.size()),
                      "the capture's file does not read back");
        for (size_t k = 0; k < frames.size(); ++k) {
            const auto *f = reinterpret_cast<const uint8_t *>(frames[k].constData());
            const auto *r = reinterpret_cast<const uint8_t *>(run.records.constData()) + 8 * k;
            const bool negativeLong = (f[0] & 0x80) && got[k].longitudinal != 0;
            const bool positiveLat = (f[0] & 0x40) && got[k].lateral != 0;
            const uint8_t flags = uint8_t((f[0] & 0x10 ? 16 : 0) | (negativeLong ? 32 : 0) | (f[0] & 0x20 ? 64 : 0) |
                                          (positiveLat ? 128 : 0));
            fuzz::require(r[3] == f[1] && r[4] == f[2] && r[7] == flags && !r[0] && !r[1] && !r[2] && !r[5] && !r[6],
                          "a captured frame's record does not give the frame back");
        }
    }

    // The same bytes, then frames made of them that hold no 13 but their
    // last byte: the capture ends with them, the first five aside.
    std::vector<QByteArray> sent;
    QByteArray kept = stream;
    for (qsizetype at = 0; at + 3 <= stream.size() && sent.size() < 12; at += 3) {
        QByteArray frame = stream.mid(at, 3);
        for (char &c : frame)
            if (c == kMeterFrameEnd)
                c = kMeterFrameEnd + 1;
        frame += kMeterFrameEnd;
        sent.push_back(frame);
        kept += frame;
    }
    if (sent.size() > 5) {
        const std::vector<MeterAccel> all = capture(kept, chunk);
        const size_t inStep = sent.size() - 5;
        fuzz::require(all.size() >= inStep, "frames after other bytes were not captured");
        for (size_t k = 0; k < inStep; ++k)
            fuzz::require(same(all[all.size() - inStep + k],
                               monitors::DecodeAccelFrame(reinterpret_cast<const uint8_t *>(
                                   sent[sent.size() - inStep + k].constData()))),
                          "the reader did not come into step with the frames");
    }
    return 0;
}
