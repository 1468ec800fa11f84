/*
 * Checks how classifyRunFile sorts a file by its eight-byte header, the magic 7576 then an i32
 * code, into a status, file kind and hardware family. Each known code maps to both a kind and a
 * family, so one call answers both. It also checks which raw and analysis codes writers pick from
 * the build flags.
 */
#include "runfiles/RunFileFormat.h"

#include <gtest/gtest.h>

using namespace runfile;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// One expected classification per header: the status, and the kind and family taken from the code.
struct HeaderCase {
    const char *bytes;
    FileClass::Status status;
    FileKind kind;
    Family family;
};

} // namespace

TEST(ClassifyRunFile, ReadsKindAndFamilyFromTheCode)
{
    // Raw codes 1, 202, 200 and 201, analysis codes 10, 7, 8 and 9, and summary code 101 (hex 65);
    // the two extra bytes after the summary header do not change the result.
    const HeaderCase cases[] = {
        {"981D0000 01000000", FileClass::Known, FileKind::RecordRaw, Family::TK40},
        {"981D0000 CA000000", FileClass::Known, FileKind::RecordRaw, Family::KM60},
        {"981D0000 C8000000", FileClass::Known, FileKind::StreamRaw, Family::TK7},
        {"981D0000 C9000000", FileClass::Known, FileKind::StreamRaw, Family::KW60},
        {"981D0000 0A000000", FileClass::Known, FileKind::Analysis, Family::TK40},
        {"981D0000 07000000", FileClass::Known, FileKind::Analysis, Family::TK7},
        {"981D0000 08000000", FileClass::Known, FileKind::Analysis, Family::KW60},
        {"981D0000 09000000", FileClass::Known, FileKind::Analysis, Family::KM60},
        {"981D0000 65000000 FFFF", FileClass::Known, FileKind::Summary, Family::KM60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const FileClass fc = classifyRunFile(hex(c.bytes));
        EXPECT_EQ(fc.status, c.status);
        EXPECT_EQ(fc.kind, c.kind);
        EXPECT_EQ(fc.family, c.family);
    }
}

TEST(ClassifyRunFile, RefusesBadMagicShortFilesAndUnknownCodes)
{
    // All eight header bytes are required; a missing or different magic is NotRunFile, while a
    // matching magic with a code outside the table is UnknownCode.
    const struct {
        const char *bytes;
        FileClass::Status status;
    } cases[] = {
        {"", FileClass::NotRunFile},
        {"981D00", FileClass::NotRunFile},         // magic would read 7576 with zero fill
        {"981D0000 010000", FileClass::NotRunFile}, // shorter than the header
        {"991D0000 01000000", FileClass::NotRunFile},
        {"00000000 00000000", FileClass::NotRunFile},
        {"981D0000 00000000", FileClass::UnknownCode},
        {"981D0000 0B000000", FileClass::UnknownCode}, // an old analysis layout
        {"981D0000 FFFFFFFF", FileClass::UnknownCode},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(classifyRunFile(hex(c.bytes)).status, c.status);
    }
    // An unknown code is still reported, here 0B = 11.
    EXPECT_EQ(classifyRunFile(hex("981D0000 0B000000")).code, 11);
}

TEST(CodeForBuild, FollowsTheWriterOrderOfHardwareFlags)
{
    const struct {
        Family family;
        int32_t raw;
        int32_t analysis;
    } cases[] = {
        {Family::TK40, 1, 10}, {Family::TK7, 200, 7}, {Family::KM60, 202, 9},
        {Family::KW60, 201, 8}, {Family::None, 0, 0},
    };
    for (const auto &c : cases) {
        BuildFlags flags;
        flags.setFamily(c.family);
        EXPECT_EQ(rawCodeFor(flags), c.raw);
        EXPECT_EQ(analysisCodeFor(flags), c.analysis);
        EXPECT_EQ(writerFamily(flags), c.family);
    }

    // With both set, writers take KM60 where BuildFlags::family() takes KW60.
    BuildFlags both;
    both.HardwareKM60 = true;
    both.HardwareKW60 = true;
    EXPECT_EQ(writerFamily(both), Family::KM60);
    // With both flags set, the codes follow writerFamily: KM60's raw 202 and analysis 9.
    EXPECT_EQ(rawCodeFor(both), 202);
    EXPECT_EQ(analysisCodeFor(both), 9);
}
