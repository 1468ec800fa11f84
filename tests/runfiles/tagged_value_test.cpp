/*
 * Checks how a TaggedValue is written to and read from the binary stream, and how it converts
 * between types. SaveValFile writes a two-byte little-endian type code followed by the value.
 * LoadValFile reads that back, returns no value for a type code it does not know, and reads bytes
 * missing at the end as zero. The conversion tests check rounding, and that out-of-range or
 * unparsable values raise KvError numbers rather than giving a result.
 */
#include "runfiles/TaggedValue.h"

#include "common/BinaryIO.h"
#include "common/KvError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace runfile;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the case strings
// only group the bytes for reading.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Uses a fresh writer per value, so the result holds that value's bytes alone.
QByteArray saved(const TaggedValue &v)
{
    BinaryWriter w;
    SaveValFile(v, w);
    return w.take();
}

// Gives 0 when f returns normally; exceptions of any type other than KvError pass through.
int errorNumber(const std::function<void()> &f)
{
    try {
        f();
    } catch (const KvError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(SaveValFile, WritesTypeCodeThenValue)
{
    // Text is a two-byte count then one byte per character, so "5°" is 0200 35B0; a true flag is
    // stored as FFFF.
    const struct {
        TaggedValue value;
        const char *bytes;
    } cases[] = {
        {TaggedValue::fromInt16(-2), "0200 FEFF"},
        {TaggedValue::fromInt32(0x12345678), "0300 78563412"},
        {TaggedValue::fromSingle(1.0f), "0400 0000803F"},
        {TaggedValue::fromText(QString()), "0800 0000"},
        {TaggedValue::fromText(QStringLiteral("Blank Data")), "0800 0A00 426C616E6B2044617461"},
        {TaggedValue::fromText(QString::fromUtf8("5\u00B0")), "0800 0200 35B0"},
        {TaggedValue::fromFlag(true), "0B00 FFFF"},
        {TaggedValue::fromFlag(false), "0B00 0000"},
        {TaggedValue(), "0000"},
    };
    // Each case must write exactly its bytes and read back to an equal value, using up every byte.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(saved(c.value), hex(c.bytes));
        BinaryReader r(hex(c.bytes));
        EXPECT_EQ(LoadValFile(r), c.value);
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(LoadValFile, ReadsValuesBackToBack)
{
    // The values lie back to back with no separator: int32 12, empty text, then a true flag.
    BinaryReader r(hex("0300 0C000000 0800 0000 0B00 FFFF"));
    EXPECT_EQ(LoadValFile(r)->toInt32(), 12);
    EXPECT_EQ(LoadValFile(r)->toText(), QString());
    EXPECT_TRUE(LoadValFile(r)->toFlag());
    EXPECT_FALSE(r.truncated());
}

TEST(LoadValFile, ReportsUnknownTypeCodeAsDamage)
{
    for (const char *bytes : {"0500 0000000000000000", "0100", "0700 00000000", "FFFF 0000"}) {
        SCOPED_TRACE(bytes);
        BinaryReader r(hex(bytes));
        EXPECT_FALSE(LoadValFile(r).has_value());
    }
}

TEST(LoadValFile, TruncatedValueReadsZeroOrEmpty)
{
    // Only one of the int32's four bytes is present; the missing three read as zero, giving 1.
    BinaryReader cutLong(hex("0300 01"));
    EXPECT_EQ(LoadValFile(cutLong), TaggedValue::fromInt32(1));

    // The missing high byte of the code reads as 00, giving text code 8, and the missing count
    // reads as 0.
    BinaryReader cutCount(hex("08"));
    EXPECT_EQ(LoadValFile(cutCount), TaggedValue::fromText(QString()));

    BinaryReader atEnd(QByteArray{});
    const auto past = LoadValFile(atEnd);
    ASSERT_TRUE(past.has_value());
    EXPECT_EQ(past->type(), TaggedValue::Empty);
    EXPECT_EQ(past->toInt32(), 0);
    EXPECT_EQ(past->toText(), QString());
    EXPECT_TRUE(atEnd.truncated());
}

TEST(TaggedValueConversion, ConvertsToTheCallersTarget)
{
    // 2.5 rounds down to 2 but 3.5 rounds up to 4.
    EXPECT_EQ(TaggedValue::fromSingle(2.5f).toInt16(), 2); // half to even
    EXPECT_EQ(TaggedValue::fromSingle(3.5f).toInt32(), 4);
    EXPECT_EQ(TaggedValue::fromInt16(1).toInt32(), 1);
    EXPECT_EQ(TaggedValue::fromFlag(true).toInt16(), -1);
    EXPECT_EQ(TaggedValue::fromText(QStringLiteral(" 42 ")).toInt16(), 42);
    EXPECT_FLOAT_EQ(TaggedValue::fromText(QStringLiteral("1.25")).toSingle(), 1.25f);
    EXPECT_FLOAT_EQ(TaggedValue::fromInt32(7).toSingle(), 7.0f);
    EXPECT_EQ(TaggedValue::fromInt32(-7).toText(), QStringLiteral("-7"));
    EXPECT_EQ(TaggedValue::fromSingle(1.5f).toText(), QStringLiteral("1.5"));
    EXPECT_EQ(TaggedValue::fromFlag(false).toText(), QStringLiteral("False"));
    EXPECT_TRUE(TaggedValue::fromInt16(1).toFlag());
    EXPECT_TRUE(TaggedValue::fromText(QStringLiteral("true")).toFlag());
    EXPECT_FALSE(TaggedValue::fromText(QStringLiteral("0")).toFlag());
}

TEST(TaggedValueConversion, RaisesOverflowAndTypeMismatch)
{
    // 40000 is above int16's 32767, and 3e9 is above int32's limit of about 2.147e9.
    EXPECT_EQ(errorNumber([] { TaggedValue::fromInt32(40000).toInt16(); }), KvError::Overflow);
    EXPECT_EQ(errorNumber([] { TaggedValue::fromSingle(3e9f).toInt32(); }), KvError::Overflow);
    EXPECT_EQ(errorNumber([] { TaggedValue::fromText(QStringLiteral("1e40")).toSingle(); }),
              KvError::Overflow);
    EXPECT_EQ(errorNumber([] { TaggedValue::fromText(QStringLiteral("Blank Data")).toInt16(); }),
              KvError::TypeMismatch);
    EXPECT_EQ(errorNumber([] { TaggedValue::fromText(QString()).toInt32(); }),
              KvError::TypeMismatch);
    EXPECT_EQ(errorNumber([] { TaggedValue::fromText(QStringLiteral("yes")).toFlag(); }),
              KvError::TypeMismatch);
}
