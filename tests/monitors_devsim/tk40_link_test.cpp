#include "Simulator.h"
#include "comms/QtSerialTransport.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "monitors/Tk40Link.h"
#include "support/RealTime.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>

using monitors::Tk40Link;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The monitor's link over QSerialPort to a simulated logger, in real time.
struct Connection {
    devsim::Simulator sim;
    ScriptedPrompts prompts;
    HostClock clock;
    QtSerialTransport port;
    Tk40Link link{port, Services{&prompts, nullptr, &clock, nullptr, nullptr, nullptr}};
    bool connected = false;

    explicit Connection(devsim::Options o) : sim(std::move(o))
    {
        ensureCoreApplication();
        connected = link.Connect(sim.start());
    }
};

} // namespace

// The version handshake: a reply starting with 2 at the first or the second
// request connects; anything else twice is refused with its reason.
TEST(Tk40LinkDevsim, HandshakeWithItsOneRetry)
{
    const struct {
        const char *name;
        std::vector<QByteArray> replies; // the logger's answers to the first "V"s
        bool silent;
        bool connected;
        QStringList messages;
        QByteArray sent; // everything the monitor wrote
    } cases[] = {
        {"2 at once", {}, false, true, {}, "VS0S0S0S0"},
        {"2 at the second try", {bytes({3, 0, 1, 2})}, false, true, {}, "VVS0S0S0S0"},
        {"silent, then 2", {QByteArray()}, false, true, {}, "VVS0S0S0S0"},
        {"3 twice", {bytes({3, 0, 1, 2}), bytes({3, 0, 1, 2})}, false, false, {"Incorrect Logger Firmware Version"}, "VV"},
        {"silence", {}, true, false, {"Logger Communications Error"}, "VV"},
    };
    for (const auto &c : cases) {
        devsim::Options o;
        o.monitor.enabled = true;
        o.monitor.versionReplies = c.replies;
        o.silent = c.silent;
        o.settings.span1 = 5;
        o.settings.span2 = 12;
        Connection t(o);
        EXPECT_EQ(t.connected, c.connected) << c.name;
        EXPECT_EQ(t.prompts.texts(), c.messages) << c.name;
        t.sim.waitForReceived(c.sent.size(), 1000);
        EXPECT_EQ(t.sim.received(), c.sent) << c.name;
        EXPECT_EQ(t.port.isOpen(), c.connected) << c.name;
        if (!c.connected)
            continue;
        // Channel 1 at 5 V, channel 2 at 12 V, and the logger's spans as
        // they were: each channel's span toggled twice.
        EXPECT_EQ(t.link.SpanVolts, (std::array<float, 2>{5, 12})) << c.name;
        EXPECT_EQ(t.sim.settings().span1, 5) << c.name;
        EXPECT_EQ(t.sim.settings().span2, 12) << c.name;
    }
}

TEST(Tk40LinkDevsim, NoSpanReplyReadsZero)
{
    devsim::Options o;
    o.monitor.enabled = true;
    o.replyOverrides['S'] = QByteArray();
    Connection t(o);
    EXPECT_TRUE(t.connected);
    EXPECT_EQ(t.link.SpanVolts, (std::array<float, 2>{0, 0}));
    EXPECT_TRUE(t.prompts.texts().isEmpty());
}

TEST(Tk40LinkDevsim, APortThatWillNotOpen)
{
    ensureCoreApplication();
    ScriptedPrompts prompts;
    HostClock clock;
    QtSerialTransport port;
    Tk40Link link(port, Services{&prompts, nullptr, &clock, nullptr, nullptr, nullptr});
    EXPECT_FALSE(link.Connect(QStringLiteral("/dev/no-such-port")));
    EXPECT_EQ(prompts.texts(), QStringList{"There has been a problem opening serial port, it may be in use"});
    EXPECT_FALSE(port.isOpen());
}
