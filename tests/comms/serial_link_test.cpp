/*
 * Tests the serial link's handshake, disconnection and input waits against a fake transport and
 * clock. ConnectToLogger opens the configured port and wakes the device if it is a KM60 meter. It
 * then sends "V" and judges the four-byte reply by its first byte, taking the serial number from
 * the last two. A Failed result closes the port, while WrongFirmware leaves it open; both raise
 * one of the notices below. The wait tests place byte arrivals on the fake clock and check where a
 * wait's silence limit and ceiling fall.
 */
#include "LinkFixture.h"

#include <gtest/gtest.h>

namespace {

// Notices are compared as whole strings against these texts.
const QString kNotAvailable =
    QStringLiteral("The serial port is not available, or has been locked by another application");
const QString kNoResponse =
    QStringLiteral("The device has not responded, please make sure it is connected correctly and turned on");
const QString kWrongResponse =
    QStringLiteral("The device has not responded or responded incorrectly, please make sure it is connected "
                   "correctly then turn it off and on to reset it");
const QString kWrongFirmware =
    QStringLiteral("The device may contain the incorrect version of firmware for this application or the serial "
                   "port is being used by another application (possibly a PDA)");

struct HandshakeCase {
    const char *name;
    QByteArray reply; // the device's answer to "V"
    LinkStatus status;
    int32_t serial;   // DeviceSerialNumber afterwards (starts at 7)
    bool openAfter;
    QString notice;   // empty: none
};

} // namespace

TEST(ConnectToLogger, HandshakeTable)
{
    // A reply is read as generation, an unused byte, then serial high and low byte: 1 * 256 + 44 =
    // 300, and 200 * 256 + 0 = 51200 stays positive. Generation 3 leaves the serial as it was and
    // the port open; five or two bytes fail as a wrong response.
    const HandshakeCase cases[] = {
        {"serial 300", bytes({2, 0, 1, 44}), LinkStatus::Connected, 300, true, {}},
        {"serial above 32767", bytes({2, 9, 200, 0}), LinkStatus::Connected, 51200, true, {}},
        {"serial 0 connects", bytes({2, 0, 0, 0}), LinkStatus::Connected, 0, true, {}},
        {"generation 3", bytes({3, 0, 1, 44}), LinkStatus::WrongFirmware, 7, true, kWrongFirmware},
        {"echo and reply", bytes({'V', 2, 0, 1, 44}), LinkStatus::Failed, 7, false, kWrongResponse},
        {"two bytes", bytes({2, 0}), LinkStatus::Failed, 7, false, kWrongResponse},
        {"silence", QByteArray(), LinkStatus::Failed, 7, false, kNoResponse},
    };
    for (const HandshakeCase &c : cases) {
        LinkFixture f;
        f.tc.setDebug(true);
        // Starting the serial at 7 shows whether a failed handshake leaves it alone.
        f.ctx().store.DeviceSerialNumber = 7;
        if (!c.reply.isEmpty())
            f.answer({{"V", {c.reply}}});
        const double before = f.clock().time;
        EXPECT_EQ(f.link.ConnectToLogger(), c.status) << c.name;
        EXPECT_EQ(f.ctx().store.DeviceSerialNumber, c.serial) << c.name;
        EXPECT_EQ(f.port.isOpen(), c.openAfter) << c.name;
        EXPECT_EQ(f.notices(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice}) << c.name;
        EXPECT_EQ(f.port.written(), QByteArray("V")) << c.name << ": a TK40 is sent nothing before V";
        if (c.reply.isEmpty()) {
            // Silence is judged only after more than 3 s on the fake clock.
            EXPECT_GT(f.clock().time - before, 3.0) << "gives up after 3 s of silence";
        }
        if (c.reply.size() == 5) {
            const QByteArray log = f.tc.debugLog();
            // The debug log lists each reply byte as index, hex and decimal: 'V' is 0x56, 86, and
            // the last byte 44 is 0x2C.
            EXPECT_TRUE(log.contains("0 : 56 : 86")) << log.toStdString();
            EXPECT_TRUE(log.contains("4 : 2C : 44"));
        }
    }
}

TEST(ConnectToLogger, MissingPortIsTriedFourTimesThenReported)
{
    LinkFixture f;
    f.setConfig("CommPortName", QStringLiteral("/dev/ttyGONE"));
    EXPECT_EQ(f.link.ConnectToLogger(), LinkStatus::Failed);
    // A port that will not open is tried four times with the same path before the single notice.
    EXPECT_EQ(f.port.openAttempts, QStringList(4, QStringLiteral("/dev/ttyGONE")));
    EXPECT_EQ(f.notices(), QStringList{kNotAvailable});
    EXPECT_TRUE(f.port.writes.empty());
}

TEST(ConnectToLogger, PortNumberGoesThroughThePortTableWhenNoPathIsSet)
{
    LinkFixture f;
    f.setConfig("CommPortName", QString());
    // With no path set, port number 1 is looked up in the port table, where it maps to
    // /dev/ttyFAKE0; a number with no entry fails like a missing port.
    SetConfig(f.ctx(), f.ctx().paths.AnalysisCfgPath, QStringLiteral("CommPort"), 1);
    f.answer({{"V", {bytes({2, 0, 0, 9})}}});
    EXPECT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
    EXPECT_EQ(f.port.openAttempts.value(0), QStringLiteral("/dev/ttyFAKE0"));

    LinkFixture none;
    none.setConfig("CommPortName", QString());
    SetConfig(none.ctx(), none.ctx().paths.AnalysisCfgPath, QStringLiteral("CommPort"), 5); // no port 5
    EXPECT_EQ(none.link.ConnectToLogger(), LinkStatus::Failed);
    EXPECT_EQ(none.notices(), QStringList{kNotAvailable});
}

TEST(ConnectToLogger, MeterIsWokenWithNineSingleWritesBeforeTheVersionRequest)
{
    LinkFixture f(Family::KM60);
    f.answer({{"e", {bytes({1})}}, {"V", {bytes({2, 0, 0, 77})}}});
    ASSERT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
    // Seven 254 bytes and one 253, each a write of its own, come before "e" and "V"; the serial
    // comes from the V reply.
    const QList<QByteArray> expected = {bytes({254}), bytes({254}), bytes({254}), bytes({254}), bytes({254}),
                                        bytes({254}), bytes({254}), bytes({253}), "e", "V"};
    EXPECT_EQ(f.writeList(), expected);
    EXPECT_EQ(f.ctx().store.DeviceSerialNumber, 77);

    f.link.DisconnectFromLogger();
    // Disconnecting sends "X" to release the meter, then closes the port.
    EXPECT_EQ(f.port.writes.back(), QByteArray("X"));
    EXPECT_FALSE(f.port.isOpen());
}

TEST(ConnectToLogger, MeterThatIgnoresTheWakeUpIsJudgedByItsVersionReply)
{
    LinkFixture f(Family::KM60);
    // No reply to "e" is queued, and the link still connects on the V reply alone.
    f.answer({{"V", {bytes({2, 0, 0, 1})}}});
    EXPECT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
    EXPECT_TRUE(f.notices().isEmpty());
}

TEST(ConnectToLogger, PortLeftOpenByAnEarlierActionIsClosedFirst)
{
    LinkFixture f(Family::KM60);
    // Two V replies are queued: the first connection sees generation 3 and leaves the port open,
    // and the second gets generation 2.
    f.answer({{"e", {bytes({1})}}, {"V", {bytes({3, 0, 0, 1}), bytes({2, 0, 0, 1})}}});
    ASSERT_EQ(f.link.ConnectToLogger(), LinkStatus::WrongFirmware);
    ASSERT_TRUE(f.port.isOpen());
    f.port.writes.clear();
    EXPECT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
    EXPECT_EQ(f.port.writes.front(), QByteArray("X")) << "the meter is released before the port closes";
    // The leftover port is closed exactly once before the new connection.
    EXPECT_EQ(f.port.closes, 1);
}

TEST(DisconnectFromLogger, ClosedPortSendsNothingAndStillPauses)
{
    LinkFixture f(Family::KM60);
    const double before = f.clock().time;
    f.link.DisconnectFromLogger();
    EXPECT_TRUE(f.port.writes.empty());
    // The pause of at least 0.1 s happens even when nothing is open.
    EXPECT_GE(f.clock().time - before, 0.1);
}

// Pieces of bytes arrive with the given gaps; the wait asks for all of them.
// A wait ends after its silence limit (more than 3 s, or 10 s for the long
// one, since the last new byte) or at its ceiling (that limit plus twice the
// line time of the bytes), whichever comes first.
TEST(WaitForSerialInput, EndsAtItsSilenceLimitOrItsCeiling)
{
    struct Case {
        const char *why;
        std::vector<double> gaps;
        bool longWait;
        bool expected;
        int piece = 1; // bytes per arrival
    };
    // Worked rows: a 3.1 s gap breaks the silence limit. Two bytes 2.9 s apart each pass the
    // limit, but the second, at 5.8 s, lies past the ceiling for two bytes. Two 5000-byte pieces
    // at 0.5 and 3.4 s fit because their line time raises the ceiling. For the long wait, 0.5 then
    // 9.9 reaches 10.4 s, past its two-byte ceiling.
    const Case cases[] = {
        {"a byte within the silence limit", {2.9}, false, true},
        {"a byte after exactly the limit", {3.0}, false, true},
        {"a gap above the limit", {2.9, 3.1, 2.9}, false, false},
        {"bytes trickling in under the limit: the ceiling", {2.9, 2.9}, false, false},
        {"a long reply in pieces within its line time", {0.5, 2.9}, false, true, 5000},
        {"the long wait's limit", {9.9}, true, true},
        {"above the long wait's limit", {10.1}, true, false},
        {"the long wait's ceiling", {0.5, 9.9}, true, false},
    };
    for (const Case &c : cases) {
        LinkFixture f;
        f.answer({{"V", {bytes({2, 0, 0, 1})}}});
        ASSERT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
        f.clock().stepPerRead = 0; // the arrivals lie exactly where they are put
        double at = 0;
        for (double gap : c.gaps) {
            at += gap;
            f.port.deliver(QByteArray(c.piece, char(0x55)), at);
        }
        // The wait asks for every byte the row delivers.
        const int32_t n = int32_t(c.gaps.size()) * c.piece;
        const bool got = c.longWait ? f.link.WaitForSerialInputLong(n) : f.link.WaitForSerialInput(n);
        EXPECT_EQ(got, c.expected) << c.why;
        if (c.expected) {
            EXPECT_EQ(f.link.buffered(), n) << c.why << ": nothing is read by the wait";
        }
    }
}
