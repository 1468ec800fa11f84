/*
 * Checks that BinaryReader reads fixed-width little-endian values one after another. It also
 * checks that reads past the end give zeros and set the truncated flag, that fits() refuses counts
 * larger than what remains, and that BinaryWriter writes text with a count in front.
 */
#include "common/BinaryIO.h"

#include <gtest/gtest.h>

TEST(BinaryReader, ReadsLittleEndianValuesBackToBack)
{
    const QByteArray bytes("\x98\x1D\x00\x00\x01\x00\xFF\xFF\x00\x00\x80\x3F", 12);
    BinaryReader r(bytes);
    EXPECT_EQ(r.i32(), 7576);
    EXPECT_EQ(r.i16(), 1);
    EXPECT_TRUE(r.flag());
    EXPECT_FLOAT_EQ(r.f32(), 1.0f);
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.truncated());
}

TEST(BinaryReader, ReadsZeroPastTheEndAndFlagsTruncation)
{
    BinaryReader r(QByteArray("\x05\x00\x41", 3));
    // The missing characters come back as NUL, and every later read gives 0.
    EXPECT_EQ(r.text(), QStringLiteral("A") + QString(4, QChar(0)));
    EXPECT_TRUE(r.truncated());
    EXPECT_EQ(r.i32(), 0);
}

// After skipping 4 of the 16 bytes, 12 remain: 3 items of 4 bytes fit and 4 do not. A negative
// count and a product that would overflow are both refused.
TEST(BinaryReader, RefusesCountLargerThanWhatRemains)
{
    BinaryReader r(QByteArray(16, '\0'));
    r.skip(4);
    EXPECT_TRUE(r.fits(3, 4));
    EXPECT_FALSE(r.fits(4, 4));
    EXPECT_FALSE(r.fits(-1, 1));
    EXPECT_FALSE(r.fits(0x7FFFFFFF, 0x7FFFFFFF));
}

TEST(BinaryWriter, WritesCountedWindows1252Text)
{
    BinaryWriter w;
    w.text(QString::fromUtf8("\u20ACa"));
    w.text(QString());
    EXPECT_EQ(w.data(), QByteArray("\x02\x00\x80\x61\x00\x00", 6));
}
