/*
 * Checks how Truth writes its CSV and summary text and how formatFixed prints numbers. Decimal
 * points must not follow the locale, kNoClaim must give blank cells, and negative zero must never
 * appear. Thinning must keep marked rows. Facts are listed in the order added, before one
 * tolerance line per column.
 */
#include "Truth.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <clocale>

using namespace synth;

TEST(TruthTable, CsvWithBlankCellsAndPointDecimals)
{
    // The system locale must not change the decimal point.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));

    Truth t;
    const int a = t.addColumn("Time [s]", 2, 0.001, 0);
    // Rows 0 and 1 of this column are never assigned and print as -1, the last argument. Row 3,
    // -0.0001 at three decimals, prints 0, not -0.
    const int b = t.addColumn("Speed [kph]", 3, 0.02, 0, -1);
    t.setRows(4);
    for (int r = 0; r < 4; ++r)
        t.values(a)[r] = float(r / 100.0);
    t.values(b)[2] = 12.3456f;
    t.values(a)[3] = Truth::kNoClaim;
    t.values(b)[3] = -0.0001f;
    EXPECT_EQ(t.csv(), QByteArray("Row,Time [s],Speed [kph]\n"
                                  "0,0,-1\n"
                                  "1,0.01,-1\n"
                                  "2,0.02,12.346\n"
                                  "3,,0\n"));

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

TEST(TruthTable, ThinnedTableKeepsMarkedRows)
{
    Truth t;
    const int a = t.addColumn("Beacon", 0, 0, 0, 0);
    t.setRows(25);
    t.values(a)[7] = 1;
    t.markRow(7);
    t.markRow(99); // outside the run: ignored
    // csv(10) keeps every tenth row (0, 10 and 20 of 25) plus marked row 7, in row order.
    EXPECT_EQ(t.csv(10), QByteArray("Row,Beacon\n0,0\n7,1\n10,0\n20,0\n"));
}

TEST(TruthTable, SummaryListsFactsThenTolerances)
{
    Truth t;
    t.addColumn("Accel Lateral [g]", 4, 0.0025, 0);
    t.addColumn("Engine Speed [rpm]", 1, 1, 0.005);
    t.add("family", QByteArray("TK40"));
    t.add("rows", int64_t(360000));
    t.add("lap", QByteArray("timed,41.229,72.245,31.016"));
    t.add("lap", QByteArray("in,72.245,90.000,17.755"));
    t.add("utc_start_s", 36900.0425, 3);
    // Both lap lines stay, in the order added, and 36900.0425 at three decimals rounds to
    // 36900.043. Each column's third and fourth addColumn arguments appear as its tolerance pair
    // with four decimals.
    EXPECT_EQ(t.summary(), QByteArray("family=TK40\nrows=360000\nlap=timed,41.229,72.245,31.016\n"
                                      "lap=in,72.245,90.000,17.755\nutc_start_s=36900.043\n"
                                      "tolerance=Accel Lateral [g],0.0025,0.0000\n"
                                      "tolerance=Engine Speed [rpm],1.0000,0.0050\n"));
}

TEST(TruthTable, FormatsWithoutExponentOrNegativeZero)
{
    struct Case {
        double v;
        int decimals;
        const char *text;
    };
    const Case cases[] = {{0.5, 2, "0.50"},      {-0.004, 2, "0.00"},       {-1.005, 1, "-1.0"},
                          {604800000, 0, "604800000"}, {1e-9, 4, "0.0000"}, {-12.5, 0, "-13"},
                          {3599.99, 2, "3599.99"}};
    for (const Case &c : cases) {
        char buf[48];
        // formatFixed returns the end of what it wrote into buf, so the pointer difference is the
        // text's length.
        EXPECT_EQ(QByteArray(buf, int(formatFixed(buf, c.v, c.decimals) - buf)), QByteArray(c.text)) << c.v;
    }
}
