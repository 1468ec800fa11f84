#include "comms/FakeTransport.h"
#include "monitors/Tk40Link.h"

#include <gtest/gtest.h>

using monitors::Tk40Link;

// The span reply gives channel 2's span first, then channel 1's ("2" 12 V,
// "5" 5 V). "S0" toggles channel 2, so each channel is read from the second
// reply of a pair, which leaves the logger as it was.
TEST(Tk40Link, SpanReplyIsChannelTwoThenChannelOne)
{
    ScriptedServices s;
    FakeTransport port{s.clock};
    char span2 = '2';
    const char span1 = '5';
    port.device = [&](FakeTransport &p, const QByteArray &written) {
        if (written != "S0")
            return;
        span2 = span2 == '2' ? '5' : '2';
        p.deliver(QByteArray(1, span2) + span1, 0.01);
    };
    ASSERT_TRUE(port.open(QStringLiteral("/dev/ttyFAKE0")));
    Tk40Link link(port, s.services());
    EXPECT_EQ(link.GetAnalogueSpan(1), 5);
    EXPECT_EQ(link.GetAnalogueSpan(2), 12);
    EXPECT_EQ(port.written(), "S0S0S0S0");
    EXPECT_EQ(span2, '2');
}
