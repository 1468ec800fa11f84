/*
 * Checks the meter set-up model against the meter's 256-byte memory map: a typed value must land
 * in the right bytes, scaled and clamped, and read back as the dialog then shows it. Each check
 * opens a fresh model on a meter holding an image and edits fields. It stores them with
 * GetSetKm60Options(true) into the model's dump, reads the data bytes back through ReadByte, then
 * loads the fields again with GetSetKm60Options(false). Further tests pin each tick box and unit
 * button to one bit, require a store to keep every byte and bit outside the named fields, and
 * cover the byte and dump-index helpers.
 */
#include "TestMeter.h"

#include "comms/Km60Config.h"
#include "comms/MeterMemoryMap.h"
#include "common/KvError.h"

#include <gtest/gtest.h>

namespace {

// The set-up dialog's model opened on a meter holding the image.
struct Opened : MeterLink {
    // The meter is given the dump built from the image before Form_activate runs, and that call is
    // expected to succeed; the default image comes from meterImage().
    explicit Opened(const QByteArray &image = meterImage()) : model(link)
    {
        tc.setDebug(false);
        meter.dump = dumpOf(image);
        EXPECT_TRUE(model.Form_activate());
    }
    // Returns the 256 data bytes of the model's dump in address order; ReadByte maps each address
    // past the dump's check bytes, so comparisons see data only.
    QByteArray image() const
    {
        QByteArray out;
        for (int a = 0; a < 256; ++a)
            out.append(char(ReadByte(model.memDump, a)));
        return out;
    }
    Km60Config model;
};

} // namespace

// Each row: what the user types, the bytes stored, what the dialog then shows.
TEST(MeterMemoryMap, TypedValueToBytesToShownValue)
{
    using Field = QString Km60Config::*;
    // One row holds the edit, the first data address it touches, the bytes expected there, and the
    // field and text read back afterwards.
    struct Case {
        const char *what;
        std::function<void(Km60Config &)> edit;
        int address;
        QByteArray stored;
        Field field;
        QString shown;
    };
    // Builds an edit that types text into one field of the model, as the user would.
    const auto typing = [](Field f, const char *text) {
        return [f, text](Km60Config &m) { m.*f = QString::fromUtf8(text); };
    };
    // Worked rows: a start of 57 is cut to 50 and stored as 500 (0x01F4); 70000 caps at 65500
    // (0xFFDC), shown 6550; an end of 60 is raised to 70, above the start; the interval is kept in
    // hundredths, so 2.55 is 0xFF and a comma counts as a point; power-off clamps to 1..255 and
    // drops decimals; CdA is in hundredths over two bytes; the name is space-padded or cut to 16
    // bytes, and characters outside its one-byte set become '?'.
    const Case cases[] = {
        {"start 57", typing(&Km60Config::StartSpeedTxt, "57"), 14, bytes({0x01, 0xF4}), &Km60Config::StartSpeedTxt,
         "50"},
        {"start and end 60",
         [](Km60Config &m) { m.StartSpeedTxt = m.EndSpeedTxt = QStringLiteral("60"); }, 14,
         bytes({0x02, 0x58, 0x02, 0xBC}), &Km60Config::EndSpeedTxt, "70"},
        {"start 70000", typing(&Km60Config::StartSpeedTxt, "70000"), 14, bytes({0xFF, 0xDC}),
         &Km60Config::StartSpeedTxt, "6550"},
        {"end of no number", typing(&Km60Config::EndSpeedTxt, "fast"), 16, bytes({0x00, 0x64}),
         &Km60Config::EndSpeedTxt, "10"},
        {"distance 1234", typing(&Km60Config::DistanceTxt, "1234"), 18, bytes({0x04, 0xCE}), &Km60Config::DistanceTxt,
         "1230"},
        {"distance 99999", typing(&Km60Config::DistanceTxt, "99999"), 18, bytes({0xFF, 0xFA}),
         &Km60Config::DistanceTxt, "65530"},
        {"trigger 3", typing(&Km60Config::TrigValueTxt, "3"), 20, bytes({0x00, 0xC8}), &Km60Config::TrigValueTxt, "2"},
        {"trigger -1", typing(&Km60Config::TrigValueTxt, "-1"), 20, bytes({0x00, 0x00}), &Km60Config::TrigValueTxt,
         "0"},
        {"interval 2.55", typing(&Km60Config::SampleIntervalTxt, "2.55"), 26, bytes({0xFF}),
         &Km60Config::SampleIntervalTxt, "2.55"},
        {"interval 0,07", typing(&Km60Config::SampleIntervalTxt, "0,07"), 26, bytes({0x07}),
         &Km60Config::SampleIntervalTxt, "0.07"},
        {"power-off 0", typing(&Km60Config::AutoPowerTxt, "0"), 36, bytes({0x01}), &Km60Config::AutoPowerTxt, "1"},
        {"power-off 300", typing(&Km60Config::AutoPowerTxt, "300"), 36, bytes({0xFF}), &Km60Config::AutoPowerTxt,
         "255"},
        {"power-off 12.7", typing(&Km60Config::AutoPowerTxt, "12.7"), 36, bytes({0x0C}), &Km60Config::AutoPowerTxt,
         "12"},
        {"roll 0.255", typing(&Km60Config::CarRollTxt, "0.255"), 146, bytes({0xFF}), &Km60Config::CarRollTxt, "0.255"},
        {"tilt 1", typing(&Km60Config::CarTiltTxt, "1"), 147, bytes({0xFF}), &Km60Config::CarTiltTxt, "0.255"},
        {"CdA 0.57", typing(&Km60Config::CarCdaTxt, "0.57"), 148, bytes({0x00, 0x39}), &Km60Config::CarCdaTxt, "0.57"},
        {"CdA 1000", typing(&Km60Config::CarCdaTxt, "1000"), 148, bytes({0xFF, 0xFF}), &Km60Config::CarCdaTxt,
         "655.35"},
        {"rolling 0.015", typing(&Km60Config::CarRollingTxt, "0.015"), 150, bytes({0x0F}),
         &Km60Config::CarRollingTxt, "0.015"},
        {"smoothing -2", typing(&Km60Config::CarSmoothingTxt, "-2"), 151, bytes({0x00}),
         &Km60Config::CarSmoothingTxt, "0"},
        {"mass 1500 kg", typing(&Km60Config::CarMassTxt, "1500"), 144, bytes({0x05, 0xDC}), &Km60Config::CarMassTxt,
         "1500"},
        {"mass 3000 lb",
         [](Km60Config &m) {
             // With the lb button on, the mass box is read in pounds: 3000 lb is stored as 1360 kg
             // (0x0550), which shows back as 2998 lb.
             m.LbOption_Click();
             m.CarMassTxt = QStringLiteral("3000");
         },
         144, bytes({0x05, 0x50}), &Km60Config::CarMassTxt, "2998"},
        {"name of 3", typing(&Km60Config::CarNameTxt, "abc"), 128, QByteArray("abc             "),
         &Km60Config::CarNameTxt, "abc             "},
        {"name of 20", typing(&Km60Config::CarNameTxt, "ABCDEFGHIJKLMNOPQRST"), 128, QByteArray("ABCDEFGHIJKLMNOP"),
         &Km60Config::CarNameTxt, "ABCDEFGHIJKLMNOP"},
        {"name outside the set", typing(&Km60Config::CarNameTxt, "\u20AC\U0001D11E\u0436\u00E9"), 128,
         bytes({0x80, '?', '?', 0xE9}) + QByteArray(12, ' '), &Km60Config::CarNameTxt,
         QString::fromUtf8("\u20AC??\u00E9") + QString(12, QLatin1Char(' '))},
    };
    // Each row gets its own fixture, so no edit carries over into the next row.
    for (const Case &c : cases) {
        Opened f;
        c.edit(f.model);
        // Store first, then compare the bytes at the row's address as hex text, so a mismatch
        // prints readable bytes.
        f.model.GetSetKm60Options(true);
        EXPECT_EQ(f.image().mid(c.address, c.stored.size()).toHex(' '), c.stored.toHex(' ')) << c.what;
        // Loading the fields back from the stored bytes gives what the dialog shows, which can
        // differ from what was typed once scaling and clamping apply.
        f.model.GetSetKm60Options(false);
        EXPECT_EQ(f.model.*c.field, c.shown) << c.what;
    }
}

// For each of the sixteen controls, flipping it alone must flip exactly its own bit in the stored
// image, and loading must read the control back from that bit.
TEST(MeterMemoryMap, EveryTickAndUnitButtonOwnsOneBit)
{
    struct Bit {
        int address, bit;
    };
    // Check boxes 0 to 11, then the kph, km, kW and lb buttons.
    const Bit bits[] = {{27, 6}, {28, 0}, {28, 1}, {27, 1}, {27, 5}, {28, 5}, {27, 7}, {28, 4},
                        {27, 2}, {28, 6}, {30, 7}, {41, 0}, {30, 1}, {30, 2}, {30, 3}, {30, 4}};
    for (int i = 0; i < 16; ++i) {
        Opened f;
        const QByteArray before = f.image();
        Km60Config &m = f.model;
        // A pointer to the chosen control lets one loop flip a tick box or a unit button alike.
        bool *flip = i < 12 ? &m.ConfigurationChk[size_t(i)]
                            : std::array<bool *, 4>{&m.KphOption, &m.KmOption, &m.KwOption, &m.LbOption}[size_t(i - 12)];
        *flip = !*flip;
        m.GetSetKm60Options(true);
        QByteArray expected = before;
        // The expected image is the one read before the store, with only this control's bit
        // inverted.
        expected[bits[i].address] = char(uint8_t(before[bits[i].address]) ^ (1 << bits[i].bit));
        if (flip == &m.LbOption) // the mass box is now read in pounds
            expected.replace(144, 2, f.image().mid(144, 2));
        EXPECT_EQ(f.image(), expected) << "control " << i;
        m.GetSetKm60Options(false);
        // The control as loaded must match the bit's value in the expected image.
        EXPECT_EQ(*flip, ((uint8_t(expected[bits[i].address]) >> bits[i].bit) & 1) != 0) << "control " << i;
    }
    Opened f;
    // The caption of box 8 is compared letter for letter with the text the model holds.
    EXPECT_EQ(f.model.ConfigurationChkCaption[8], QStringLiteral("Enable reation timer in time over distance mode"));
}

// A store must keep everything the dialog does not name: first with no edits at all, then with
// every control and box changed.
TEST(MeterMemoryMap, StoreLeavesUnnamedBytesAndBitsAsRead)
{
    Opened f;
    const QByteArray before = f.image();
    Km60Config &m = f.model;
    m.GetSetKm60Options(true);
    EXPECT_EQ(f.image(), before) << "a store without edits gives back the image";

    // Every field edited, vehicle 1 among the vehicles.
    for (bool &tick : m.ConfigurationChk)
        tick = !tick;
    m.KphOption = !m.KphOption;
    m.KmOption = !m.KmOption;
    m.KwOption = !m.KwOption;
    m.LbOption = !m.LbOption;
    // The same text in every box runs each field's parsing and clamping; only which bits change
    // matters here, not the values.
    for (QString *box : {&m.StartSpeedTxt, &m.EndSpeedTxt, &m.DistanceTxt, &m.TrigValueTxt, &m.SampleIntervalTxt,
                         &m.AutoPowerTxt, &m.CarMassTxt, &m.CarRollTxt, &m.CarTiltTxt, &m.CarCdaTxt, &m.CarRollingTxt,
                         &m.CarSmoothingTxt})
        *box = QStringLiteral("0.123");
    m.CarNameTxt = QStringLiteral("x");
    m.GetSetKm60Options(true);

    // The bits each byte may change; 0xFF: the whole byte is named.
    std::array<uint8_t, 256> named{};
    // Bytes 14 to 21, 26 and 36 hold whole numeric fields; the masks below keep just the bits of
    // the tick boxes and unit buttons.
    for (int a : {14, 15, 16, 17, 18, 19, 20, 21, 26, 36})
        named[size_t(a)] = 0xFF;
    named[27] = 0xE6; // bits 1, 2, 5, 6, 7
    named[28] = 0x73; // bits 0, 1, 4, 5, 6
    named[30] = 0x9E; // bits 1 to 4 and 7
    named[41] = 0x01;
    // Addresses 128 to 151 hold the vehicle: name, mass, roll, tilt, CdA, rolling and smoothing.
    for (int a = 128; a < 128 + 24; ++a)
        named[size_t(a)] = 0xFF;
    const QByteArray after = f.image();
    // Masking both sides with the complement leaves only unnamed bits, so any change outside the
    // fields fails at its address.
    for (int a = 0; a < 256; ++a)
        EXPECT_EQ(uint8_t(after[a]) & ~named[size_t(a)], uint8_t(before[a]) & ~named[size_t(a)]) << "address " << a;
}

TEST(MeterMemoryMap, BytesOfNumbersAndDumpIndices)
{
    // Byte n of a number counts from the low end: 1500 is 0x05DC, so byte 1 is 5 and byte 0 is 220
    // (0xDC).
    EXPECT_EQ(GetByte(1500, 1), 5);
    EXPECT_EQ(GetByte(1500, 0), 220);
    EXPECT_EQ(GetByte(0x123456, 2), 0x12);
    // Each 16-byte line of the dump is followed by its check byte, so address a sits at a + a /
    // 16: 100 maps to 106 and 255 to 270.
    EXPECT_EQ(dumpIndex(0), 0);
    EXPECT_EQ(dumpIndex(16), 17);
    EXPECT_EQ(dumpIndex(100), 106);
    EXPECT_EQ(dumpIndex(255), 270);

    MemDump d{};
    d[106] = 0x42;
    d[271] = 0x99; // the last check byte: no data address reaches it
    // ReadByte and WriteByte go through that mapping, and writing address 255 leaves index 271
    // untouched.
    EXPECT_EQ(ReadByte(d, 100), 0x42);
    WriteByte(d, 255, 7);
    EXPECT_EQ(d[270], 7);
    EXPECT_EQ(d[271], 0x99);
    // Addresses outside 0 to 255 throw KvError instead of touching the dump.
    EXPECT_THROW(ReadByte(d, 256), KvError);
    EXPECT_THROW(WriteByte(d, -1, 0), KvError);

    // A vehicle number without a record reads and writes nothing.
    Km60Vehicle v;
    v.Name = QStringLiteral("none");
    const MemDump before = d;
    // VehicleData returns false for numbers 4 and -1 in both directions, with the dump and the
    // vehicle unchanged.
    EXPECT_FALSE(VehicleData(d, 4, v, true));
    EXPECT_FALSE(VehicleData(d, -1, v, false));
    EXPECT_EQ(d, before);
    EXPECT_EQ(v.Name, QStringLiteral("none"));
}
