#include "Nav5Frames.h"

#include "common/SafeFile.h"
#include "comms/PortTable.h"
#include "comms/SerialTransport.h"
#include "core/ScriptedServices.h"
#include "gpsconfig/GpsTool.h"
#include "gpsconfig/UbxTransport.h"

#include "LineNoise.h" // tools/devsim
#include "Receiver.h"

#include <algorithm>

namespace nav5frames {

namespace {

const QString kPortPath = QStringLiteral("nav5frames:receiver");
const QString kPortEntry = QStringLiteral("Serial Port 1");

// The tool's time: it moves only when the tool waits, so pauses and
// time-outs pass at once.
class WaitingPump : public EventPump {
public:
    explicit WaitingPump(FakeClock &clock) : m_clock(clock) {}
    void yield() override {}
    void idle(int milliseconds) override { m_clock.time += std::max(milliseconds, 1) / 1000.0; }

private:
    FakeClock &m_clock;
};

// The line to devsim's receiver, in the same process. The receiver hears
// every byte with the host's rate, takes only what comes at its port 1's
// rate and answers at that rate; an answer reaches the host at once, as
// noise when the host is set to another rate. Bytes that come while the
// port is closed are lost. Every frame the host writes is kept with the
// host's rate, whether the receiver heard it or not: that is what went on
// the line. Waits cost no time but the clock's.
class ReceiverLine : public SerialTransport {
public:
    ReceiverLine(FakeClock &clock, devsim::Receiver &receiver) : m_clock(clock), m_receiver(receiver) {}

    std::vector<SentFrame> frames;

    bool open(const QString &device) override
    {
        m_open = device == kPortPath;
        return m_open;
    }
    bool isOpen() const override { return m_open; }
    void close() override
    {
        m_open = false;
        m_buffer.clear();
    }
    bool write(const QByteArray &data) override
    {
        if (!m_open)
            return false;
        m_receiver.hostSpeed(lineRate());
        for (char c : data) {
            m_receiver.receive(uint8_t(c));
            m_written.append(c);
            takeFrame();
        }
        takeAnswers();
        return true;
    }
    qint64 buffered() override { return m_buffer.size(); }
    bool waitForBytes(qint64 n, int timeoutMs) override
    {
        if (m_buffer.size() >= n)
            return true;
        m_clock.time += std::max(timeoutMs, 0) / 1000.0;
        return false;
    }
    QByteArray readAll() override
    {
        QByteArray all;
        all.swap(m_buffer);
        return all;
    }
    QString errorText() const override { return m_open ? QString() : QStringLiteral("not open"); }

private:
    // The host writes whole UBX frames: sync, class, id, 16-bit length,
    // payload, checksum.
    void takeFrame()
    {
        if (m_written.size() < 6)
            return;
        const qsizetype length = qsizetype(uint8_t(m_written[4])) | (qsizetype(uint8_t(m_written[5])) << 8);
        if (m_written.size() < 8 + length)
            return;
        frames.push_back({lineRate(), m_written});
        m_written.clear();
    }
    void takeAnswers()
    {
        m_receiver.discardUnsent(); // nothing waits: answers arrive at once
        for (const devsim::Segment &s : m_receiver.takeOutput())
            m_buffer += s.baud > 0 && s.baud != lineRate() ? m_noise.take(s.bytes.size()) : s.bytes;
    }

    FakeClock &m_clock;
    devsim::Receiver &m_receiver;
    bool m_open = false;
    QByteArray m_written; // the host's frame being written
    QByteArray m_buffer;  // what the host has not read
    devsim::LineNoise m_noise;
};

} // namespace

devsim::ReceiverOptions receiverOptions()
{
    // The receiver as it comes from the factory (every port at 9600), its
    // periodic output left out: the host's frames do not depend on it.
    devsim::ReceiverOptions o;
    o.output = false;
    return o;
}

const QStringList &profileNames()
{
    static const QStringList names{QStringLiteral("tk40"), QStringLiteral("km60"), QStringLiteral("tk7"),
                                   QStringLiteral("kw60"), QStringLiteral("nmea")};
    return names;
}

std::optional<ProfileRun> runProfile(const QString &name)
{
    const qsizetype index = profileNames().indexOf(name);
    if (index < 0)
        return std::nullopt;

    ScriptedPrompts prompts;
    RecordingProgress progress;
    FakeClock clock;
    FakeSystem system;
    WaitingPump events(clock);
    devsim::Receiver receiver(receiverOptions());
    ReceiverLine line(clock, receiver);
    GpsTool tool(line, Services{&prompts, &progress, &clock, &system, &events, nullptr},
                 PortTable({PortEntry{0, kPortPath, QStringLiteral("receiver")}}));

    ProfileRun run;
    if (index < 4) {
        tool.SetAllOutputs_Click(int32_t(index), kPortEntry);
        const QString success = deviceProfile(Nav5Device(index)).successText;
        run.succeeded = prompts.texts() == QStringList{success};
    } else {
        // The NMEA button "NAV5 with TK40"; the NMEA window it would open
        // sends nothing until the user acts.
        run.succeeded = tool.SetNmeaOuputBtn_Click(0, kPortEntry).has_value();
    }
    run.frames = std::move(line.frames);
    run.heard = receiver.commands();
    run.messages = prompts.texts();
    return run;
}

QByteArray frameLine(const SentFrame &frame)
{
    return QByteArray::number(frame.baud) + ' ' + frame.bytes.toHex(' ').toUpper();
}

int nav5framesMain(const QStringList &args, FILE *out, FILE *err)
{
    if (args.size() != 2 || !profileNames().contains(args[0])) {
        std::fprintf(err, "usage: nav5frames PROFILE OUT\n  PROFILE: %s\n",
                     qPrintable(profileNames().join(QStringLiteral(", "))));
        return 2;
    }
    const std::optional<ProfileRun> run = runProfile(args[0]);
    QByteArray text;
    for (const SentFrame &f : run->frames)
        text += frameLine(f) + '\n';
    const kv::FileResult written = kv::writeFileWhole(args[1], text);
    if (!written.ok) {
        std::fprintf(err, "nav5frames: cannot write %s: %s\n", qPrintable(args[1]), qPrintable(written.error));
        return 1;
    }
    for (const QString &m : run->messages)
        std::fprintf(out, "%s\n", qPrintable(m));
    std::fprintf(out, "%d frames\n", int(run->frames.size()));
    if (!run->succeeded) {
        std::fprintf(err, "nav5frames: the %s set-up did not succeed\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}

} // namespace nav5frames
