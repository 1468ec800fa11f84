/*
 * Tests SampleMatrix's per-column record of the first row known to be zero, read through zeroFrom.
 * It also tests that zeroRows clears every row written through a column pointer, through at() or
 * across resize, even though it skips rows it believes are already zero. Each case writes into a
 * fresh matrix, then zeroes and checks rows 1 to lastRow of every column.
 */
#include "core/SampleMatrix.h"

#include <functional>
#include <utility>
#include <gtest/gtest.h>

// Zeroing rows skips rows the matrix knows to be zero; whatever was written
// and however the matrix was reshaped since, the rows must end up zero.
TEST(SampleMatrix, ZeroRowsClearsWhateverWasWrittenSince)
{
    // Each case pairs a label, printed when a check fails, with a writer applied to a freshly
    // reset matrix.
    const struct {
        const char *how;
        std::function<void(SampleMatrix &)> write;
    } cases[] = {
        {"through a column", [](SampleMatrix &m) { std::fill(m.column(1), m.column(1) + 1000, 5.0f); }},
        {"through at()", [](SampleMatrix &m) { m.at(999, 1) = 5.0f; m.at(400, 2) = 5.0f; }},
        {"then shrunk and grown", [](SampleMatrix &m) {
             std::fill(m.column(1), m.column(1) + 1000, 5.0f);
             // Rows 601 to 999 of column 1 held 5.0 before the shrink, so after regrowing they
             // must not be taken as zero.
             ASSERT_TRUE(m.resize(600, 3));
             ASSERT_TRUE(m.resize(999, 3));
         }},
        {"then grown", [](SampleMatrix &m) {
             // Column 2 is written while the matrix has 500 rows, then grown back to 1000.
             ASSERT_TRUE(m.resize(499, 3));
             std::fill(m.column(2), m.column(2) + 500, 5.0f);
             ASSERT_TRUE(m.resize(999, 3));
         }},
        {"into an added column", [](SampleMatrix &m) {
             // Column 4 is written, dropped by shrinking to three columns and added again, so its
             // old row 700 must still be cleared.
             ASSERT_TRUE(m.resize(999, 5));
             m.column(4)[700] = 5.0f;
             ASSERT_TRUE(m.resize(999, 3));
             ASSERT_TRUE(m.resize(999, 5));
             m.column(3)[999] = 5.0f;
         }},
    };
    for (const auto &c : cases) {
        SampleMatrix m;
        // lastRow 999 gives rows 0 to 999, which is why the writers fill 1000 values.
        m.reset(999, 3);
        c.write(m);
        for (int32_t col = 0; col < m.columns(); ++col) {
            // Row 0 is never zeroed or checked here.
            m.zeroRows(col, 1, m.lastRow());
            for (int32_t row = 1; row <= m.lastRow(); ++row)
                ASSERT_EQ(std::as_const(m).at(row, col), 0.0f) << c.how << ": column " << col << ", row " << row;
        }
    }
}

TEST(SampleMatrix, KnowsWhichRowsNobodyWasGivenToWrite)
{
    SampleMatrix m;
    m.reset(99, 2);
    // Nothing written yet: column 0 is zero from row 0.
    EXPECT_EQ(m.zeroFrom(0), 0);
    m.at(10, 0) = 1.0f;
    // Writing row 10 through at() makes rows 11 onward the known-zero part.
    EXPECT_EQ(m.zeroFrom(0), 11);
    m.column(1);
    // Handing out a column pointer counts as writing all 100 rows.
    EXPECT_EQ(m.zeroFrom(1), 100) << "a whole column handed out";
    ASSERT_TRUE(m.resize(199, 2));
    EXPECT_EQ(m.zeroFrom(0), 11);
    // Growing to 200 rows keeps zeroFrom at 100, since the added rows 100 to 199 are zero.
    EXPECT_EQ(m.zeroFrom(1), 100) << "the rows added are zero";
    m.zeroRows(1, 50, 199);
    // Zeroing 50 to 199 lowers column 1's mark from 100 to 50.
    EXPECT_EQ(m.zeroFrom(1), 50);
    m.zeroRows(0, 150, 160);
    EXPECT_EQ(m.zeroFrom(0), 11) << "zeroing rows already zero changes nothing";
}
