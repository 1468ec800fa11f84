/*
 * Checks the KM60 configuration dialog model against a simulated meter. The tests cover opening,
 * which reads the meter's memory image once and fills the fields, and the vehicle list, which
 * stores the shown vehicle when it opens and shows a record when one is picked. They also cover
 * the unit options, which change the image at once, tab clicks, which redisplay the image, read
 * failures, which keep the dialog closed, and Ok, which writes the image line by line. The fixture
 * primes the meter, and each test then calls Form_activate before anything else.
 */
#include "TestMeter.h"

#include "comms/Km60Config.h"

#include <gtest/gtest.h>

namespace {

const QString kCommsError = QStringLiteral("An error occoured during communications, please check the connection");

struct Dialog : MeterLink {
    // The model is built over the link MeterLink supplies, and the meter gets its dump before any
    // test can call Form_activate to read it.
    explicit Dialog(const QByteArray &image = meterImage()) : model(link)
    {
        tc.setDebug(false);
        meter.dump = dumpOf(image);
    }
    // Counts the 'S' bytes written to the port, which these tests take as the number of dump
    // requests made.
    int dumpRequests() const { return int(port.written().count('S')); }
    Km60Config model;
};

} // namespace

TEST(Km60Config, OpeningShowsVehicleOneAndReadsTheMeterOnlyOnce)
{
    Dialog d;
    ASSERT_TRUE(d.model.Form_activate());
    const Km60Config &m = d.model;
    EXPECT_EQ(m.CarNumberItems, (QStringList{"Vehicle 1", "Vehicle 2", "Vehicle 3", "Vehicle 4"}));
    EXPECT_EQ(m.CarNumberIndex, 0);
    EXPECT_EQ(m.CarNameTxt, QStringLiteral("Car 1           "));
    EXPECT_EQ(m.EndSpeedTxt, QStringLiteral("100"));
    EXPECT_EQ(m.CarMassLbl, QStringLiteral("mass (0 to 65535) [kg]"));
    EXPECT_EQ(m.ConfigurationChkCaption[0], QStringLiteral("Enable reaction timer in quarter mile mode"));
    EXPECT_TRUE(m.TabsEnabled);
    EXPECT_EQ(m.Tab, 0);
    EXPECT_FALSE(m.busy());
    EXPECT_TRUE(d.notices().isEmpty());

    // A later activation (after a notice from inside the dialog) keeps the edits.
    d.model.EndSpeedTxt = QStringLiteral("120");
    // A second activation returns true without reading the meter again, so an edited box keeps its
    // text.
    EXPECT_TRUE(d.model.Form_activate());
    EXPECT_EQ(d.model.EndSpeedTxt, QStringLiteral("120"));
    EXPECT_EQ(d.dumpRequests(), 1);
}

TEST(Km60Config, DropDownStoresTheShownVehicleAndAPickShowsItsRecord)
{
    Dialog d;
    ASSERT_TRUE(d.model.Form_activate());
    d.model.CarNameTxt = QStringLiteral("Edited");
    d.model.CarNumberCmbo_DropDown();
    // Opening the list first stored the shown fields into memDump as vehicle 1, with the name
    // padded to 16 characters.
    d.model.CarNumberCmbo_Click(2);
    EXPECT_EQ(d.model.CarNameTxt, QStringLiteral("Car 3           "));
    EXPECT_EQ(MeterVehicle(d.model.memDump, 0).Name, QStringLiteral("Edited          "));

    // Back to the first vehicle without opening the list: nothing is stored.
    d.model.CarNameTxt = QStringLiteral("Lost");
    // A pick alone stores nothing: vehicle 1 shows what the drop-down stored, and vehicle 3's
    // record keeps its own name.
    d.model.CarNumberCmbo_Click(0);
    EXPECT_EQ(d.model.CarNameTxt, QStringLiteral("Edited          "));
    EXPECT_EQ(MeterVehicle(d.model.memDump, 2).Name, QStringLiteral("Car 3           "));
}

TEST(Km60Config, MassUnitReachesTheImageAtOnceAndTheBoxIsReadInIt)
{
    QByteArray image = meterImage();
    // Bytes 144 and 145 hold vehicle 1's mass high byte first: 0x05 × 256 + 0x50 = 1360.
    image[144] = char(0x05); // vehicle 1: 1360 kg
    image[145] = char(0x50);
    Dialog d(image);
    ASSERT_TRUE(d.model.Form_activate());
    ASSERT_FALSE(d.model.LbOption);
    EXPECT_EQ(d.model.CarMassTxt, QStringLiteral("1360"));

    // The pound option sets bit 4 of byte 30 immediately but leaves the box text alone, so the
    // next store reads 1360 as pounds, about 616.9 kg, and the image holds 616.
    d.model.LbOption_Click();
    EXPECT_TRUE(ReadBit(d.model.memDump, 30, 4)) << "at once";
    EXPECT_EQ(d.model.CarMassTxt, QStringLiteral("1360")) << "not converted";
    d.model.CarNumberCmbo_DropDown();
    EXPECT_EQ(readWord(d.model.memDump, 144), 616) << "1360 lb";

    d.model.KgOption_Click();
    EXPECT_FALSE(ReadBit(d.model.memDump, 30, 4));
}

TEST(Km60Config, TabClickShowsTheImageAgain)
{
    Dialog d;
    ASSERT_TRUE(d.model.Form_activate());
    d.model.EndSpeedTxt = QStringLiteral("250");
    d.model.CarRollTxt = QStringLiteral("0.1");
    d.model.CarNumberCmbo_DropDown(); // the vehicle is stored, the end speed is not
    d.model.CarRollTxt = QStringLiteral("0.2");
    // The tab click reloads the boxes from memDump: the roll value the drop-down stored comes
    // back, and the end speed, never stored, reverts to the image's 100.
    d.model.SSTab1_Click(4);
    EXPECT_EQ(d.model.Tab, 4);
    EXPECT_EQ(d.model.EndSpeedTxt, QStringLiteral("100"));
    EXPECT_EQ(d.model.CarRollTxt, QStringLiteral("0.1"));
}

TEST(Km60Config, FailedReadClosesTheDialog)
{
    struct Case {
        const char *what;
        QByteArray dump;
        bool connects;
        QStringList notices;
    };
    QByteArray badCheck = dumpOf(meterImage());
    badCheck[16] = char(badCheck[16] + 1);
    const QString firmware = QStringLiteral(
        "The device may contain the incorrect version of firmware for this application or the serial port is being "
        "used by another application (possibly a PDA)");
    const Case cases[] = {
        {"no connection", dumpOf(meterImage()), false, {firmware}},
        {"dump cut short", dumpOf(meterImage()).left(200), true, {kCommsError}},
        {"wrong check", badCheck, true, {kCommsError}},
        {"garbage", QByteArray(272, 'x'), true, {kCommsError}},
    };
    for (const Case &c : cases) {
        Dialog d;
        d.meter.dump = c.dump;
        if (!c.connects) {
            // This device answers only a written 'V', so opening fails with the firmware notice
            // rather than the communications error.
            d.port.device = [](FakeTransport &t, const QByteArray &w) {
                if (w == "V")
                    t.deliver(bytes({3, 0, 0, 1}));
            };
        }
        EXPECT_FALSE(d.model.Form_activate()) << c.what;
        EXPECT_EQ(d.notices(), c.notices) << c.what;
        EXPECT_TRUE(d.model.CarNumberItems.isEmpty()) << c.what << ": no field is shown";
        EXPECT_FALSE(d.model.busy()) << c.what;
    }
}

TEST(Km60Config, OkStoresWritesAndClosesOnlyWhenTheMeterTookEveryLine)
{
    Dialog d;
    ASSERT_TRUE(d.model.Form_activate());
    d.meter.lineReply = [](int line) { return line == 5 ? QByteArray("N") : QByteArray("Y"); };
    d.model.EndSpeedTxt = QStringLiteral("85");
    EXPECT_FALSE(d.model.Okaybtn_Click());
    EXPECT_EQ(d.notices(), QStringList{kCommsError});
    EXPECT_EQ(d.model.EndSpeedTxt, QStringLiteral("80")) << "the box shows what was stored";
    ASSERT_EQ(d.meter.lines.size(), 6u);

    // Ok again writes every line from line 0.
    d.meter.lines.clear();
    d.meter.lineReply = [](int) { return QByteArray("Y"); };
    // The next Ok sends all 16 lines; each carries the image's 16 bytes after a leading byte, and
    // only address 16 changes, to 0x0320 = 800 for the stored 80.
    EXPECT_TRUE(d.model.Okaybtn_Click());
    ASSERT_EQ(d.meter.lines.size(), 16u);
    const QByteArray image = meterImage();
    for (int line = 0; line < 16; ++line) {
        QByteArray expected = image.mid(line * 16, 16);
        if (line == 1) {
            expected[0] = char(0x03); // address 16: 800, the end speed x 10
            expected[1] = char(0x20);
        }
        EXPECT_EQ(d.meter.lines[size_t(line)].mid(1, 16).toHex(' '), expected.toHex(' ')) << "line " << line;
    }
    EXPECT_EQ(d.notices().size(), 1);
}
