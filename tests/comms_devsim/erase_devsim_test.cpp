/*
 * Runs ConfirmErase's OK action against a simulated TK40 logger and KM60 meter: one device that
 * finishes the erase, one that stops answering and one that never finishes. Each test checks the
 * EraseOutcome, the session's count, the single notice, whether the device still holds its runs,
 * that the port is closed, and the bytes the program sent.
 */
#include "DevsimLink.h"

#include "comms/ConfirmErase.h"

#include <gtest/gtest.h>

// The logger, and the meter woken first: "E", the "N"s in pieces, the "Y";
// the device's run memory is empty afterwards.
TEST(DevsimErase, EachDeviceIsErased)
{
    // Both device kinds go through the same steps. The meter is also expected to be woken first
    // with seven 254 bytes and a 253.
    for (const bool meter : {false, true}) {
        SCOPED_TRACE(meter ? "KM60" : "TK40");
        devsim::Options o;
        o.kind = meter ? devsim::Kind::KM60Meter : devsim::Kind::TK40Logger;
        o.runs = {deviceRun(40), deviceRun(60, 1)};
        o.erase = {5, 2, 100};
        DevsimLink d(o, meter ? Family::KM60 : Family::TK40);
        ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
        d.ctx->flags.DebugMode = true;

        ConfirmErase erase(*d.link);
        EXPECT_EQ(erase.OkButton_Click(), EraseOutcome::Erased);
        EXPECT_EQ(erase.session().nCount(), 5);
        EXPECT_EQ(d.notices(), QStringList{"The device has been successfully erased"});
        EXPECT_TRUE(d.sim.runs().empty());
        EXPECT_FALSE(d.port.isOpen());
        const QByteArray sent = d.sim.received();
        if (meter)
            EXPECT_TRUE(sent.startsWith(QByteArray(7, char(254)) + char(253))) << "woken first";
        // Nothing follows the E but the meter's closing X.
        EXPECT_TRUE(sent.endsWith(meter ? "VEX" : "VE"));
    }
}

TEST(DevsimErase, ADeviceThatStopsAnsweringFailsTheEraseAndKeepsItsRuns)
{
    devsim::Options o;
    o.runs = {deviceRun(40)};
    o.erase = {5, 1, 100, devsim::EraseFault::Silence, 2};
    DevsimLink d(o);
    ConfirmErase erase(*d.link);
    EXPECT_EQ(erase.OkButton_Click(), EraseOutcome::Failed);
    // The device goes quiet partway, so the session counts 2, the failure notice is raised once,
    // and the run stays on the device.
    EXPECT_EQ(erase.session().nCount(), 2);
    EXPECT_EQ(d.notices().size(), 1);
    EXPECT_TRUE(d.notices().value(0).startsWith("The device did not respond correctly to the erase command"));
    EXPECT_EQ(d.sim.runs().size(), 1u);
    EXPECT_FALSE(d.port.isOpen());
}

// A device that answers "N" for ever: the erase ends at its overall limit
// (short here) with the failure notice; the device keeps its runs and the
// port is closed.
TEST(DevsimErase, ADeviceThatNeverFinishesEndsAtTheLimit)
{
    for (const bool meter : {false, true}) {
        SCOPED_TRACE(meter ? "KM60" : "TK40");
        devsim::Options o;
        o.kind = meter ? devsim::Kind::KM60Meter : devsim::Kind::TK40Logger;
        o.runs = {deviceRun(40)};
        o.erase.fault = devsim::EraseFault::Endless;
        o.erase.gapMs = 20;
        DevsimLink d(o, meter ? Family::KM60 : Family::TK40);
        ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
        d.ctx->flags.DebugMode = true;

        ConfirmErase erase(*d.link);
        // A 1 s limit with a device answering every 20 ms keeps the test short while still
        // counting at least one answer.
        erase.EraseLimitSeconds = 1.0;
        EXPECT_EQ(erase.OkButton_Click(), EraseOutcome::Failed);
        EXPECT_GT(erase.session().nCount(), 0);
        EXPECT_EQ(d.notices().size(), 1);
        EXPECT_TRUE(d.notices().value(0).startsWith("The device did not respond correctly to the erase command"));
        EXPECT_EQ(d.sim.runs().size(), 1u);
        EXPECT_FALSE(d.port.isOpen());
        EXPECT_TRUE(d.sim.received().endsWith(meter ? "VEX" : "VE")) << "nothing sent during the erase";
    }
}
