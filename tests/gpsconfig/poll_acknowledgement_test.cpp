// A receiver acknowledges a CFG poll after answering it. A poll ends at its
// answer, so that acknowledgement can arrive after the next set of the same
// message has flushed the input, and must not be taken for the set's own.
#include "GpsFixture.h"

#include <gtest/gtest.h>

namespace {

// The answer to the CFG-RATE poll (a 200 ms period) and the acknowledgement
// of CFG-RATE, written out by hand.
const QByteArray kRateAnswer = hex("B5 62 06 08 06 00 C8 00 01 00 00 00 DD 68");
const QByteArray kRateAck = hex("B5 62 05 01 02 00 06 08 16 3F");

} // namespace

TEST(PollAcknowledgement, TheAckBehindAPollsAnswerIsNotTakenForTheNextSet)
{
    for (bool setAcknowledged : {false, true}) {
        SCOPED_TRACE(setAcknowledged);
        GpsFixture f;
        f.openAt(115200);
        // The answer 5 ms after the poll, the poll's acknowledgement 25 ms
        // later (a USB adapter holds bytes back for up to 16 ms).
        f.link.deliver(kRateAnswer, 0.005);
        f.link.deliver(kRateAck, 0.030);
        ASSERT_EQ(f.comms.ReadNavRate(), 200);
        const double answered = f.link.now();
        if (setAcknowledged)
            f.link.deliver(kRateAck, 0.2);
        EXPECT_EQ(f.comms.SetNavRate(1000), setAcknowledged);
        // The set went out once the poll's acknowledgement had had its time.
        const double sentAt = f.link.writes.back().at;
        EXPECT_GE(sentAt - answered, 0.1);
        EXPECT_LT(sentAt - answered, 0.11);
    }
}

TEST(PollAcknowledgement, ASetOfAnotherMessageGoesOutAtOnce)
{
    GpsFixture f;
    f.openAt(115200);
    f.link.deliver(kRateAnswer, 0.005);
    ASSERT_EQ(f.comms.ReadNavRate(), 200);
    const double answered = f.link.now();
    f.comms.SetNavParameters();
    EXPECT_LT(f.link.writes.back().at - answered, 0.01);
}
