/*
 * Checks the simulated logger's setup commands end to end: each test builds Options (or a tk40()
 * or km60() preset), opens a Link, sends command bytes from the host side and compares the raw
 * replies. It then reads the simulator's settings to confirm which replies changed state and which
 * did not.
 */
#include "Link.h"

#include <gtest/gtest.h>

using namespace devsim;

TEST(SetupCommands, ChecksumAndAutoStartToggleAndReportTheNewState)
{
    // With this preset, checksums and auto-start both start off, so the first "c" turns checksums
    // on (Y), the second turns them off (N), and "H" turns auto-start on.
    Link l(tk40());
    l.host.send("c");
    EXPECT_EQ(l.host.read(2), "Y\r");
    l.host.send("c");
    EXPECT_EQ(l.host.read(2), "N\r");
    l.host.send("H");
    EXPECT_EQ(l.host.read(2), "Y\r");
    EXPECT_FALSE(l.sim.settings().checksums);
    EXPECT_TRUE(l.sim.settings().autoStart);
}

TEST(SetupCommands, SpanToggleRepliesChannelTwoThenChannelOne)
{
    struct Case {
        int span1, span2;
        char channel; // argument after "S"
        QByteArray reply;
    };
    // Each case opens a fresh Link so the toggle always starts from that case's spans.
    for (const Case &c : {Case{12, 12, '0', "52"}, Case{12, 12, '2', "25"}, Case{5, 12, '2', "22"},
                          Case{5, 5, '0', "25"}, Case{12, 5, '9', "52"}}) {
        Options o;
        o.settings.span1 = c.span1;
        o.settings.span2 = c.span2;
        Link l(o);
        l.host.send(QByteArray("S") + c.channel);
        EXPECT_EQ(l.host.read(2), c.reply) << c.span1 << c.span2 << c.channel;
    }
}

TEST(SetupCommands, TriggerExchangeTakesTheNextByteAsTheNewTrigger)
{
    Options o;
    o.settings.trigger = 76;
    Link l(o);
    l.host.send("h");
    EXPECT_EQ(l.host.read(1), bytes({76}));
    // The byte after "h" is the new trigger and gets no reply; the next "h" echoes it back.
    l.host.send({127});
    l.host.send("h");
    EXPECT_EQ(l.host.read(1), bytes({127}));
    l.host.send({127});
    l.host.send("V"); // a command again, not a trigger
    EXPECT_EQ(l.host.read(4).size(), 4);
    EXPECT_EQ(l.sim.settings().trigger, 127);

    // Without auto-start support, "h" gets no reply at all.
    o.settings.autoStartSupported = false;
    Link without(o);
    without.host.send("h");
    EXPECT_EQ(without.host.readFor(200), QByteArray());
}

TEST(SetupCommands, ThresholdsReadAsThreeBytesAndWriteWithoutReply)
{
    Link l(tk40());
    l.host.send("l2");
    EXPECT_EQ(l.host.read(3), bytes({150, 50, 200}));
    l.host.send(QByteArray("l0") + char(0));
    l.host.send(QByteArray("l1") + char(255));
    l.host.send("l2");
    // After l0 0 and l1 255, the read gives 255, 0, 200, so upper comes first and lower second.
    EXPECT_EQ(l.host.read(3), bytes({255, 0, 200}));
    const LoggerSettings s = l.sim.settings();
    EXPECT_EQ(s.lower, 0);
    EXPECT_EQ(s.upper, 255);
}

TEST(SetupCommands, OverriddenReplyLeavesTheStateAlone)
{
    Options o;
    o.replyOverrides['c'] = "N\r"; // a logger stuck with checksums off
    o.replyOverrides['l'] = bytes({150, 50});
    // An empty override means no reply at all.
    o.replyOverrides['H'] = QByteArray();
    Link l(o);
    for (int i = 0; i < 4; ++i) {
        l.host.send("c");
        EXPECT_EQ(l.host.read(2), "N\r");
    }
    l.host.send("l2");
    EXPECT_EQ(l.host.read(2), bytes({150, 50}));
    l.host.send("H");
    EXPECT_EQ(l.host.readFor(200), QByteArray());
    EXPECT_FALSE(l.sim.settings().checksums);
    EXPECT_FALSE(l.sim.settings().autoStart);
}

TEST(SetupCommands, MeterIgnoresTheLoggerCommands)
{
    // "S" is the meter's own: its memory dump.
    Link l(km60());
    // Even after the wake-up, none of these logger commands gets a reply.
    l.host.send(kWakeUp + "chHl2");
    EXPECT_EQ(l.host.readFor(300), QByteArray());
}
