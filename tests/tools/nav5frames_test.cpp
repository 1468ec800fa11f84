// nav5frames: every frame it writes is a sound UBX frame, checked here on
// its own terms, and the TK40 profile's frames are its steps in order.
#include "Nav5Frames.h"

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
    // The follow's poll: this receiver answers it at once, so the host stays.
    expected.emplace_back(115200, 0x08, QByteArray());
    expected.emplace_back(115200, 0x09, hex("00 00 00 00 FF FF 00 00 00 00 00 00"));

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
