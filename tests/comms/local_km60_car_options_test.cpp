/*
 * Checks the vehicle options dialog of a KM60 build, which keeps its four vehicles as keys in the
 * car configuration file and reads them from the meter only on request. SetCarDetails writes the
 * boxes of one vehicle into keys named Car0 to Car3, with bounds and name cleaning. The list
 * stores the shown vehicle when it opens, and a pick shows the keys of another vehicle. Ok also
 * writes the accelerometer keys. UpdateFromMeterBtn_Click copies the meter's vehicles into the
 * keys and reloads the dialog. The fixture primes the meter, loads the form once and reads and
 * writes keys directly.
 */
#include "TestMeter.h"

#include "comms/LocalKm60CarOptions.h"
#include "core/ConfigFiles.h"

#include <gtest/gtest.h>

namespace {

const QString kCommsError = QStringLiteral("An error occoured during communications, please check the connection");

// The vehicle options dialog of a KM60 build over the test meter, loaded.
struct Dialog : MeterLink {
    // Form_Load runs here after the dump is set, and tests that write keys afterwards call it
    // again to show them.
    Dialog() : model(link)
    {
        tc.setDebug(false);
        meter.dump = dumpOf(image());
        model.Form_Load();
    }
    // The meter's vehicles: 2 of 1500 kg and CdA 0.75, 3 of CdA 100.00,
    // 4 named with a quote and a CR; the other bytes as meterImage().
    static QByteArray image()
    {
        QByteArray i = meterImage();
        const auto put = [&](int address, std::initializer_list<int> values) {
            for (int v : values)
                i[address++] = char(v);
        };
        // Vehicle 2's bytes from address 172: mass 0x05DC = 1500, then 20 and 30, read back as
        // roll factor 0.02 and tilt factor 0.03, then the CdA word 0x004B = 75, read as 0.75, and
        // 15, read as rolling resistance 0.015.
        put(156 + 16, {0x05, 0xDC, 20, 30, 0x00, 0x4B, 15});
        // Vehicle 3's CdA word 0x2710 = 10000 is read as 100.00, above the largest CdA the dialog
        // itself stores.
        put(184 + 20, {0x27, 0x10});
        // Vehicle 4's name holds a quote and a carriage return, which the copy turns into spaces.
        put(212, {'A', '"', 'B', '\r', 'C', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
        return i;
    }
    // These helpers read and write keys of the car configuration file; number gives a key's value
    // as a float, and a missing key reads as 0.
    QString text(const QString &key) { return GetConfigString(ctx(), ctx().paths.CarCfgPath, key); }
    float number(const QString &key) { return GetConfig(ctx(), ctx().paths.CarCfgPath, key); }
    void setText(const QString &key, const QString &v) { SetConfigString(ctx(), ctx().paths.CarCfgPath, key, v); }
    LocalKm60CarOptions model;
};

} // namespace

TEST(LocalKm60CarOptions, LoadShowsVehicleOneAndTheAccelerometerKeys)
{
    Dialog d;
    d.setText("Car0Name", "Racer           ");
    d.setText("Car0Mass", "850");
    d.setText("LongAccelOffset", "1.5");
    d.setText("ReverseAccels", "1");
    d.model.Tab = 1;
    // Reloading after the keys are written shows them and puts Tab back to 0.
    d.model.Form_Load();
    const LocalKm60CarOptions &m = d.model;
    EXPECT_EQ(m.CarNumberItems, (QStringList{"Vehicle 1", "Vehicle 2", "Vehicle 3", "Vehicle 4"}));
    EXPECT_EQ(m.CarNumberIndex, 0);
    EXPECT_EQ(m.CarNameTxt, QStringLiteral("Racer           "));
    EXPECT_EQ(m.CarMassTxt, QStringLiteral("850"));
    EXPECT_EQ(m.CarCdaTxt, QStringLiteral("0")) << "a missing key shows 0";
    EXPECT_EQ(m.LongAccelOffset, QStringLiteral("1.5"));
    EXPECT_EQ(m.LatAccelOffset, QStringLiteral("0"));
    EXPECT_TRUE(m.ReverseAccels);
    EXPECT_TRUE(m.OffsetsEnabled);
    EXPECT_EQ(m.Tab, 0);
}

// What the boxes hold and what the keys then hold.
TEST(LocalKm60CarOptions, StoredKeysAreClampedAndNamesCleaned)
{
    struct Case {
        const char *what;
        const char *mass, *cda, *rolling, *roll, *tilt, *name;
        float storedMass, storedCda, storedRolling, storedRoll, storedTilt;
        const char *storedName;
    };
    // Bounds: mass 1 to 65535 (0 and -5 store 1, 70000 stores 65535), CdA 0 to 65.535, and
    // rolling, roll and tilt 0 to 0.255. A decimal comma reads as a point ("-0,1" stores 0). Names
    // are cut or padded to 16 characters, and quotes and control characters become spaces.
    const Case cases[] = {
        {"a missing mass stores 1, CdA 70 stores 65.535", "0", "70", "0.015", "0.02", "0.03", "Racer", 1, 65.535f, 0.015f, 0.02f, 0.03f,
         "Racer           "},
        {"upper bounds", "70000", "700", "0.3", "1", "0.256", "Sixteen chars ok", 65535, 65.535f, 0.255f, 0.255f,
         0.255f, "Sixteen chars ok"},
        {"lower bounds, decimal commas", "-5", "-1", "-0,1", "0,1", "-1", "A name longer than sixteen", 1, 0, 0,
         0.1f, 0, "A name longer th"},
        {"quotes and control characters", "1200", "0.65", "0", "0", "0", "Say \"hi\"\r\n\tx", 1200, 0.65f, 0, 0, 0,
         "Say  hi    x    "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d;
        // Vehicle 3 is stored under the Car2 keys, since the keys count from 0.
        d.model.CarNumberCmbo_Click(2);
        LocalKm60CarOptions &m = d.model;
        m.CarMassTxt = QString::fromLatin1(c.mass);
        m.CarCdaTxt = QString::fromLatin1(c.cda);
        m.CarRollingTxt = QString::fromLatin1(c.rolling);
        m.RollFactorTxt = QString::fromLatin1(c.roll);
        m.TiltFactorTxt = QString::fromLatin1(c.tilt);
        m.CarNameTxt = QString::fromLatin1(c.name);
        EXPECT_TRUE(m.SetCarDetails(2));
        EXPECT_EQ(d.number("Car2Mass"), c.storedMass);
        EXPECT_EQ(d.number("Car2Cda"), c.storedCda);
        EXPECT_EQ(d.number("Car2RollRes"), c.storedRolling);
        EXPECT_EQ(d.number("Car2RollFactor"), c.storedRoll);
        EXPECT_EQ(d.number("Car2TiltFactor"), c.storedTilt);
        EXPECT_EQ(d.text("Car2Name"), QString::fromLatin1(c.storedName));
        EXPECT_EQ(m.CarNameTxt, QString::fromLatin1(c.name)) << "the boxes keep what was typed";
        m.CarNumberCmbo_Click(2);
        EXPECT_EQ(m.CarNameTxt, QString::fromLatin1(c.storedName)) << "and show the stored name when picked again";
    }
}

TEST(LocalKm60CarOptions, TheListStoresOnDropDownAndShowsOnAPickCancelKeepsIt)
{
    Dialog d;
    d.model.CarNumberCmbo_Click(2);
    EXPECT_EQ(d.model.CarMassTxt, QStringLiteral("0")) << "no mass key for the third vehicle";
    d.model.CarNameTxt = QStringLiteral("Third");
    // The drop-down stores vehicle 3 as shown; its mass box read 0, and a stored mass is never
    // below 1.
    d.model.CarNumberCmbo_DropDown();
    d.model.CarNumberCmbo_Click(0);
    EXPECT_EQ(d.text("Car2Name"), QStringLiteral("Third           "));
    EXPECT_EQ(d.number("Car2Mass"), 1.0f);

    // Typed, then another vehicle picked without opening the list: not stored.
    d.model.CarNameTxt = QStringLiteral("Lost");
    // Picking without opening the list drops the typed name, so vehicle 1's name key stays unset.
    d.model.CarNumberCmbo_Click(2);
    EXPECT_EQ(d.model.CarNameTxt, QStringLiteral("Third           "));
    EXPECT_TRUE(d.text("Car0Name").isEmpty());
    // Cancel is the window closing: what the list stored stays.
}

TEST(LocalKm60CarOptions, OkWritesTheShownVehicleAndTheAccelerometerKeys)
{
    Dialog d;
    d.model.CarNumberCmbo_Click(1);
    d.model.CarMassTxt = QStringLiteral("900");
    // The offsets accept a decimal comma and are stored as typed, without the bounds the vehicle
    // fields get.
    d.model.LongAccelOffset = QStringLiteral("-2,5");
    d.model.LatAccelOffset = QStringLiteral("400");
    d.model.ReverseAccels = true;
    EXPECT_TRUE(d.model.Okaybtn_Click());
    EXPECT_EQ(d.number("Car1Mass"), 900.0f);
    EXPECT_EQ(d.number("LongAccelOffset"), -2.5f);
    EXPECT_EQ(d.number("LatAccelOffset"), 400.0f) << "not clamped";
    EXPECT_EQ(d.text("ReverseAccels"), QStringLiteral("1"));
    d.model.ReverseAccels = false;
    EXPECT_TRUE(d.model.Okaybtn_Click());
    EXPECT_EQ(d.text("ReverseAccels"), QStringLiteral("0"));
    EXPECT_TRUE(d.notices().isEmpty()) << "no reprocessing is offered";

    // A file that cannot be written: told, nothing stored, the dialog stays.
    QFile::remove(d.ctx().paths.AnalysisCfgPath);
    d.model.CarMassTxt = QStringLiteral("950");
    // With the analysis configuration file removed, Ok stores nothing, keeps Car1Mass at 900 and
    // returns false, so the dialog stays open.
    EXPECT_FALSE(d.model.Okaybtn_Click());
    EXPECT_EQ(d.number("Car1Mass"), 900.0f);
    EXPECT_EQ(d.notices(),
              QStringList{"The configuration files cannot be written, your changes have not been saved"});
}

TEST(LocalKm60CarOptions, UpdateFromMeterCopiesTheFourVehiclesAndReloads)
{
    Dialog d;
    d.setText("Car1Mass", "1");
    d.model.CarNumberCmbo_Click(3);
    d.model.CarNameTxt = QStringLiteral("typed, not stored");
    // The update replaces the keys of all four vehicles with the meter's values, overwriting the
    // preset Car1Mass of 1, discards the typed name, closes the port and reloads at vehicle 1.
    d.model.UpdateFromMeterBtn_Click();
    EXPECT_TRUE(d.notices().isEmpty());
    EXPECT_FALSE(d.model.busy());
    EXPECT_FALSE(d.port.isOpen());

    EXPECT_EQ(d.text("Car0Name"), QStringLiteral("Car 1           "));
    EXPECT_EQ(d.number("Car1Mass"), 1500.0f);
    EXPECT_EQ(d.number("Car1Cda"), 0.75f);
    EXPECT_EQ(d.number("Car1RollFactor"), 0.02f);
    EXPECT_EQ(d.number("Car1TiltFactor"), 0.03f);
    EXPECT_EQ(d.number("Car1RollRes"), 0.015f);
    EXPECT_EQ(d.number("Car2Cda"), 100.0f) << "as the meter holds it";
    EXPECT_EQ(d.text("Car3Name"), QStringLiteral("A B C           ")) << "the quote and the CR as spaces";

    // The list is back on "Vehicle 1", showing the keys just written.
    EXPECT_EQ(d.model.CarNumberIndex, 0);
    EXPECT_EQ(d.model.CarNameTxt, QStringLiteral("Car 1           "));
    d.model.CarNumberCmbo_Click(1);
    EXPECT_EQ(d.model.CarMassTxt, QStringLiteral("1500"));
    EXPECT_EQ(d.model.CarCdaTxt, QStringLiteral("0.75"));
    d.model.CarNumberCmbo_Click(2);
    EXPECT_EQ(d.model.CarCdaTxt, QStringLiteral("100"));
    // The next Ok stores the shown vehicle within the dialog's bounds.
    EXPECT_TRUE(d.model.Okaybtn_Click());
    // The copy kept vehicle 3's CdA of 100, but storing it through the dialog clamps it to 65.535.
    EXPECT_EQ(d.number("Car2Cda"), 65.535f);
}

TEST(LocalKm60CarOptions, AMeterThatFailsChangesNoKey)
{
    struct Case {
        const char *what;
        QByteArray dump;
        bool connects;
        QStringList notices;
    };
    QByteArray badCheck = dumpOf(Dialog::image());
    // Changing this one byte makes the line holding address 200 fail its check.
    badCheck[200] = char(badCheck[200] + 1);
    const Case cases[] = {
        {"no answer", QByteArray(), true, {kCommsError}},
        {"a dump cut short", dumpOf(Dialog::image()).left(100), true, {kCommsError}},
        {"a line that fails its check", badCheck, true, {kCommsError}},
        {"no connection", dumpOf(Dialog::image()), false,
         {"The serial port is not available, or has been locked by another application"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d;
        d.meter.dump = c.dump;
        if (!c.connects)
            d.port.openable.clear();
        // The key is set before the update, so each case can see that it is left alone.
        d.setText("Car1Name", "Kept            ");
        d.model.CarNumberCmbo_Click(1);
        d.model.UpdateFromMeterBtn_Click();
        EXPECT_EQ(d.notices(), c.notices);
        EXPECT_EQ(d.text("Car1Name"), QStringLiteral("Kept            "));
        EXPECT_EQ(d.number("Car1Mass"), 0.0f);
        // Whatever the failure, the list is reloaded at vehicle 1 and the port closed, while
        // Car1Mass stays unset and reads 0.
        EXPECT_EQ(d.model.CarNumberIndex, 0) << "reloaded in every case";
        EXPECT_FALSE(d.port.isOpen());
    }
}
