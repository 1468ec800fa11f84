#include "Nav5Frames.h"

#include "common/SafeFile.h"
#include "comms/PortTable.h"
#include "comms/SerialTransport.h"
#include "core/ScriptedServices.h"
#include "gpsconfig/GpsTool.h"
#include "gpsconfig/UbxTransport.h"

#include <algorithm>

namespace nav5frames {

namespace {

const QString kPortPath = QStringLiteral("nav5frames:receiver");
const QString kPortEntry = QStringLiteral("Serial Port 1");

constexpr uint8_t kClassAck = 0x05;
constexpr uint8_t kClassCfg = 0x06;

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

QByteArray whole(uint8_t messageClass, uint8_t messageId, const QByteArray &payload)
{
    QByteArray frame = makeUbxFrame(messageClass, messageId, payload);
    frame[0] = char(0xB5);
    frame[1] = char(0x62);
    AddUbxChecksum(frame);
    return frame;
}

QByteArray bytes(std::initializer_list<uint8_t> values)
{
    QByteArray b;
    for (uint8_t v : values)
        b.append(char(v));
    return b;
}

// A receiver in the same process that hears every frame the host writes,
// whatever the host's rate, acknowledges every command and answers every
// poll at once (the answer, then the poll's own acknowledgement, as a
// receiver sends them). It keeps the frames in the order they were written.
class LoopbackReceiver : public SerialTransport {
public:
    explicit LoopbackReceiver(FakeClock &clock) : m_clock(clock) {}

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
        m_in.clear();
        m_out.clear();
    }
    bool write(const QByteArray &data) override
    {
        if (!m_open)
            return false;
        m_in += data;
        takeFrames();
        return true;
    }
    qint64 buffered() override { return m_out.size(); }
    bool waitForBytes(qint64 n, int timeoutMs) override
    {
        if (m_out.size() >= n)
            return true;
        m_clock.time += std::max(timeoutMs, 0) / 1000.0;
        return false;
    }
    QByteArray readAll() override
    {
        QByteArray all;
        all.swap(m_out);
        return all;
    }
    QString errorText() const override { return m_open ? QString() : QStringLiteral("not open"); }

private:
    void takeFrames()
    {
        for (;;) {
            // Anything before a sync byte is not a frame.
            const qsizetype sync = m_in.indexOf(char(0xB5));
            if (sync < 0) {
                m_in.clear();
                return;
            }
            m_in.remove(0, sync);
            if (m_in.size() < 6)
                return;
            const qsizetype length = qsizetype(uint8_t(m_in[4])) | (qsizetype(uint8_t(m_in[5])) << 8);
            if (m_in.size() < 8 + length)
                return;
            const QByteArray frame = m_in.left(8 + length);
            m_in.remove(0, 8 + length);
            frames.push_back({lineRate(), frame});
            answer(uint8_t(frame[2]), uint8_t(frame[3]), frame.mid(6, length));
        }
    }
    void answer(uint8_t messageClass, uint8_t messageId, const QByteArray &payload)
    {
        if (messageClass != kClassCfg)
            return;
        if (messageId == 0x08 && payload.size() == 6)
            m_periodMs = uint8_t(payload[0]) | (uint8_t(payload[1]) << 8);
        if (messageId == 0x08 && payload.isEmpty()) // CFG-RATE poll
            m_out += whole(kClassCfg, 0x08,
                           bytes({uint8_t(m_periodMs & 0xFF), uint8_t(m_periodMs >> 8), 0x01, 0x00, 0x00, 0x00}));
        else if (messageId == 0x01 && payload.size() == 2) // CFG-MSG poll: every port off
            m_out += whole(kClassCfg, 0x01, payload + QByteArray(4, '\0'));
        m_out += whole(kClassAck, 0x01, bytes({messageClass, messageId}));
    }

    FakeClock &m_clock;
    bool m_open = false;
    QByteArray m_in;
    QByteArray m_out;
    int m_periodMs = 1000;
};

} // namespace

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
    LoopbackReceiver receiver(clock);
    GpsTool tool(receiver, Services{&prompts, &progress, &clock, &system, &events, nullptr},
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
    run.frames = std::move(receiver.frames);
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
