#include "core/MappedArray.h"

#include <algorithm>
#include <cstdint>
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

TEST(FloatColumn, KeepsValuesThroughEveryKindOfStorage)
{
    // Heap (at most 2 KB), 4 KB pages, huge pages (from 256 KB) and back:
    // every step keeps what both sizes hold and shows zeros in what it adds,
    // also where an earlier, longer size had written values.
    const size_t sizes[] = {3, 600, 70'000, 1'000'000, 2'600'000, 900'000, 70'000, 600, 3, 1'000'000, 0, 5000};
    FloatColumn c;
    size_t filled = 0;
    for (size_t n : sizes) {
        ASSERT_TRUE(c.resize(n));
        ASSERT_EQ(c.size(), n);
        const size_t kept = std::min(filled, n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(c[i], i < kept ? float(i % 977 + 1) : 0.0f) << "size " << n << ", value " << i;
        for (size_t i = 0; i < n; ++i)
            c[i] = float(i % 977 + 1);
        filled = n;
    }
}

TEST(FloatColumn, LargeColumnsStartOnAHugePageBoundary)
{
    if (!detail::hugePagesOffered())
        GTEST_SKIP() << "this machine offers no transparent huge pages";
    // A one-hour run's column (1.4 MB) and one grown from a short run's.
    FloatColumn hour, grown;
    ASSERT_TRUE(hour.resize(360'001));
    ASSERT_TRUE(grown.resize(6'001));
    grown[6'000] = 1.0f;
    ASSERT_TRUE(grown.resize(1'000'000));
    for (const FloatColumn *c : {&hour, &grown})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c->data()) % detail::hugePageSize(), 0u);
    EXPECT_EQ(grown[6'000], 1.0f);
}
