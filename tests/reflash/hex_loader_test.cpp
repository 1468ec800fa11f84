#include "LoaderFakes.h"

#include "core/ScriptedServices.h"

#include <gtest/gtest.h>

using namespace reflash;

namespace {

const QByteArray kImage = ":020000040001F9\n; note\n\n:04000000DEADBEEFC4\n:00000001FF\n";
const QString kPort = QStringLiteral("/dev/ttyFAKE0");
const QString kNotResponding =
    QStringLiteral("The device is not responding correctly, please check it it connected and turned on");

struct Rig {
    ScriptedServices s;
    FakeTransport port{s.clock};
    RecordingPause pause{s.clock};
    RecordingReflashView view;
    ScriptedLoader loader;

    explicit Rig(TargetDevice target, QByteArray entry = "RM")
    {
        s.clock.stepPerRead = 0.001; // the waits that let events run move the fake clock on
        loader.entry = std::move(entry);
        for (const HexRecord &r : parseHexText(kImage).records)
            loader.records.push_back(r.text);
        loader.install(port);
        settings.target = target;
    }
    LoaderSettings settings;
    bool flash(const QByteArray &text = kImage)
    {
        HexLoaderProtocol p(s.services(), port, pause, view, settings);
        return p.FlashWithFile(parseHexText(text), kPort);
    }
    QByteArray records() const
    {
        QByteArray all;
        for (const QByteArray &r : loader.records)
            all += r;
        return all;
    }
    bool oneCharacterWrites(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to; ++i)
            if (port.writes[size_t(i)].size() != 1)
                return false;
        return true;
    }
};

} // namespace

// Each target enters with its own letters, then every record line goes a
// character at a time, each with its pause; comment and blank lines are
// neither sent nor counted. A KM60 gets "X" before the port closes.
TEST(HexLoaderProtocol, EntersPerTargetAndSendsEveryRecordLine)
{
    const struct {
        TargetDevice target;
        QByteArray entry;
        QByteArray closing;
    } cases[] = {
        {TargetDevice::TK40, "FM", ""},
        {TargetDevice::KM60, "RM", "X"},
        {TargetDevice::TK7, "RM", ""},
        {TargetDevice::KW60, "RM", ""},
    };
    for (const auto &c : cases) {
        Rig r(c.target, c.entry);
        EXPECT_TRUE(r.flash());
        EXPECT_EQ(r.port.written(), c.entry + r.records() + c.closing);
        EXPECT_TRUE(r.oneCharacterWrites(0, qsizetype(r.port.writes.size())));
        EXPECT_EQ(r.port.closes, 1);
        EXPECT_FALSE(r.port.isOpen());
        EXPECT_EQ(said(r.s.prompts), QStringList{QStringLiteral("The reflash was successful")});
        EXPECT_EQ(r.view.maximum, 3);
        EXPECT_TRUE(r.view.captions.contains(QStringLiteral("Re-flash 33.3% Complete")));
        EXPECT_EQ(r.view.captions.constLast(), QStringLiteral("Re-flash 100% Complete"));
        // One pause after every character, one before the entry and two
        // around each record line, each of 1 ms at scale 1.
        EXPECT_EQ(r.pause.pauses.size(), size_t(1 + 2 + r.records().size() + 2 * 3 + 1));
        EXPECT_DOUBLE_EQ(r.pause.pauses.front(), 0.001);
    }
}

// The pause is 1 ms divided by the scale; in factory mode success shows no box.
TEST(HexLoaderProtocol, FactoryModeScalesThePauseAndShowsNoSuccessBox)
{
    Rig r(TargetDevice::TK40, "FM");
    r.settings.FactoryMode = true;
    r.settings.DelayScale = 50;
    EXPECT_TRUE(r.flash());
    EXPECT_TRUE(r.s.prompts.shown.isEmpty());
    EXPECT_DOUBLE_EQ(r.pause.pauses.back(), 0.00002);
}

// A KM60 that does not answer the entry gets a second chance through the
// serial-mode bytes, "V" and "R", "M", once its four-byte version reply has
// come; other targets fail at once.
TEST(HexLoaderProtocol, Km60FallsBackThroughSerialModeOthersFailAtOnce)
{
    Rig meter(TargetDevice::KM60);
    meter.loader.entryAnswer.clear();
    meter.loader.versionAnswer = QByteArray::fromHex("020104d2");
    meter.loader.secondEntryAnswer = "Y";
    EXPECT_TRUE(meter.flash());
    const QByteArray wake = QByteArray(7, char(254)) + char(253);
    EXPECT_TRUE(meter.port.written().startsWith("RM" + wake + "VRM" + meter.records()));
    EXPECT_TRUE(meter.oneCharacterWrites(0, 2 + 8 + 3));
    EXPECT_TRUE(meter.view.captions.contains(QStringLiteral("Connect in binary mode")));
    EXPECT_GE(meter.s.clock.time, 6.0); // the 5 s wait, then the 1 s one

    Rig meterSilent(TargetDevice::KM60);
    meterSilent.loader.entryAnswer.clear();
    EXPECT_FALSE(meterSilent.flash());
    EXPECT_EQ(said(meterSilent.s.prompts), (QStringList{kNotResponding, QStringLiteral("reflash failed")}));
    EXPECT_TRUE(meterSilent.port.written().endsWith("VX")); // no second entry without a version reply

    // The version reply is four bytes; three are not a reply.
    Rig meterShort(TargetDevice::KM60);
    meterShort.loader.entryAnswer.clear();
    meterShort.loader.versionAnswer = QByteArray::fromHex("020104");
    meterShort.loader.secondEntryAnswer = "Y";
    EXPECT_FALSE(meterShort.flash());
    EXPECT_EQ(said(meterShort.s.prompts), (QStringList{kNotResponding, QStringLiteral("reflash failed")}));
    EXPECT_TRUE(meterShort.port.written().endsWith("VX"));

    Rig tk7(TargetDevice::TK7);
    tk7.loader.entryAnswer = "N";
    EXPECT_FALSE(tk7.flash());
    EXPECT_EQ(tk7.port.written(), QByteArray("RM"));
    EXPECT_EQ(said(tk7.s.prompts), (QStringList{kNotResponding, QStringLiteral("reflash failed")}));
    EXPECT_FALSE(tk7.port.isOpen());
}

// Answers are judged on everything buffered: "Y" with a carriage return is
// not "Y", silence is not "Y" (after 5 s), a wrong answer to a line ends the
// upload, and an image whose last line is answered "." is not confirmed.
TEST(HexLoaderProtocol, JudgesEveryAnswerExactly)
{
    const QString transmission = QStringLiteral(
        "An error has occoured during data transmission, please check the connections and try again");
    const QString unconfirmed =
        QStringLiteral("The device has not confirmed that the reflash was completed successfully");
    const struct {
        const char *name;
        QByteArray entryAnswer;
        std::vector<QByteArray> answers;
        QStringList messages;
    } cases[] = {
        {"Y with CR", "Y\r", {}, {kNotResponding}},
        {"silence", "", {}, {kNotResponding}},
        {"wrong answer at line 2", "Y", {".", "?"}, {transmission}},
        {"no answer at line 2", "Y", {".", "-"}, {transmission}},
        {"last line answered .", "Y", {".", ".", "."}, {unconfirmed}},
    };
    for (const auto &c : cases) {
        Rig r(TargetDevice::TK40, "FM");
        r.loader.entryAnswer = c.entryAnswer;
        r.loader.answers = c.answers;
        EXPECT_FALSE(r.flash()) << c.name;
        EXPECT_EQ(said(r.s.prompts), c.messages + QStringList{QStringLiteral("reflash failed")}) << c.name;
        EXPECT_FALSE(r.port.isOpen()) << c.name;
    }
    Rig silent(TargetDevice::TK40, "FM");
    silent.loader.entryAnswer.clear();
    silent.flash();
    EXPECT_NEAR(silent.s.clock.time, 5.0, 0.1);

    // An early "S" does not end the transfer: every line still goes.
    Rig early(TargetDevice::TK40, "FM");
    early.loader.answers = {"S"};
    EXPECT_TRUE(early.flash());
    EXPECT_EQ(early.port.written(), "FM" + early.records());
}

// A damaged file or a port that will not open: its message, "reflash
// failed", and no byte sent.
TEST(HexLoaderProtocol, DamagedFileOrBusyPortSendsNothing)
{
    Rig damaged(TargetDevice::TK40, "FM");
    EXPECT_FALSE(damaged.flash(":0100000001FE\n:0100000001FF\n:00000001FF\n"));
    EXPECT_EQ(said(damaged.s.prompts),
              (QStringList{QStringLiteral("The hex file is damaged at line 2"), QStringLiteral("reflash failed")}));
    EXPECT_TRUE(damaged.port.openAttempts.isEmpty());

    Rig busy(TargetDevice::TK40, "FM");
    busy.port.openable.clear();
    EXPECT_FALSE(busy.flash());
    EXPECT_EQ(said(busy.s.prompts),
              (QStringList{QStringLiteral("The serial port is not available, or is locked by another application"),
                           QStringLiteral("reflash failed")}));
    EXPECT_TRUE(busy.port.writes.empty());
}
