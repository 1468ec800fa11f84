#include "GpsFrame.h"
#include "Km60Encoder.h"
#include "RecordRows.h"
#include "Scenario.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace synth;

TEST(Km60Record, SampleFlagsAndAccelerations)
{
    km60::Sample s;
    s.accelLong = -1.25;
    s.accelLat = 1.5;
    s.gpsFollows = true;
    EXPECT_EQ(km60::sampleRecord(s), record({0x04, 0, 0, 0x40, 0x80, 0, 0, 0x30 | 0xC0}));
    s = {};
    s.timePulse = true;
    s.accelLong = 0.5;
    EXPECT_EQ(km60::sampleRecord(s), record({0, 0x04, 0, 0x80, 0, 0, 0, 0}));
    EXPECT_EQ(km60::header(5), record({5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Km60Record, GpsBlockPacksSpeedLatitudeLongitude)
{
    // Latitude 50.0 degrees is 1D CD 65 00; longitude -1.0 is FF 67 69 80, its
    // first byte in the second record's nibbles (F, F), its last in the
    // third's (8, 0); speed 128.74752 km/h is 100 units of 0.8 mph.
    const auto b = km60::gpsBlock({128.74752, 50.0, -1.0});
    EXPECT_EQ(b[0], record({0x6, 0x4, 0, 0xCD, 0x1D, 0, 0, 0}));
    EXPECT_EQ(b[1], record({0xF, 0xF, 0, 0x00, 0x65, 0, 0, 0}));
    EXPECT_EQ(b[2], record({0x8, 0x0, 0, 0x69, 0x67, 0, 0, 0}));
    EXPECT_EQ(km60::speedCode(0), 0);
    EXPECT_EQ(km60::speedCode(1000), 255);
}

TEST(Km60Run, RowsMatchTheRunStoreCountAndFixesKeepTheirRows)
{
    for (int spr : {1, 2, 4}) {
        ScenarioOptions o;
        o.seed = 21;
        o.minutes = 2;
        o.gpsHz = spr == 4 ? 2 : 10;
        o.gpsDropoutSeconds = 4;
        const Scenario sc = simulate(o);
        const EncodedRun run = encodeKm60(sc, {spr});
        const RecordFile f = splitRecordFile(run.file);
        EXPECT_EQ(f.code, 202);
        EXPECT_EQ(f.header[0], spr);
        const int32_t rows = sc.rows / spr * spr;
        EXPECT_EQ(km60StoreRows(f), rows) << spr;
        EXPECT_EQ(run.truth.rows(), rows) << spr;

        const auto &kph = run.truth.values(run.truth.find("Speed [kph]"));
        const auto &x = run.truth.values(run.truth.find("Position X [m]"));
        int fixes = 0;
        const GpsFix *origin = nullptr;
        for (int32_t r = 0; r < rows; ++r) {
            if (kph[r] == -1)
                continue;
            ++fixes;
            if (spr == 1) {
                // One row a record: the fix lands on the row of its time pulse.
                const auto it = std::find_if(sc.fixes.begin(), sc.fixes.end(), [r](const GpsFix &g) { return g.row == r; });
                ASSERT_NE(it, sc.fixes.end()) << r;
                if (!origin)
                    origin = &*it;
                EXPECT_NEAR(kph[r], it->speed * 3.6, 1e-3);
                EXPECT_NEAR(x[r], sc.x[r] - sc.x[origin->row], 1.5);
            }
        }
        // Records: two lead-in, four at the end, three per fix.
        EXPECT_EQ(qsizetype(f.records.size()), rows / spr + 6 + 3 * fixes) << spr;
        EXPECT_GT(fixes, spr == 4 ? 150 : 900) << spr;
    }
}
