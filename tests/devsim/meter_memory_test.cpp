/*
 * Tests the meter's 256-byte memory image, seen as 16 lines of 16 bytes. S dumps every line
 * followed by a check byte that brings the line's byte sum to zero mod 256, 272 bytes in all. F
 * writes one line, given its start address, 16 data bytes and a check equal to (address + data
 * sum) mod 256, and replies Y if stored or N if not. Meter builds an awake KM60 with the given
 * image and memory fault rules, and parseMemoryFault reads those rules from text.
 */
#include "Link.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace devsim;

namespace {

// An awake meter holding the image.
struct Meter : Link {
    // Sends the wake-up in the constructor, so every test starts with the meter answering.
    explicit Meter(const QByteArray &image, std::vector<MemoryFaultRule> faults = {}) : Link(options(image, faults))
    {
        host.send(kWakeUp);
    }
    static Options options(const QByteArray &image, std::vector<MemoryFaultRule> faults)
    {
        Options o = km60();
        o.meterImage = image;
        o.memoryFaults = std::move(faults);
        return o;
    }
    // "F", the line's address, its 16 bytes and the given check byte.
    QByteArray writeLine(int line, const QByteArray &data, int check)
    {
        host.send("F");
        host.send({line * 16});
        host.send(data);
        host.send({check});
        // The reply is one byte, Y or N, or empty after 500 ms when the meter stays silent.
        return host.read(1, 500);
    }
};

// Line 1 holds FF F4 and zeros (the data sum 0x1F3), every other line zeros.
QByteArray lineOneImage()
{
    QByteArray image(256, '\0');
    image[16] = char(0xFF);
    image[17] = char(0xF4);
    return image;
}

} // namespace

TEST(MeterMemory, DumpCarriesEachLinesCheckByte)
{
    Meter m(lineOneImage());
    m.host.send("S");
    const QByteArray dump = m.host.read(272);
    ASSERT_EQ(dump.size(), 272);
    EXPECT_EQ(dump.left(17), QByteArray(17, '\0')) << "a zero line has check 00";
    // 0x1F3 mod 256 is 0xF3, and 0xF3 + 0x0D = 0x100, so the check 0x0D brings the sum to zero.
    EXPECT_EQ(dump.mid(17, 17), bytes({0xFF, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0D}));
    EXPECT_EQ(dump.mid(34), QByteArray(272 - 34, '\0'));
    EXPECT_EQ(m.host.readFor(100), QByteArray());
}

TEST(MeterMemory, LineWriteIsStoredOnlyWithTheRightCheck)
{
    Meter m(lineOneImage());
    // Line 1 of sixteen FFs: (0x10 + 16 x 0xFF) mod 256 = 0x00.
    EXPECT_EQ(m.writeLine(1, QByteArray(16, '\xFF'), 0x01), "N");
    // The refused write leaves the image unchanged.
    EXPECT_EQ(m.sim.meterImage(), lineOneImage());
    EXPECT_EQ(m.writeLine(1, QByteArray(16, '\xFF'), 0x00), "Y");
    // Line 15 of zeros: the check is the address, F0.
    EXPECT_EQ(m.writeLine(15, QByteArray(16, '\0'), 0xF0), "Y");

    QByteArray expected = lineOneImage();
    expected.replace(16, 16, QByteArray(16, '\xFF'));
    EXPECT_EQ(m.sim.meterImage(), expected);
    m.host.send("S");
    // Sixteen FFs sum to 0xFF0, and 0xF0 + 0x10 wraps to 0, so the dump check is 0x10.
    EXPECT_EQ(m.host.read(272).mid(17, 17), QByteArray(16, '\xFF') + char(0x10));

    // An address that is no line's is refused.
    m.host.send("F");
    m.host.send({0x08});
    m.host.send(QByteArray(16, '\0'));
    m.host.send({0x08});
    EXPECT_EQ(m.host.read(1, 500), "N");
    EXPECT_EQ(m.sim.meterImage(), expected);
}

TEST(MeterMemory, Faults)
{
    QByteArray image(256, '\0');
    // Each byte holds its own offset, so every line differs and each check byte can be taken from
    // the clean dump.
    for (int i = 0; i < 256; ++i)
        image[i] = char(i);
    Meter clean(image);
    clean.host.send("S");
    const QByteArray good = clean.host.read(272);
    ASSERT_EQ(good.size(), 272);

    {
        Meter m(image, {{MemoryFault::BadDumpCheck, 3, 0}});
        m.host.send("S");
        QByteArray expected = good;
        expected[3 * 17 + 16] = char(uint8_t(good[3 * 17 + 16]) + 1);
        EXPECT_EQ(m.host.read(272), expected);
    }
    {
        Meter m(image, {{MemoryFault::CutDump, 0, 100}});
        m.host.send("S");
        // The dump stops after its first 100 bytes.
        EXPECT_EQ(m.host.readFor(300), good.left(100));
    }
    {
        Meter m(image, {{MemoryFault::RefuseLine, 5, 0}});
        const QByteArray zeros(16, '\0');
        // A zero line needs its address as the check: 0x40, 0x50 and 0x60.
        EXPECT_EQ(m.writeLine(4, zeros, 0x40), "Y");
        EXPECT_EQ(m.writeLine(5, zeros, 0x50), "N");
        EXPECT_EQ(m.writeLine(6, zeros, 0x60), "Y");
        QByteArray expected = image;
        expected.replace(64, 16, zeros);
        expected.replace(96, 16, zeros);
        EXPECT_EQ(m.sim.meterImage(), expected);
    }
    {
        Meter m(image, {{MemoryFault::Silence, 0, 0}});
        m.host.send("S");
        EXPECT_EQ(m.host.readFor(200), QByteArray());
        // The write gets no reply and changes nothing.
        EXPECT_EQ(m.writeLine(0, QByteArray(16, '\0'), 0), QByteArray());
        EXPECT_EQ(m.sim.meterImage(), image);
        m.host.send("V");
        EXPECT_EQ(m.host.read(4).size(), 4) << "only the memory commands are silent";
    }
}

TEST(MeterMemory, ImageFromBytesFileOrFactory)
{
    // An empty image makes the meter use factoryMeterImage.
    Meter factory(QByteArray{});
    EXPECT_EQ(factory.sim.meterImage(), factoryMeterImage());
    // Vehicle 1's record starts at 128 with its name.
    EXPECT_EQ(factory.sim.meterImage().mid(128, 16), QByteArray("Vehicle 1       "));

    TempDir dir;
    const QString file = dir.write(QStringLiteral("meter.e2"), QByteArray(256, '\x5A'));
    Options o = km60();
    o.meterImageFile = file;
    Simulator fromFile(o);
    ASSERT_FALSE(fromFile.start().isEmpty());
    EXPECT_EQ(fromFile.meterImage(), QByteArray(256, '\x5A'));

    o.meterImageFile = dir.write(QStringLiteral("short.e2"), QByteArray(255, '\0'));
    Simulator wrongSize(o);
    EXPECT_TRUE(wrongSize.start().isEmpty());
    // An image file must hold exactly 256 bytes.
    EXPECT_EQ(wrongSize.errorString(), QStringLiteral("a meter image is 256 bytes, not 255"));
}

TEST(MeterMemory, FaultRuleText)
{
    struct Case {
        const char *text;
        bool ok;
        MemoryFault fault;
        int line, bytes;
    };
    const Case cases[] = {
        {"refuse,line=5", true, MemoryFault::RefuseLine, 5, 0},
        {"check,line=15", true, MemoryFault::BadDumpCheck, 15, 0},
        {"cut,bytes=100", true, MemoryFault::CutDump, 0, 100},
        {"silence", true, MemoryFault::Silence, 0, 0},
        {"refuse", false, {}, 0, 0},
        {"check,line=16", false, {}, 0, 0},
        {"cut,bytes=272", false, {}, 0, 0},
        {"silence,line=2", false, {}, 0, 0},
        {"flip,line=2", false, {}, 0, 0},
    };
    for (const Case &c : cases) {
        QString error;
        const auto rule = parseMemoryFault(QString::fromLatin1(c.text), &error);
        ASSERT_EQ(rule.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        EXPECT_EQ(rule->fault, c.fault) << c.text;
        EXPECT_EQ(rule->line, c.line) << c.text;
        EXPECT_EQ(rule->bytes, c.bytes) << c.text;
    }
}
