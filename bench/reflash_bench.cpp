// A 64 KiB firmware image through the whole upload, as KvFlash sends it:
// the file read and checked, the port opened, the loader entry, every record
// line a character at a time with its pause, each answer awaited, against
// the simulated loader answering at once. Each sample is the first upload in
// a fresh process. Two limits, reckoned from the same image:
//   at DelayScale 1 the pauses the protocol prescribes (1 ms after every
//     character, one before each line and one before the entry);
//   at factory scale 50 (0.02 ms pauses) the line-rate time of the same
//     characters at 115200 baud, ten bit times a character.
//
//   reflash_bench [SAMPLES] [scale-1|scale-50]
#include "BenchSupport.h"
#include "LoaderSimulator.h"
#include "comms/QtSerialTransport.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "reflash/HexLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kImageBytes = 64 * 1024;
constexpr int kRecordBytes = 16;

class NoView : public reflash::ReflashView {
public:
    void setProgressText(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
};

QByteArray record(uint8_t type, uint16_t address, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    uint8_t sum = 0;
    for (char b : bytes)
        sum = uint8_t(sum + uint8_t(b));
    bytes.append(char(uint8_t(-sum)));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

QByteArray imageData()
{
    QByteArray data(kImageBytes, '\0');
    uint32_t x = 0x12345678;
    for (char &c : data) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return data;
}

QByteArray hexText(const QByteArray &data)
{
    QByteArray text = "; 64 KiB image for the loader benchmark\r\n";
    for (int at = 0; at < data.size(); at += kRecordBytes)
        text += record(0, uint16_t(at), data.mid(at, kRecordBytes));
    text += record(1, 0, {});
    return text;
}

struct Reckoned {
    double pauses = 0; // the prescribed pauses at scale 1, in seconds
    double wire = 0;   // the characters' time at the line rate
};

Reckoned reckon(const QByteArray &text)
{
    int64_t characters = 2; // the loader entry
    int64_t pauses = 1 + 2 + 1;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.startsWith(':'))
            continue;
        characters += l.size();
        pauses += l.size() + 2;
    }
    return {pauses * 0.001, characters * 10.0 / 115200};
}

std::array<double, 3> uploadOnce(const QString &file, float scale)
{
    static int argc = 1;
    static char name[] = "reflash_bench";
    static char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    devsim::LoaderSimulator sim({.tk40Entry = true});
    const QString path = sim.start();
    if (path.isEmpty())
        bench::fail("no simulated loader");
    ScriptedPrompts prompts;
    HostClock clock;
    CountingEventPump events;
    QtSerialTransport port;
    reflash::HighResolutionPause pause;
    NoView view;
    reflash::HexLoaderProtocol loader(Services{&prompts, nullptr, &clock, nullptr, &events, nullptr}, port, pause,
                                      view, {reflash::TargetDevice::TK40, scale, true});
    const auto t0 = bench::Clock::now();
    const bool ok = loader.FlashWithFile(file, path);
    const double seconds = bench::since(t0);
    const auto image = sim.image();
    const QByteArray expected = imageData();
    bool same = ok && sim.complete() && image.size() == size_t(kImageBytes);
    for (auto it = image.begin(); same && it != image.end(); ++it)
        same = it->first < uint32_t(kImageBytes) && uint8_t(expected[qsizetype(it->first)]) == it->second;
    sim.stop();
    return {seconds, 0, same ? 1.0 : 0.0};
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 1);
    const std::string only = argc > 2 ? argv[2] : "";
    bench::printMachine(samples);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.hex"));
    const QByteArray text = hexText(imageData());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        bench::fail("cannot write the image");
    out.close();
    const Reckoned r = reckon(text);
    std::printf("a 64 KiB image in %d record lines: prescribed pauses %.1f s at scale 1; line-rate time %.2f s\n",
                kImageBytes / kRecordBytes + 1, r.pauses, r.wire);

    for (const auto &[scale, label] : {std::pair{1.0f, "scale-1"}, std::pair{50.0f, "scale-50"}}) {
        if (!only.empty() && only != label)
            continue;
        std::vector<std::array<double, 3>> results;
        for (int s = 0; s < samples; ++s) {
            std::array<double, 3> one = bench::inChild<3>([&] {
                bench::warmGuestMemory(size_t(64) << 20);
                return uploadOnce(file, scale);
            });
            if (one[2] != 1.0)
                bench::fail("the loader did not rebuild the image whole");
            one[1] = scale == 1.0f ? r.pauses : r.wire;
            results.push_back(one);
        }
        if (scale == 1.0f) {
            bench::printAgainstLimit(results, 0, "upload at DelayScale 1", 1, "prescribed pauses", "at most 1.1x");
            // What the machine makes of the pauses alone right now: 5000 of
            // them, scaled to the upload's count.
            reflash::HighResolutionPause pause;
            const auto t0 = bench::Clock::now();
            for (int i = 0; i < 5000; ++i)
                pause.pause(0.001);
            const double each = bench::since(t0) / 5000;
            std::printf("  the same pauses alone on this machine now %12.2f ms (%.3f ms each)\n",
                        each * r.pauses / 0.001 * 1000, each * 1000);
        }
        else
            bench::printAgainstLimit(results, 0, "upload at factory scale 50", 1, "line-rate time of the characters",
                                     "at most 1.5x");
    }
    return 0;
}
