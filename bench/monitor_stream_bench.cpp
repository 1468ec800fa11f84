// Ten minutes of the TK40 logger's live stream (60,000 frames of 16 bytes,
// with a GPS burst every second) through the monitor as the program takes
// it: the port's bytes handed over by the receive adapter frame by frame,
// each frame aligned and decoded for the pulse rates and the NMEA text, and
// every 50 ms of stream one display tick building the read-out texts (and
// the dashboard's speeds). The figure is the first call in a fresh process;
// beside it stand the time the serial line takes to carry the same bytes at
// 115200 baud, against which the goal is set (at most 1 %), and writing the
// bytes into fresh memory.
//
//   monitor_stream_bench [samples]
#include "BenchSupport.h"
#include "MonitorFrames.h"
#include "Scenario.h"
#include "comms/SerialTransport.h"
#include "core/ScriptedServices.h"
#include "monitors/Tk40Monitor.h"

#include <cstdio>

namespace {

enum Figure { Total, Limit, Ticks, Shown, kFigures };

// The line's bytes as they arrive: everything up to the cursor is buffered.
class ArrivingBytes : public SerialTransport {
public:
    explicit ArrivingBytes(const QByteArray &stream) : m_stream(stream) {}
    void arrive(qsizetype n) { m_arrived = std::min(m_stream.size(), m_arrived + n); }

    bool open(const QString &) override { return true; }
    bool isOpen() const override { return true; }
    void close() override {}
    bool write(const QByteArray &) override { return true; }
    qint64 buffered() override { return m_arrived - m_read; }
    bool waitForBytes(qint64 n, int) override { return buffered() >= n; }
    QByteArray readAll() override
    {
        const QByteArray out = m_stream.mid(m_read, m_arrived - m_read);
        m_read = m_arrived;
        return out;
    }
    QString errorText() const override { return {}; }

private:
    const QByteArray &m_stream;
    qsizetype m_arrived = 0, m_read = 0;
};

// The window's read-outs kept as the labels would keep them.
struct LabelView : monitors::MonitorDisplayView {
    monitors::MonitorReadouts shown;
    QStringList gps;
    int updates = 0;
    float rpm = 0, kph = 0;
    void showReadouts(const monitors::MonitorReadouts &r) override
    {
        shown = r;
        ++updates;
    }
    void showGps(const QStringList &t) override { gps = t; }
    void setLogChecked(bool) override {}
    bool dashShown() const override { return true; }
    void updateDash(float r, float k) override
    {
        rpm = r;
        kph = k;
    }
    void showAbout() override {}
    void closeMonitor() override {}
};

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    synth::ScenarioOptions so;
    so.minutes = 10;
    const synth::Scenario car = synth::simulate(so);
    QByteArray stream;
    for (const QByteArray &f : devsim::monitorFrames(car, 5, 12, 12))
        stream += f;
    constexpr qsizetype kTickBytes = 5 * 16; // 50 ms of frames
    const double lineSeconds = double(stream.size()) / 11520;

    const auto results = bench::measure<kFigures>(
        samples, Limit, size_t(64) << 20,
        [&](int) {
            bench::emptyCaches();
            std::array<double, kFigures> f{};
            const auto t0 = bench::Clock::now();
            ScriptedServices services;
            ArrivingBytes port(stream);
            LabelView view;
            monitors::Tk40Monitor monitor(port, services.services(), QString());
            monitor.setView(&view);
            monitor.SpanVolts() = {12, 12};
            monitor.adapter().RThreshold = monitor.adapter().InputLen = monitors::kFrameBytes;
            monitor.adapter().start();
            int ticks = 0;
            for (qsizetype at = 0; at < stream.size(); at += kTickBytes) {
                port.arrive(kTickBytes);
                monitor.adapter().pump();
                monitor.UpdateDisplayTimer_Timer();
                ++ticks;
            }
            f[Total] = bench::since(t0);
            f[Ticks] = ticks;
            f[Shown] = view.updates;
            if (view.gps.value(0).isEmpty())
                bench::fail("no GPS burst was shown");
            return f;
        },
        [&](const std::array<double, kFigures> &) { return bench::freshWrite(size_t(stream.size())); });

    const auto &any = results.front();
    std::printf("TK40 live stream, ten minutes: %lld bytes, %.0f display ticks (%.0f showed a frame)\n",
                (long long)stream.size(), any[Ticks], any[Shown]);
    bench::printMachine(samples);
    bench::printTime("first call: frames received, decoded, texts every 50 ms", bench::medianOf(results, Total));
    bench::printTime("limit: the line's time for the same bytes (115200 baud)", lineSeconds);
    std::printf("  %-58s %9.3f %% of the line's time  goal: at most 1 %%\n", "ratio",
                100 * bench::medianOf(results, Total) / lineSeconds);
    bench::printTime("beside it: the same bytes written into fresh memory", bench::medianOf(results, Limit));
    bench::printRatio("ratio", bench::medianRatio(results, Total, Limit), "");
    return 0;
}
