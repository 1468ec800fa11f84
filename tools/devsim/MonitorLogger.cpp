/*
 * Wraps a Device as a Responder, passing host bytes to it and collecting its output, until an idle
 * "z" switches to streaming, where each giveUp call from the line yields the next frame. prepare
 * must have filled m_frames first: from the options' frames, the meter's first continuous run, or
 * a simulated scenario. While streaming, quietLimitMs returns 0, so the line calls giveUp once its
 * queue is empty, and each frame carries a gap that places it at its due time from "z". Scripted
 * replies and device output gather in m_out, which takeOutput empties.
 */
#include "MonitorLogger.h"

#include "MeterFrames.h"
#include "MonitorFrames.h"
#include "Scenario.h"

#include <cmath>

namespace devsim {

// m_mode refers into this object's own copy m_options, which is declared and so built before it;
// the reference stays valid for the logger's life.
MonitorLogger::MonitorLogger(Device &device, const Options &options)
    : m_device(device), m_options(options), m_mode(m_options.monitor)
{
}

bool MonitorLogger::prepare(QString *error)
{
    // giveUp's schedule is periodMs times the frames sent, so the period is checked before any
    // frame source.
    if (m_mode.periodMs < 1) {
        *error = QStringLiteral("the monitor's frame period must be at least 1 ms");
        return false;
    }
    // Frames given in the options win over both the meter's run and the scenario, and are used as
    // they are.
    if (!m_mode.frames.empty()) {
        m_frames = m_mode.frames;
        return true;
    }
    if (m_options.kind == Kind::KM60Meter) {
        // Only the first run of type 0 in device order is used; with none, m_frames stays empty
        // and prepare fails.
        for (const Run &run : m_device.runs())
            if (run.type == 0) {
                m_frames = meterFrames(run);
                break;
            }
        if (m_frames.empty())
            *error = QStringLiteral("the meter's live mode needs frames, or a continuous run to make them from");
        return !m_frames.empty();
    }
    // The range readMonitorModeOptions enforces, checked again before the scenario is simulated.
    if (m_mode.scenarioMinutes <= 0 || m_mode.scenarioMinutes > 60) {
        *error = QStringLiteral("the monitor's scenario lasts more than 0 and at most 60 minutes");
        return false;
    }
    synth::ScenarioOptions so;
    so.seed = m_mode.scenarioSeed;
    so.minutes = m_mode.scenarioMinutes;
    m_frames = monitorFrames(synth::simulate(so), m_mode.nmeaPerFrame, m_options.settings.span1,
                             m_options.settings.span2);
    if (m_frames.empty()) {
        *error = QStringLiteral("the monitor's scenario made no frames");
        return false;
    }
    return true;
}

void MonitorLogger::receive(uint8_t byte)
{
    // A silent device ignores every byte, "z" and "V" included.
    if (m_options.silent)
        return;
    if (m_streaming) {
        // While streaming the logger hears the host and answers nothing; the
        // meter stops at "X", which also ends its serial mode.
        if (m_options.kind != Kind::KM60Meter || byte != 'X')
            return;
        // The meter's "X" ends streaming, then falls through to the device so it also leaves
        // serial mode.
        m_streaming = false;
    } else if (!m_device.awaitingArgument() && !m_device.inDownload() && !m_device.asleep()) {
        if (byte == 'z') {
            // "z" is never passed to the device; streaming needs frames and a stopAfter other than
            // 0.
            m_streaming = !m_frames.empty() && m_mode.stopAfter != 0;
            m_sent = 0;
            m_start = std::chrono::steady_clock::now();
            return;
        }
        // The first versionReplies.size() "V"s get scripted replies; an empty entry swallows its
        // "V" unanswered.
        if (byte == 'V' && m_versionsAnswered < m_mode.versionReplies.size()) {
            const QByteArray &reply = m_mode.versionReplies[m_versionsAnswered++];
            if (!reply.isEmpty())
                m_out.push_back({reply, 0});
            return;
        }
    }
    m_device.receive(byte);
    takeDeviceOutput();
}

void MonitorLogger::takeDeviceOutput()
{
    for (Segment &s : m_device.takeOutput())
        m_out.push_back(std::move(s));
}

std::vector<Segment> MonitorLogger::takeOutput()
{
    takeDeviceOutput();
    // Leaves m_out empty so each segment goes out once.
    return std::exchange(m_out, {});
}

std::optional<int> MonitorLogger::quietLimitMs() const
{
    if (m_streaming)
        return 0;
    return m_device.quietLimitMs();
}

void MonitorLogger::giveUp()
{
    if (!m_streaming) {
        m_device.giveUp();
        return;
    }
    // Frames repeat: with 3 frames, m_sent 4 sends frames[1]; faults match m_sent itself, not the
    // index. Faults of one frame apply in list order, which readMonitorModeOptions builds as
    // stray, lost, then set bytes, so a lost count also takes a stray byte, and a set index counts
    // after the removal.
    QByteArray bytes = m_frames[size_t(m_sent % int64_t(m_frames.size()))];
    for (const MonitorFault &f : m_mode.faults) {
        if (f.frame != m_sent)
            continue;
        if (f.kind == MonitorFault::Kind::StrayByte)
            bytes.prepend(char(f.value));
        else if (f.kind == MonitorFault::Kind::SetByte && f.count >= 0 && f.count < bytes.size())
            bytes[f.count] = char(f.value);
        else if (f.kind == MonitorFault::Kind::LostBytes)
            bytes.remove(0, std::max(f.count, 0));
    }
    // Due at its place in the schedule from "z": a frame that is late goes
    // at once, so the stream keeps its rate on average.
    const auto due = m_start + std::chrono::microseconds(int64_t(m_mode.periodMs) * 1000 * m_sent);
    // With 10 ms frames and m_sent 3, the frame is due 30 ms after "z"; at 27.4 ms the gap is
    // lround(2.6) = 3 ms.
    const double gapMs =
        std::chrono::duration<double, std::milli>(due - std::chrono::steady_clock::now()).count();
    m_out.push_back({bytes, gapMs > 0 ? int(std::lround(gapMs)) : 0});
    ++m_sent;
    // With stopAfter 5, the frame with m_sent 4 is the last; then commands reach the device again.
    if (m_mode.stopAfter >= 0 && m_sent >= m_mode.stopAfter)
        m_streaming = false;
}

} // namespace devsim
