// The TK7 live monitor's two paths a user waits for.
//
// A tick at the line rate: 230 bytes of the example run's stream (20 ms at
// 115200 baud) waiting in a pseudo-terminal that the monitor window has open
// as its port; one tick of its timer reads them through QSerialPort, decodes
// the packets, smooths and writes the 24 read-outs into the window's labels.
// The first tick in a fresh process, beside the tick's own 20 ms (goal: at
// most 1 ms).
//
// Saving an hour's capture: 41 MB of stream held by "Stream to Memory", saved
// by "Stop Stream" through the save dialog (scripted), the writability check
// and the whole-or-nothing write with its sync, beside the kernel's copy of
// the same file and its fsync (goal: at least 50 % of its speed).
//
//   tk7_monitor_bench [samples]
#include "BenchSupport.h"
#include "comms/SerialTransport.h"
#include "core/ScriptedServices.h"
#include "monitors/Tk7Monitor.h"
#include "monitors/ui/Tk7MonitorDisplay.h"
#include "runfiles/RunFileFormat.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum Figure { Tick, Warm, Limit, Bytes, Shown, kFigures };

constexpr qsizetype kTickBytes = 230;                     // 20 ms at 11,520 bytes a second
constexpr qsizetype kHourBytes = qsizetype(11520) * 3600; // an hour at the line rate

QByteArray exampleStream()
{
    QFile f(QStringLiteral(VELMORA_EXAMPLES "/tk7_seed1.run"));
    if (!f.open(QIODevice::ReadOnly))
        bench::fail("the example TK7 run");
    const runfile::StreamRun run = runfile::readStreamRun(f.readAll());
    if (!run.ok())
        bench::fail("the example TK7 run");
    return run.stream;
}

// A pseudo-terminal whose slave the monitor opens as its port.
struct Pty {
    int master = -1;
    QString slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            bench::fail("pseudo-terminal");
        slave = QString::fromLocal8Bit(ptsname(master));
    }
};

std::array<double, kFigures> tick(const QByteArray &stream)
{
    std::array<double, kFigures> f{};
    int argc = 1;
    char name[] = "tk7_monitor_bench";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ScriptedServices services;
    Pty pty;
    auto *display = new monitors::Tk7MonitorDisplay(services.services());
    if (!display->Form_Load(pty.slave))
        bench::fail("the monitor window's port");
    display->Timer1->stop();
    QCoreApplication::processEvents();
    // 20 ms of the stream, then the next 20 ms for the warm ticks.
    const QByteArray first = stream.mid(1000, kTickBytes), second = stream.mid(1000 + kTickBytes, kTickBytes);
    if (write(pty.master, first.constData(), size_t(first.size())) != first.size())
        bench::fail("write");
    usleep(2000);
    bench::emptyCaches();
    const auto t0 = bench::Clock::now();
    display->model().Timer1_Timer();
    f[Tick] = bench::since(t0);
    f[Shown] = display->DataOutputLbl[0]->text() == QLatin1String("n/a") ? 0 : 1;
    f[Warm] = bench::bestOf(5, [&](int) {
        if (write(pty.master, second.constData(), size_t(second.size())) != second.size())
            bench::fail("write");
        usleep(2000);
        const auto t1 = bench::Clock::now();
        display->model().Timer1_Timer();
        return bench::since(t1);
    });
    return f;
}

void measureSave(const QString &folder, const char *where, const QByteArray &stream, int samples)
{
    const QString file = folder + "/capture.run";
    const std::string copy = (folder + "/copy.run").toStdString();
    const auto saves = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        std::array<double, kFigures> f{};
        ScriptedServices services;
        class NoPort : public SerialTransport {
            bool open(const QString &) override { return true; }
            bool isOpen() const override { return true; }
            void close() override {}
            bool write(const QByteArray &) override { return false; }
            qint64 buffered() override { return 0; }
            bool waitForBytes(qint64, int) override { return false; }
            QByteArray readAll() override { return {}; }
            QString errorText() const override { return {}; }
        } port;
        monitors::Tk7Monitor monitor(port, services.services());
        // An hour of reads appended as the ticks append them.
        monitor.CaptureBuffer.resize(2);
        for (qsizetype at = 0; monitor.CaptureBuffer.size() < size_t(kHourBytes) + 2;
             at = (at + kTickBytes) % (stream.size() - kTickBytes)) {
            const size_t end = monitor.CaptureBuffer.size();
            monitor.CaptureBuffer.resize(end + kTickBytes);
            std::memcpy(monitor.CaptureBuffer.data() + end, stream.constData() + at, kTickBytes);
        }
        services.prompts.saveResults = {file};
        // A new file, as the limit's copy is (its target removed first).
        unlink(file.toStdString().c_str());
        bench::emptyCaches();
        const auto t0 = bench::Clock::now();
        if (!monitor.SaveDataToFile())
            bench::fail("save");
        f[Tick] = bench::since(t0);
        f[Bytes] = double(bench::fileSize(file.toStdString()));
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::kernelCopy(file.toStdString(), copy, true); });
    unlink(file.toStdString().c_str());
    unlink(copy.c_str());
    std::printf("saving an hour's capture, %.1f MB, %s (%s):\n", saves.front()[Bytes] / 1e6, where,
                folder.toLocal8Bit().constData());
    bench::printAgainstLimit(saves, Tick, "first call: SaveDataToFile (its final sync included)", Limit,
                             "limit: the kernel's copy of the file, then fsync", "at least 50 % of its speed");
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const QByteArray stream = exampleStream();
    bench::printMachine(samples);

    std::vector<std::array<double, kFigures>> ticks;
    for (int s = 0; s < samples; ++s)
        ticks.push_back(bench::inChild<kFigures>([&] {
            bench::warmGuestMemory(size_t(64) << 20);
            return tick(stream);
        }));
    for (const auto &t : ticks)
        if (t[Shown] != 1)
            bench::fail("the tick showed nothing");
    std::printf("TK7 monitor tick at the line rate (%lld bytes waiting, the window's 24 read-outs):\n",
                (long long)kTickBytes);
    bench::printTime("first call: Timer1's tick", bench::medianOf(ticks, Tick));
    bench::printTime("beside it: the tick's interval, the line's time of its bytes", 0.020);
    std::printf("  %-58s %9.2f %% of the tick  goal: at most 1 ms (5 %%)\n", "ratio",
                100 * bench::medianOf(ticks, Tick) / 0.020);
    bench::printTime("warm: best of five later ticks", bench::best(ticks, Warm));

    QTemporaryDir disk;
    measureSave(disk.path(), "on disk", stream, samples);
    return 0;
}
