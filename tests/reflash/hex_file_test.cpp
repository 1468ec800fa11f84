#include "reflash/HexFile.h"

#include "support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace reflash;

namespace {

const QString kSmall = QStringLiteral(VELMORA_FIXTURES "/reflash/small.hex");

struct DamageCase {
    const char *name;
    QByteArray text;
    int32_t line; // the line the file is refused at
};

} // namespace

// Every kind of damage refuses the whole file, at the line that shows it.
TEST(HexFile, RefusesDamagedFilesAtTheLineThatShowsIt)
{
    const DamageCase cases[] = {
        {"empty file", "", 1},
        {"comments only", "; notes\n\n", 3},
        {"wrong checksum", ":0100000001FF\n:00000001FF\n", 1},
        {"odd length", ":00000001FF\n:0100000001F\n:00000001FF\n", 2},
        {"byte count disagrees", ":0200000001FD\n:00000001FF\n", 1},
        {"non-hex digit", ":01000000G1FE\n:00000001FF\n", 1},
        {"type 06", ":00000006FA\n:00000001FF\n", 1},
        {"no end-of-file record", ":0100000001FE\r\n", 2},
        {"end before the last record", ":00000001FF\n:0100000001FE\n", 2},
        {"two end-of-file records", ":0100000001FE\n:00000001FF\n:00000001FF\n", 3},
        {"trailing blank in a record", ":0100000001FE \n:00000001FF\n", 1},
    };
    for (const DamageCase &c : cases) {
        const HexFile f = parseHexText(c.text);
        EXPECT_FALSE(f.sound()) << c.name;
        EXPECT_EQ(f.damagedLine, c.line) << c.name;
    }
    EXPECT_EQ(damagedFileText(7), QStringLiteral("The hex file is damaged at line 7"));
}

// CR LF and LF line ends read alike; comments and blank lines are skipped
// and not counted; extended addresses apply to the data records after them.
TEST(HexFile, ReadsRecordLinesWithTheirAddresses)
{
    const QByteArray crlf = TempDir::read(kSmall);
    ASSERT_TRUE(crlf.contains("\r\n"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    for (const QByteArray &text : {crlf, lf}) {
        const HexFile f = parseHexText(text);
        ASSERT_TRUE(f.sound()) << f.damage.toStdString();
        ASSERT_EQ(f.records.size(), 5u);
        EXPECT_EQ(f.records[0].lineNumber, 2);
        EXPECT_EQ(f.records[0].text, QByteArray(":020000040001F9"));
        EXPECT_EQ(f.records[1].address, 0x10000u);
        EXPECT_EQ(f.records[1].data, QByteArray::fromHex("DEADBEEF"));
        EXPECT_EQ(f.records[2].lineNumber, 5);
        EXPECT_EQ(f.records[2].address, 0x10010u);
        EXPECT_EQ(f.records[4].type, 1);
    }
    EXPECT_TRUE(readHexFile(kSmall).sound());
    TempDir dir;
    EXPECT_FALSE(readHexFile(dir.path()).readable);
    EXPECT_FALSE(readHexFile(dir.file(QStringLiteral("missing.hex"))).readable);
}

// hexcheck gives the loaders' verdict, the records and the totals, with exit
// status 1 for a file the loaders refuse.
TEST(HexCheck, ReportsVerdictRecordsAndTotals)
{
    QProcess run;
    run.start(QStringLiteral(HEXCHECK_PROGRAM), {kSmall});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(QString::fromLatin1(run.readAllStandardOutput()),
              QStringLiteral("verdict: sound\n"
                             "line 2 type 04 address 00010000 bytes 2\n"
                             "line 3 type 00 address 00010000 bytes 4\n"
                             "line 5 type 00 address 00010010 bytes 3\n"
                             "line 6 type 05 address 00010000 bytes 4\n"
                             "line 7 type 01 address 00010000 bytes 0\n"
                             "records 5 data-bytes 7 lowest 00010000 highest 00010012\n"));

    TempDir dir;
    const QString bad = dir.write(QStringLiteral("bad.hex"), ":0100000001FE\n:0100000001FF\n:00000001FF\n");
    run.start(QStringLiteral(HEXCHECK_PROGRAM), {bad});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(run.readAllStandardOutput().startsWith("verdict: The hex file is damaged at line 2 (a wrong checksum)\n"
                                                       "line 1 type 00 address 00000000 bytes 1\n"));
    run.start(QStringLiteral(HEXCHECK_PROGRAM), {dir.path()});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 1);
}
