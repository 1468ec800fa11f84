/*
 * Tests the E command. The device answers with a run of N bytes sent in pieces a set gap apart,
 * ends with Y and then drops its runs, so a later N gets only the five-zero terminator. withRuns
 * gives each device two counting runs and the erase options, which are brace-initialised
 * positionally. The fault modes cover no answer, an answer that stops partway, Ns that never end,
 * and other bytes ahead of each piece. parseEraseFault reads these modes from command-line text.
 */
#include "Link.h"

#include <gtest/gtest.h>

using namespace devsim;

namespace {

// Runs of 10 and 20 records, so there is something to erase and runs().size() can show when they
// stay.
Options withRuns(Options o, EraseOptions erase)
{
    o.runs = {countingRun(10), countingRun(20)};
    o.erase = erase;
    return o;
}

// The sizes of the device's writes from the given one on.
std::vector<int32_t> writeSizes(const Simulator &sim, size_t from)
{
    std::vector<int32_t> sizes;
    const std::vector<WriteMark> marks = sim.writes();
    for (size_t i = from; i < marks.size(); ++i)
        sizes.push_back(marks[i].bytes);
    return sizes;
}

// The directory of a device with no runs: the terminator alone.
const QByteArray kEmptyDirectory(5, '\0');

} // namespace

TEST(Erase, LoggerAndMeterSendTheirNsInPiecesThenYAndForgetTheirRuns)
{
    for (const bool meter : {false, true}) {
        SCOPED_TRACE(meter ? "meter" : "logger");
        // With {3, 2, 150} the answer is NNNY, sent as two 2-byte writes 150 ms apart, as checked
        // below.
        Link l(withRuns(meter ? km60() : tk40(), {3, 2, 150}));
        if (meter)
            l.host.send(kWakeUp);
        ASSERT_EQ(l.sim.runs().size(), 2u);
        // Takes the write count before E, so only the erase's own writes are measured.
        const size_t before = l.sim.writes().size();
        l.host.send("E");
        EXPECT_EQ(l.host.read(4), QByteArray("NNNY"));
        EXPECT_EQ(writeSizes(l.sim, before), (std::vector<int32_t>{2, 2})) << "\"NN\", then \"NY\"";
        const std::vector<WriteMark> marks = l.sim.writes();
        EXPECT_GE(marks.back().ns - marks[before].ns, 150'000'000) << "the pieces are the gap apart";
        EXPECT_TRUE(l.sim.runs().empty());
        l.host.send("N");
        EXPECT_EQ(l.host.read(5), kEmptyDirectory);
    }
}

TEST(Erase, Faults)
{
    // No answer at all, and the runs stay.
    {
        EraseOptions e;
        e.fault = EraseFault::Silence;
        Link l(withRuns(tk40(), e));
        l.host.send("E");
        EXPECT_EQ(l.host.readFor(300), QByteArray());
        EXPECT_EQ(l.sim.runs().size(), 2u);
        l.host.send("V");
        EXPECT_EQ(l.host.read(4).size(), 4) << "it takes commands again";
    }
    // Two "N"s, then quiet.
    {
        // Two N bytes, then silence, and the runs stay.
        EraseOptions e{4, 1, 20, EraseFault::Silence, 2};
        Link l(withRuns(tk40(), e));
        l.host.send("E");
        EXPECT_EQ(l.host.readFor(400), QByteArray("NN"));
        EXPECT_EQ(l.sim.runs().size(), 2u);
    }
    // "N"s for ever: no "Y", no command taken meanwhile, nothing erased.
    {
        EraseOptions e{4, 1, 20, EraseFault::Endless};
        Link l(withRuns(km60(), e));
        l.host.send(kWakeUp);
        l.host.send("E");
        // V is sent while the Ns are still coming, so it must not get a reply of its own.
        l.host.send("V");
        const QByteArray got = l.host.readFor(400);
        EXPECT_GE(got.size(), 8);
        EXPECT_EQ(got, QByteArray(got.size(), 'N'));
        EXPECT_EQ(l.sim.runs().size(), 2u);
    }
    // Other characters ahead of every piece; the erase goes through.
    {
        EraseOptions e{2, 1, 20, EraseFault::OtherChars};
        e.other = "?\r";
        Link l(withRuns(tk40(), e));
        l.host.send("E");
        // Each of the three pieces (N, N and the final Y) is preceded by the two other characters.
        EXPECT_EQ(l.host.read(10), QByteArray("?\rN?\rN?\rY"));
        EXPECT_TRUE(l.sim.runs().empty());
    }
}

TEST(Erase, FaultTextsOfTheCommandLine)
{
    struct Case {
        const char *text;
        bool ok;
        EraseFault fault;
        int after;
        QByteArray other;
    };
    // Without chars the other bytes default to ?\r\n. The table refuses aY as chars, after
    // together with endless, a negative after, and an unknown name.
    const Case cases[] = {
        {"silence", true, EraseFault::Silence, 0, "?\r\n"},
        {"silence,after=3", true, EraseFault::Silence, 3, "?\r\n"},
        {"endless", true, EraseFault::Endless, 0, "?\r\n"},
        {"other,chars=xy", true, EraseFault::OtherChars, 0, "xy"},
        {"other,chars=aY", false, EraseFault::None, 0, ""},
        {"endless,after=2", false, EraseFault::None, 0, ""},
        {"silence,after=-1", false, EraseFault::None, 0, ""},
        {"stop", false, EraseFault::None, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EraseOptions o;
        QString error;
        EXPECT_EQ(parseEraseFault(QString::fromLatin1(c.text), o, &error), c.ok);
        // An error text is set exactly when parsing fails.
        EXPECT_EQ(error.isEmpty(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(o.fault, c.fault);
        EXPECT_EQ(o.after, c.after);
        EXPECT_EQ(o.other, c.other);
    }
}
