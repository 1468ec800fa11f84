/*
 * Exercises the KM60 memory read and write calls against a simulated meter that starts from a
 * known 256-byte image and can be given memory faults. Each test reads the image into a MemDump,
 * may change it and write it back, then compares the simulator's image and the reported
 * MeterTransfer outcome, and checks that the port is closed afterwards.
 */
#include "DevsimLink.h"

#include "comms/MeterMemory.h"
#include "comms/MeterMemoryMap.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Byte i is (i × 37 + 11) mod 256, giving 11, 48, 85 and so on. Because 37 is odd, all 256 bytes
// differ, so a byte that lands at a wrong address shows up in the comparison.
QByteArray patternImage()
{
    QByteArray image(256, '\0');
    for (int i = 0; i < 256; ++i)
        image[i] = char(i * 37 + 11);
    return image;
}

devsim::Options meter(std::vector<devsim::MemoryFaultRule> faults = {})
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.meterImage = patternImage();
    o.memoryFaults = std::move(faults);
    return o;
}

QByteArray imageOf(const MemDump &dump)
{
    QByteArray out;
    for (int a = 0; a < 256; ++a)
        out.append(char(ReadByte(dump, a)));
    return out;
}

} // namespace

TEST(DevsimMeterMemory, ReadChangeOneAddressWriteBack)
{
    DevsimLink d(meter(), Family::KM60);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    MemDump dump{};
    ASSERT_TRUE(GetKm60MemDump(*d.link, dump));
    EXPECT_EQ(imageOf(dump), patternImage());
    EXPECT_FALSE(d.port.isOpen());

    WriteByte(dump, 100, 0x5A);
    MeterTransfer outcome = MeterTransfer::NoReply;
    EXPECT_TRUE(SetKm60MemDump(*d.link, dump, &outcome));
    EXPECT_EQ(outcome, MeterTransfer::Done);
    QByteArray expected = patternImage();
    expected[100] = char(0x5A);
    EXPECT_EQ(d.sim.meterImage(), expected);
    EXPECT_TRUE(d.notices().isEmpty());
}

TEST(DevsimMeterMemory, RefusedLineLeavesTheLinesBeforeItWrittenAndTheRestUntouched)
{
    // RefuseLine 5 refuses the sixth line. At 16 bytes a line, the five lines before it hold the
    // first 80 bytes, which is the split checked below.
    DevsimLink d(meter({{devsim::MemoryFault::RefuseLine, 5, 0}}), Family::KM60);
    MemDump dump{};
    ASSERT_TRUE(GetKm60MemDump(*d.link, dump));
    // Inverting every byte makes each one differ from the pattern, so the written part and the
    // untouched part of the image can be told apart.
    for (int a = 0; a < 256; ++a)
        WriteByte(dump, a, uint8_t(~ReadByte(dump, a)));
    MeterTransfer outcome = MeterTransfer::Done;
    EXPECT_FALSE(SetKm60MemDump(*d.link, dump, &outcome));
    EXPECT_EQ(outcome, MeterTransfer::Refused);
    const QByteArray written = imageOf(dump);
    EXPECT_EQ(d.sim.meterImage(), written.left(80) + patternImage().mid(80));
    EXPECT_FALSE(d.port.isOpen());
}

TEST(DevsimMeterMemory, DumpFaultsFailTheRead)
{
    {
        DevsimLink d(meter({{devsim::MemoryFault::BadDumpCheck, 7, 0}}), Family::KM60);
        MemDump dump{};
        MeterTransfer outcome = MeterTransfer::Done;
        EXPECT_FALSE(GetKm60MemDump(*d.link, dump, &outcome));
        EXPECT_EQ(outcome, MeterTransfer::BadDump);
    }
    DevsimLink d(meter({{devsim::MemoryFault::CutDump, 0, 150}}), Family::KM60);
    MemDump dump{};
    MeterTransfer outcome = MeterTransfer::Done;
    // The two timing bounds show that the read gives up by itself after the silence, neither at
    // once nor never.
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(GetKm60MemDump(*d.link, dump, &outcome));
    EXPECT_EQ(outcome, MeterTransfer::NoReply);
    EXPECT_GT(t.elapsed(), 3000) << "3 s of silence after the last byte";
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_FALSE(d.port.isOpen());
}
