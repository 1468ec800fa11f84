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
        // Each record type carries the data it calls for, or the addresses
        // of the records after it are made up.
        {"extended linear address of 1 byte", ":0100000055AA\n:0100000401FA\n:00000001FF\n", 2},
        {"extended linear address of 3 bytes", ":03000004000102F6\n:00000001FF\n", 1},
        {"extended segment address of 4 bytes", ":0400000200010203F4\n:00000001FF\n", 1},
        {"start linear address of 2 bytes", ":020000050001F8\n:00000001FF\n", 1},
        {"start segment address without data", ":00000003FD\n:00000001FF\n", 1},
        {"end-of-file record with data", ":0100000055AA\n:0100000100FE\n", 2},
        {"data past the 32-bit address space",
         ":02000004FFFFFC\n:10FFF800000102030405060708090A0B0C0D0E0F81\n:00000001FF\n", 2},
        // A lone CR ends a line: the damage is on the third line.
        {"lone CR line ends", ":0100000055AA\r\r:0100000401FA\r:00000001FF\r", 3},
    };
    for (const DamageCase &c : cases) {
        const HexFile f = parseHexText(c.text);
        EXPECT_FALSE(f.sound()) << c.name;
        EXPECT_EQ(f.damagedLine, c.line) << c.name;
    }
    EXPECT_EQ(damagedFileText(7), QStringLiteral("The hex file is damaged at line 7"));
}

// CR LF, LF and lone CR line ends read alike; comments and blank lines are
// skipped and not counted; extended addresses apply to the data records
// after them.
TEST(HexFile, ReadsRecordLinesWithTheirAddresses)
{
    const QByteArray crlf = TempDir::read(kSmall);
    ASSERT_TRUE(crlf.contains("\r\n"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    for (const QByteArray &text : {crlf, lf, cr}) {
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

namespace {

// hexcheck on a file: its exit status and what it printed.
std::pair<int, QString> hexcheck(const QString &path)
{
    QProcess run;
    run.start(QStringLiteral(HEXCHECK_PROGRAM), {path});
    if (!run.waitForFinished(10000))
        return {-1, QStringLiteral("hexcheck did not finish")};
    return {run.exitCode(), QString::fromLatin1(run.readAllStandardOutput())};
}

} // namespace

// hexcheck gives the loaders' verdict, the records and the totals, with exit
// status 1 for a file the loaders refuse.
TEST(HexCheck, ReportsVerdictRecordsAndTotals)
{
    EXPECT_EQ(hexcheck(kSmall), std::make_pair(0, QStringLiteral("verdict: sound\n"
                                                                 "line 2 type 04 address 00010000 bytes 2\n"
                                                                 "line 3 type 00 address 00010000 bytes 4\n"
                                                                 "line 5 type 00 address 00010010 bytes 3\n"
                                                                 "line 6 type 05 address 00010000 bytes 4\n"
                                                                 "line 7 type 01 address 00010000 bytes 0\n"
                                                                 "records 5 data-bytes 7 lowest 00010000 highest "
                                                                 "00010012\n")));

    TempDir dir;
    const auto [status, report] =
        hexcheck(dir.write(QStringLiteral("bad.hex"), ":0100000001FE\n:0100000001FF\n:00000001FF\n"));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(report.startsWith(QStringLiteral("verdict: The hex file is damaged at line 2 (a wrong checksum)\n"
                                                 "line 1 type 00 address 00000000 bytes 1\n")));
    EXPECT_EQ(hexcheck(dir.path()).first, 1);

    // Data up to the last address of the 32-bit space is sound; one byte
    // beyond it is not, and no address range is made of it.
    const QByteArray top = ":02000004FFFFFC\r:08FFF8000001020304050607E5\r:00000001FF\r";
    EXPECT_TRUE(hexCheckReport(parseHexText(top)).endsWith("records 3 data-bytes 8 lowest FFFFFFF8 highest FFFFFFFF\n"));
    const QString past = dir.write(QStringLiteral("past.hex"), ":02000004FFFFFC\n:09FFF800000102030405060708DC\n"
                                                               ":00000001FF\n");
    EXPECT_EQ(hexcheck(past),
              std::make_pair(1, QStringLiteral("verdict: The hex file is damaged at line 2 (a data record that runs "
                                               "past the 32-bit address space)\n"
                                               "line 1 type 04 address FFFF0000 bytes 2\n"
                                               "line 3 type 01 address FFFF0000 bytes 0\n"
                                               "records 2 data-bytes 0 lowest - highest -\n")));
}
