#include "Link.h"

#include <gtest/gtest.h>

using namespace devsim;

// A paced device never gets further ahead of the line than its burst: in any
// stretch of its own write log, from one write to a later one, it has written
// no more than the line carries in that time plus the burst. Checked on the
// simulator's own clock, so a slow machine cannot fail it.
TEST(Pacing, WritesNeverOutrunTheLineRate)
{
    Options o;
    o.pace = true;
    o.runs = {countingRun(400)};
    o.settings.checksums = true;
    Link l(o);
    l.host.send(bytes({'s', 40, 'M', 0}));
    QByteArray got = l.host.read(1 + 40 * 32 + 2);
    l.host.send("O");
    got += l.host.read(40 * 32 + 2);
    l.host.send("A");
    ASSERT_EQ(got.size(), 1 + 2 * (40 * 32 + 2));
    EXPECT_EQ(got.mid(1, 40 * 32), l.sim.runs()[0].records.left(40 * 32));

    const std::vector<WriteMark> w = l.sim.writes();
    int64_t total = 0;
    for (const WriteMark &m : w)
        total += m.bytes;
    EXPECT_EQ(total, got.size());
    EXPECT_GE(w.size(), size_t(total / kPaceBurstBytes));
    for (size_t i = 0; i < w.size(); ++i) {
        int64_t sum = 0;
        for (size_t j = i; j < w.size(); ++j) {
            sum += w[j].bytes;
            const double line = double(w[j].ns - w[i].ns) * kLineBytesPerSecond / 1e9;
            ASSERT_LE(double(sum), line + kPaceBurstBytes + 1) << i << ".." << j;
        }
    }
}
