/*
 * Checks the meter's four-byte frame: decoding it to longitudinal and lateral acceleration in g,
 * turning those values into the fraction and flag bytes of a capture record, and building the
 * capture file from records. The frame and the record keep their 1 g and sign bits in different
 * places.
 */
#include "comms/FakeTransport.h"
#include "monitors/MeterFrame.h"

#include <gtest/gtest.h>

using namespace monitors;

TEST(DecodeAccelFrame, SignBitsRunOppositeWays)
{
    // Byte 1 is the longitudinal fraction and byte 2 the lateral one, in 256ths, so 0x80 is 0.5
    // and 0x40 is 0.25.
    struct Case {
        QByteArray frame;
        float longitudinal, lateral;
    };
    // With every flag bit set, each fraction of 255/256 plus 1 g gives 1.99609375, negative for
    // longitudinal and positive for lateral.
    const Case cases[] = {
        {bytes({0x00, 0x80, 0x40, 0x0D}), 0.5f, -0.25f},
        {bytes({0x90, 0x00, 0x00, 0x0D}), -1.0f, 0.0f}, // bit 4 adds 1 g, bit 7 makes it negative
        {bytes({0x60, 0x00, 0x80, 0x0D}), 0.0f, 1.5f},  // bit 5 adds 1 g, bit 6 makes it positive
        {bytes({0xFF, 0xFF, 0xFF, 0x0D}), -1.99609375f, 1.99609375f}, // bits 0-3 not read
    };
    for (const Case &c : cases) {
        const MeterAccel a = DecodeAccelFrame(reinterpret_cast<const uint8_t *>(c.frame.constData()));
        EXPECT_FLOAT_EQ(a.longitudinal, c.longitudinal) << c.frame.toHex().constData();
        EXPECT_FLOAT_EQ(a.lateral, c.lateral) << c.frame.toHex().constData();
    }
}

TEST(EncodeRawAccelBytes, RecordBitsGiveTheMonitorsSignInTheAnalysisProgram)
{
    // Column 8: 16 longitudinal >= 1 g, 32 longitudinal negative, 64 lateral
    // >= 1 g, 128 lateral positive.
    struct Case {
        float longitudinal, lateral;
        int col4, col5, col8;
    };
    // The fraction byte is the magnitude's part below 1 g times 256: 1.25 gives 64 and -0.5 gives
    // 128, while 1.0 sets only the 64 flag and leaves a zero fraction.
    const Case cases[] = {
        {1.25f, -0.5f, 64, 128, 16},
        {-1.25f, 0.5f, 64, 128, 16 + 32 + 128},
        {-0.25f, 1.0f, 64, 0, 32 + 64 + 128},
        {0.0f, 0.0f, 0, 0, 0},
        {1.99609375f, -1.99609375f, 255, 255, 16 + 64},
    };
    for (const Case &c : cases) {
        const RawAccelBytes b = EncodeRawAccelBytes(c.longitudinal, c.lateral);
        EXPECT_EQ(b.longitudinal, c.col4) << c.longitudinal << " " << c.lateral;
        EXPECT_EQ(b.lateral, c.col5) << c.longitudinal << " " << c.lateral;
        EXPECT_EQ(b.flags, c.col8) << c.longitudinal << " " << c.lateral;
    }
}

TEST(MeterCaptureFile, HeaderCountThenEightColumnsOfZeroRowAndRecords)
{
    // The header words are little-endian, and the third holds the record count 2. Each of the
    // eight columns then has a zero byte for row 0, followed by one byte per record.
    const QByteArray file = meterCaptureFile({{1.25f, -0.5f}, {-0.5f, 1.5f}});
    // 12 + 8 x (2 + 1) bytes, column by column, row 0 all zero.
    const QByteArray expected = bytes({0x98, 0x1D, 0, 0, 202, 0, 0, 0, 2, 0, 0, 0,
                                       0, 0, 0,        // column 1
                                       0, 0, 0,        // column 2
                                       0, 0, 0,        // column 3
                                       0, 64, 128,     // column 4: longitudinal fractions
                                       0, 128, 128,    // column 5: lateral fractions
                                       0, 0, 0,        // column 6
                                       0, 0, 0,        // column 7
                                       0, 16, 32 + 64 + 128}); // column 8: flags
    EXPECT_EQ(file, expected);
    // With no records, the file still has its 12-byte header and the eight zero bytes of row 0.
    EXPECT_EQ(meterCaptureFile({}).size(), 12 + 8);
}
