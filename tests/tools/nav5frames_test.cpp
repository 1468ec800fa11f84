// nav5frames: every frame it writes is a sound UBX frame, checked here on
// its own terms; the TK40 profile's frames are its steps in order; and each
// profile's listing is, frame by frame and rate by rate, what the program
// sends on a real line to devsim's receiver.
#include "Nav5Frames.h"

#include "ReceiverSimulator.h"
#include "comms/QtSerialTransport.h"
#include "gpsconfig/GpsTool.h"
#include "support/RealTime.h"
#include "support/TempDir.h"

#include <QList>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Frame {
    int baud = 0;
    QByteArray bytes;
    uint8_t messageClass() const { return uint8_t(bytes[2]); }
    uint8_t id() const { return uint8_t(bytes[3]); }
    QByteArray payload() const { return bytes.mid(6, bytes.size() - 8); }
};

// The frames of OUT, each line checked as a UBX frame: sync bytes, class
// 0x06, a length that matches, the Fletcher checksum.
std::vector<Frame> readFrames(const QString &path)
{
    std::vector<Frame> frames;
    const QList<QByteArray> lines = TempDir::read(path).split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends";
    for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        SCOPED_TRACE(line.toStdString());
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        Frame f{line.left(blank).toInt(&ok), QByteArray::fromHex(line.mid(blank + 1))};
        EXPECT_TRUE(ok && f.baud >= 1200 && f.baud <= 115200);
        EXPECT_EQ(line.mid(blank + 1), f.bytes.toHex(' ').toUpper());
        if (f.bytes.size() < 8) {
            ADD_FAILURE() << "too short for a frame";
            continue;
        }
        EXPECT_EQ(uint8_t(f.bytes[0]), 0xB5);
        EXPECT_EQ(uint8_t(f.bytes[1]), 0x62);
        EXPECT_EQ(f.messageClass(), 0x06);
        EXPECT_EQ(uint8_t(f.bytes[4]) | (uint8_t(f.bytes[5]) << 8), f.bytes.size() - 8);
        uint8_t a = 0, b = 0;
        for (qsizetype i = 2; i < f.bytes.size() - 2; ++i) {
            a = uint8_t(a + uint8_t(f.bytes[i]));
            b = uint8_t(b + a);
        }
        EXPECT_EQ(uint8_t(f.bytes[f.bytes.size() - 2]), a);
        EXPECT_EQ(uint8_t(f.bytes[f.bytes.size() - 1]), b);
        frames.push_back(f);
    }
    return frames;
}

int runTool(const QStringList &args)
{
    FILE *sink = std::tmpfile();
    const int status = nav5frames::nav5framesMain(args, sink, sink);
    std::fclose(sink);
    return status;
}

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

} // namespace

TEST(Nav5Frames, EveryFrameOfEveryProfileIsASoundUbxFrame)
{
    TempDir dir;
    for (const char *profile : {"tk40", "km60", "tk7", "kw60", "nmea"}) {
        SCOPED_TRACE(profile);
        const QString out = dir.file(QString::fromLatin1(profile) + QStringLiteral(".txt"));
        ASSERT_EQ(runTool({QString::fromLatin1(profile), out}), 0);
        const std::vector<Frame> frames = readFrames(out);
        // The rate forcing, the poll at 115200, and the steps after it.
        ASSERT_GT(frames.size(), 41u);
        EXPECT_EQ(frames[40].baud, 115200);
        EXPECT_EQ(frames[40].bytes, hex("B5 62 06 08 00 00 0E 30"));
    }
}

TEST(Nav5Frames, TheTK40ProfileSendsItsStepsInOrder)
{
    TempDir dir;
    const QString out = dir.file(QStringLiteral("tk40.txt"));
    ASSERT_EQ(runTool({QStringLiteral("tk40"), out}), 0);
    const std::vector<Frame> frames = readFrames(out);

    // (host rate, id, payload) of every frame, written out from the steps.
    std::vector<std::tuple<int, uint8_t, QByteArray>> expected;
    for (int rate : {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200})
        for (char port : {'\0', '\1', '\2', '\3'})
            expected.emplace_back(rate, 0x00, port + hex("00 00 00 C0 08 00 00 00 C2 01 00 03 00 03 00 00 00 00 00"));
    expected.emplace_back(115200, 0x08, QByteArray());                // the connection's poll
    expected.emplace_back(115200, 0x08, hex("E8 03 01 00 00 00"));     // 1000 ms
    const QByteArray resetList = hex("01 01 01 02 01 03 01 04 01 06 01 08 01 11 01 12 01 20 01 21 01 22 01 30 01 31"
                                     "02 10 02 20 02 22 0A 00 0A 01 0A 02 0A 03 0A 06 0A 07 0A 08 0B 30 0B 31"
                                     "F0 00 F0 01 F0 02 F0 03 F0 04 F0 05 F0 06 F0 07 F0 08 F1 00 F1 01 F1 03 F1 04");
    ASSERT_EQ(resetList.size(), 76);
    for (int port = 0; port < 4; ++port)
        for (qsizetype m = 0; m < resetList.size(); m += 2)
            expected.emplace_back(115200, 0x01, resetList.mid(m, 2) + QByteArray(4, '\0'));
    expected.emplace_back(115200, 0x08, hex("E8 03 01 00 00 00"));
    expected.emplace_back(115200, 0x07, hex("40 42 0F 00 40 0D 03 00 01 01 00 00 32 00 34 03 00 00 00 00"));
    expected.emplace_back(115200, 0x03,
                          hex("07 01 0A 1C 1C 05 00 3C 3C 14 E8 03 00 00 05 07 C8 00 C8 00 32 00 2C 01 0F 00 00 00"));
    expected.emplace_back(115200, 0x01, hex("F0 00 00 01 00 00"));
    expected.emplace_back(115200, 0x01, hex("F0 04 00 01 00 00"));
    expected.emplace_back(115200, 0x00, hex("01 00 00 00 C0 08 00 00 C0 12 00 00 03 00 03 00 00 00 00 00"));
    // The follow: port 1 has moved to 4800, so the poll at 115200 goes
    // unheard; the host follows and polls again, and stores at 4800.
    expected.emplace_back(115200, 0x08, QByteArray());
    expected.emplace_back(4800, 0x08, QByteArray());
    expected.emplace_back(4800, 0x09, hex("00 00 00 00 FF FF 00 00 00 00 00 00"));

    ASSERT_EQ(frames.size(), expected.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(frames[k].baud, std::get<0>(expected[k]));
        EXPECT_EQ(frames[k].id(), std::get<1>(expected[k]));
        EXPECT_EQ(frames[k].payload().toHex(' '), std::get<2>(expected[k]).toHex(' '));
    }
}

TEST(Nav5Frames, RefusesAnUnknownProfileAndAFileItCannotWrite)
{
    TempDir dir;
    EXPECT_EQ(runTool({QStringLiteral("tk41"), dir.file(QStringLiteral("x.txt"))}), 2);
    EXPECT_EQ(runTool({QStringLiteral("tk40")}), 2);
    EXPECT_EQ(runTool({QStringLiteral("tk40"), dir.file(QStringLiteral("no/such/folder/x.txt"))}), 1);
}

namespace {

// The frames the host wrote to the simulated receiver, each with the host's
// speed at its first byte.
std::vector<nav5frames::SentFrame> framesOnTheLine(const QByteArray &bytes, const std::vector<devsim::SpeedMark> &speeds)
{
    std::vector<nav5frames::SentFrame> frames;
    for (qsizetype at = 0; at < bytes.size();) {
        if (bytes.size() - at < 8 || uint8_t(bytes[at]) != 0xB5 || uint8_t(bytes[at + 1]) != 0x62) {
            ADD_FAILURE() << "no frame at byte " << at;
            break;
        }
        const qsizetype size = 8 + (qsizetype(uint8_t(bytes[at + 4])) | (qsizetype(uint8_t(bytes[at + 5])) << 8));
        int baud = 0;
        for (const devsim::SpeedMark &m : speeds)
            if (m.from <= at)
                baud = m.baud;
        frames.push_back({baud, bytes.mid(at, size)});
        at += size;
    }
    return frames;
}

class ListingAgainstDevsim : public testing::TestWithParam<const char *> {};

} // namespace

// The program's own profile over QSerialPort, changing the port's rate for
// real, against devsim's receiver on a pseudo-terminal (in real time): the
// frames on the line and their rates are the listing's, line for line, and
// the receiver heard the same commands at the same rates.
TEST_P(ListingAgainstDevsim, ListingIsWhatTheProgramSendsOnTheLine)
{
    const QString profile = QString::fromLatin1(GetParam());
    const std::optional<nav5frames::ProfileRun> listed = nav5frames::runProfile(profile);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->succeeded) << listed->messages.join('\n').toStdString();

    ensureCoreApplication();
    devsim::ReceiverSimulator sim(nav5frames::receiverOptions());
    const QString path = sim.start();
    ASSERT_FALSE(path.isEmpty()) << sim.errorString().toStdString();
    RealTimeServices program;
    QtSerialTransport port;
    GpsTool tool(port, program.services(), PortTable({PortEntry{0, path, QStringLiteral("receiver")}}));
    const QString entry = QStringLiteral("Serial Port 1");
    if (profile == QLatin1String("nmea"))
        EXPECT_TRUE(tool.SetNmeaOuputBtn_Click(0, entry).has_value());
    else
        tool.SetAllOutputs_Click(int32_t(nav5frames::profileNames().indexOf(profile)), entry);
    tool.closePort();
    EXPECT_EQ(program.prompts.texts(), listed->messages);

    const std::vector<nav5frames::SentFrame> onTheLine = framesOnTheLine(sim.received(), sim.receivedSpeeds());
    ASSERT_EQ(onTheLine.size(), listed->frames.size());
    for (size_t k = 0; k < onTheLine.size(); ++k)
        ASSERT_EQ(nav5frames::frameLine(listed->frames[k]), nav5frames::frameLine(onTheLine[k])) << "frame " << k;

    const std::vector<devsim::UbxCommand> heard = sim.commands();
    ASSERT_EQ(heard.size(), listed->heard.size());
    for (size_t k = 0; k < heard.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(heard[k].messageId, listed->heard[k].messageId);
        EXPECT_EQ(heard[k].payload, listed->heard[k].payload);
        EXPECT_EQ(heard[k].hostBaud, listed->heard[k].hostBaud);
        EXPECT_EQ(heard[k].portBaud, listed->heard[k].portBaud);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ListingAgainstDevsim, testing::Values("tk40", "km60", "tk7", "kw60", "nmea"));
