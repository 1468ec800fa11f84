/*
 * Checks fillSummaryTemplate and GenerateSummaryText. fillSummaryTemplate replaces each
 * <grid,row,column> tag in a template with the text of a cell from the time grid or the distance
 * grid, and closes each line it reads with CR LF. GenerateSummaryText reads the family's template
 * file before filling it. The first test runs a table of inputs against one Grids fixture. The
 * second test writes, rewrites and replaces the file between calls to show that it is read again
 * each time.
 */
#include "PerfRuns.h"
#include "results/SummaryPerformance.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using results::fillSummaryTemplate;

namespace {

// Grids of 11 rows as the tables fill them: every cell's text is its
// grid's letter and its address, the time from 0 to 60 is 5.87, the headers
// are speeds.
struct Grids {
    // At 11 by 11, rows and columns 1 to 10 hold cells and index 0 holds the headers, so an
    // address of 11 lies outside the grid and gives "na".
    kv::TableGrid time{11, 11}, distance{11, 11};
    Grids()
    {
        for (auto [grid, letter] : {std::pair{&time, "t"}, {&distance, "d"}}) {
            for (int32_t r = 1; r < 11; ++r)
                for (int32_t c = 1; c < 11; ++c)
                    grid->setText(r, c, QStringLiteral("%1%2.%3").arg(letter).arg(r).arg(c));
            for (int32_t k = 1; k < 11; ++k) {
                // Row k and column k both get (k - 1) * 10. So <a,0,3> reads "20 kph", <d,4,0>
                // reads "30 kph", and <a,7> falls on column 0 and reads "60 kph".
                grid->setText(k, 0, QStringLiteral("%1 kph").arg((k - 1) * 10));
                grid->setText(0, k, QStringLiteral("%1 kph").arg((k - 1) * 10));
            }
        }
        // This overwrites one cell after the loop, so <a,7,1> gives a value that no address text
        // could produce.
        time.setText(7, 1, "5.87");
    }
};

} // namespace

TEST(SummaryTemplate, TagsLinesAndOddInput)
{
    const Grids g;
    // The 100000 bytes before the tag show that line length does not stop a tag being replaced.
    const QByteArray longLine = QByteArray(100000, 'x') + "<a,7,1>";
    // The outputs show these rules. Any letter other than a, including A, b, an empty letter or
    // one with a blank around it, reads the distance grid. Numbers lose their fraction (7.9 gives
    // 7) and their leading blank or plus sign. Text that is not a number reads as 0, so the header
    // cell is shown. A negative or too large address gives na. Fields after the third are ignored.
    // A tag left open at the end of its line is dropped with the rest of that line. Bytes are
    // decoded as Windows-1252, with 0x81 kept as U+0081.
    const struct {
        QByteArray in;
        QString out;
    } cases[] = {
        {"0-60: <a,7,1> s", "0-60: 5.87 s\r\n"},
        {"0-60: <a,7,1> s, 0-100: <a,11,1> s", "0-60: 5.87 s, 0-100: na s\r\n"},
        {"Heading only", "Heading only\r\n"},
        {"<A,7,1>|<d,1,10>|<,2,3>", "d7.1|d1.10|d2.3\r\n"},
        {"<a,7.9,1.99>|<a, 7,1>|<a,7 s,1>|<a,+7,1>", "5.87|5.87|5.87|5.87\r\n"},
        {"<a,0,0>|<a,0,3>|<d,4,0>|<a,7>|<>", "|20 kph|30 kph|60 kph|\r\n"},
        {"<a,-1,1>|<a,1,-0.5>|<a,11,1>|<a,1,11>|<a,99999999999999999999,1>", "na|na|na|na|na\r\n"},
        // Rows and columns beyond a double's range.
        {"<a," + QByteArray(400, '9') + ",1>|<a,1,-" + QByteArray(400, '9') + ">|<a,0." + QByteArray(400, '0') + "1,1>",
         "na|na|0 kph\r\n"},
        {"<a,x,1>|<a,.,1>|<a,-,1>|<a,3,1,junk>", "0 kph|0 kph|0 kph|t3.1\r\n"},
        {"<b,7,1>|< a,7,1>|<a ,7,1>", "d7.1|d7.1|d7.1\r\n"},
        {"a > b <a,<7,1> c", "a > b 0 kph c\r\n"},
        {"open <a,7,1 never closed", "open \r\n"},
        {"one\r\ntwo\rthree\nfour", "one\r\ntwo\r\nthree\nfour\r\n"},
        {"<a,7\r,1>", "\r\n,1>\r\n"},
        {"", ""},
        {"\r\n\r\n\r\n", "\r\n\r\n\r\n"},
        {"last\r\n", "last\r\n"},
        {QByteArray("\x00\x80\x81<a,7,1>\xe9", 11), QString(QChar(0)) + QChar(0x20AC) + QChar(0x81) + "5.87" + QChar(0xe9) + "\r\n"},
        {longLine + "\r\nnext", QString(100000, 'x') + "5.87\r\nnext\r\n"},
    };
    // On a failure, each case's input is printed cut to 60 bytes, so the long-line case stays
    // readable.
    for (const auto &c : cases)
        EXPECT_EQ(fillSummaryTemplate(c.in, g.time, g.distance), c.out) << c.in.left(60).toStdString();
}

// The family's template, read anew at every call; a missing one and one that
// cannot be read say so.
TEST(SummaryTemplate, TheFamilysFile)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    const Grids g;
    const QString path = ctx.paths.SummaryPerformanceCfgPath;
    // Removing the file first makes the first result come from the missing-file path.
    QFile::remove(path);
    EXPECT_EQ(results::GenerateSummaryText(ctx, g.time, g.distance), "SummaryPerformance.cfg cannot be found");

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0-60 <a,7,1>\r\n");
    f.close();
    EXPECT_EQ(results::GenerateSummaryText(ctx, g.time, g.distance), "0-60 5.87\r\n");
    // Opening WriteOnly truncates the file, so the second result can only match if the edited file
    // is read again.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("edited <d,7,1>");
    f.close();
    EXPECT_EQ(results::GenerateSummaryText(ctx, g.time, g.distance), "edited d7.1\r\n");

    QFile::remove(path);
    // A folder at the file's path is found but cannot be read as a file, which gives the second
    // message.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(results::GenerateSummaryText(ctx, g.time, g.distance), "SummaryPerformance.cfg cannot be read");
}
