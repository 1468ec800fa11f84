#include "core/MappedArray.h"

#include <gtest/gtest.h>

TEST(FloatColumn, GrowingKeepsValuesAndAddsZeros)
{
    FloatColumn c;
    ASSERT_TRUE(c.resize(10));
    for (size_t i = 0; i < 10; ++i)
        c[i] = float(i + 1);
    ASSERT_TRUE(c.resize(3'000'000));
    EXPECT_EQ(c[9], 10.0f);
    EXPECT_EQ(c[10], 0.0f);
    EXPECT_EQ(c[2'999'999], 0.0f);
}

TEST(FloatColumn, ShrinkThenGrowShowsNoOldValues)
{
    FloatColumn c;
    ASSERT_TRUE(c.resize(5000));
    for (size_t i = 0; i < 5000; ++i)
        c[i] = 7.0f;
    ASSERT_TRUE(c.resize(1001)); // ends inside a page
    ASSERT_TRUE(c.resize(5000));
    EXPECT_EQ(c[1000], 7.0f);
    for (size_t i = 1001; i < 5000; ++i)
        ASSERT_EQ(c[i], 0.0f) << i;
}

TEST(FloatColumn, MovesOwnershipAndRefusesAbsurdSizes)
{
    FloatColumn a;
    ASSERT_TRUE(a.resize(4));
    a[3] = 1.5f;
    FloatColumn b(std::move(a));
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(b[3], 1.5f);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_FALSE(b.resize(SIZE_MAX / 2));
    EXPECT_EQ(b[3], 1.5f);
    ASSERT_TRUE(b.resize(0));
    EXPECT_EQ(b.data(), nullptr);
}
