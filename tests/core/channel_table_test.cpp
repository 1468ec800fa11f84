/*
 * Tests how SetAvailableVars fills the ChannelTable for a build: which channels each family and
 * vehicle offers, and which become active from analysis-config keys. It also checks the columns
 * that active channels take and the serial and user channels added from a conversion component and
 * the user-vars file. The helpers list the available indices and build expected index lists;
 * setKey writes a number into the analysis config before SetAvailableVars reads it. The
 * UserVarsFile tests check the fixed-size record format shared by parseUserVars and userVarsBytes.
 */
#include "core/ChannelTable.h"

#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Collects each index below ch::Count whose entry is marked available, in ascending order.
std::vector<int> available(const ChannelTable &t)
{
    std::vector<int> out;
    for (int i = 0; i < ch::Count; ++i)
        if (t.entry(i).Available)
            out.push_back(i);
    return out;
}

// Inclusive at both ends: range(1, 5) gives 1, 2, 3, 4, 5.
std::vector<int> range(int a, int b)
{
    std::vector<int> v;
    for (int i = a; i <= b; ++i)
        v.push_back(i);
    return v;
}

// Concatenates the parts in the order given, so expected lists must be written in ascending order
// to match available().
std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto &p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// ASSERT inside a void helper only returns from the helper, so the calling test carries on after a
// failed write.
void setKey(TestContext &t, const QString &key, float value)
{
    ASSERT_TRUE(SetConfig(t.ctx(), t.ctx().paths.AnalysisCfgPath, key, value));
}

} // namespace

TEST(SetAvailableVars, NumVarsWithNoActivationKeys)
{
    // NumVars with no activation keys set differs by build: a KM60 car gives 6, a KW60 car 7, and
    // a TK40 boat 6.
    const struct { Family f; Vehicle v; int numVars; } cases[] = {
        {Family::KM60, Vehicle::Car, 6},  {Family::KW60, Vehicle::Car, 7}, {Family::TK7, Vehicle::Car, 8},
        {Family::TK40, Vehicle::Car, 8},  {Family::TK40, Vehicle::Boat, 6}, {Family::TK7, Vehicle::Kart, 8},
        {Family::KM60, Vehicle::Kart, 6}, {Family::TK40, Vehicle::Bike, 8},
    };
    for (const auto &c : cases) {
        TestContext t(c.f, c.v);
        SetAvailableVars(t.ctx());
        EXPECT_EQ(t.ctx().vars.NumVars, c.numVars) << familyPrefix(c.f).toStdString() << int(c.v);
    }
}

TEST(SetAvailableVars, AvailableChannelsPerBuild)
{
    {
        TestContext t(Family::KM60, Vehicle::Car);
        SetAvailableVars(t.ctx());
        EXPECT_EQ(available(t.ctx().vars), join({range(1, 5), {7, 8}, range(11, 16), {21, 22}, range(47, 49)}));
        EXPECT_EQ(t.ctx().vars.entry(8).Name, "Speed [kph]");
    }
    {
        TestContext t(Family::TK7, Vehicle::Kart);
        SetAvailableVars(t.ctx());
        const ChannelTable &v = t.ctx().vars;
        // On a TK7 kart, channel 7 keeps its mph name but is not offered. Channel 8 carries speed
        // in kph and is already active with no keys set.
        EXPECT_FALSE(v.entry(7).Available);
        EXPECT_EQ(v.entry(7).Name, "GPS Speed [mph]");
        EXPECT_TRUE(v.entry(8).Available);
        EXPECT_TRUE(v.entry(8).Active);
        EXPECT_EQ(v.entry(8).Name, "GPS Speed [kph]");
        EXPECT_EQ(available(v), join({range(1, 6), {8}, range(11, 14), range(21, 24), range(29, 36), range(38, 42),
                                      {46, 47, 48, 49, 51}}));
    }
    {
        TestContext t(Family::TK40, Vehicle::Boat);
        SetAvailableVars(t.ctx());
        const ChannelTable &v = t.ctx().vars;
        EXPECT_EQ(v.entry(8).Name, "Speed [kph]") << "no wheel speed in a boat build";
        EXPECT_EQ(available(v), join({range(1, 8), range(11, 14), range(21, 25), {27, 37, 45, 47, 48, 49}}));
    }
}

TEST(SetAvailableVars, WheelSpeedKeepsItsColumnButIsNeverOffered)
{
    TestContext t(Family::TK40, Vehicle::Car);
    // The -1 key makes channel 9 active although the finished table does not offer it; channel 10
    // is active the same way, and NumVars goes from 8 to 9.
    setKey(t, "Wheel Speed [mph]", -1);
    SetAvailableVars(t.ctx());
    const ChannelTable &v = t.ctx().vars;
    EXPECT_FALSE(v.entry(10).Available);
    EXPECT_TRUE(v.entry(10).Active);
    EXPECT_TRUE(v.entry(9).Active) << "the key was read while the channel was still available";
    EXPECT_FALSE(v.entry(9).Available);
    EXPECT_TRUE(v.entry(42).Active);
    EXPECT_EQ(v.NumVars, 9);
}

TEST(SetAvailableVars, OnlyMinusOneActivatesAndDependenciesFollow)
{
    TestContext t(Family::TK40, Vehicle::Car);
    // Both 1 and "on" leave their channels off, because only -1 activates. The gear and position
    // keys pull in the channels they depend on, and a key for a channel this family lacks does
    // nothing.
    setKey(t, "Accel Total [g]", 1);
    ASSERT_TRUE(SetConfigString(t.ctx(), t.ctx().paths.AnalysisCfgPath, "Distance [m]", "on"));
    setKey(t, "Gear [-]", -1);
    setKey(t, "Position Y [m]", -1);
    setKey(t, "Sat Count [-]", -1);
    setKey(t, "Frequency 1 [Hz]", -1); // not in this family
    SetAvailableVars(t.ctx());
    const ChannelTable &v = t.ctx().vars;
    EXPECT_FALSE(v.active(5));
    EXPECT_FALSE(v.active(13));
    EXPECT_TRUE(v.active(19));
    EXPECT_TRUE(v.active(6)) << "gear needs engine speed";
    EXPECT_TRUE(v.active(21)) << "X and Y go together";
    EXPECT_TRUE(v.active(22));
    EXPECT_TRUE(v.active(45));
    EXPECT_FALSE(v.active(38));
}

TEST(SetAvailableVars, ActiveChannelsOwnColumnsInOrderAndTheRestShareTheLast)
{
    TestContext t(Family::TK40, Vehicle::Car);
    setKey(t, "Engine Speed [rpm]", -1);
    setKey(t, "Vehicle Heading [Deg]", -1);
    SetAvailableVars(t.ctx());
    const ChannelTable &v = t.ctx().vars;
    // Active: 1 2 4 6 8 10 11 42 47 -> columns 0..8, no data 9.
    const int order[] = {1, 2, 4, 6, 8, 10, 11, 42, 47};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(v.column(order[k]), k) << order[k];
    EXPECT_EQ(v.NumVars, 10);
    EXPECT_EQ(v.noDataColumn(), 9);
    // The inactive channel 3 and an index far past the table both map to the shared no-data column
    // 9.
    EXPECT_EQ(v.column(3), 9);
    EXPECT_EQ(v.column(150), 9);
    EXPECT_EQ(v.FindVar("GPS Speed [kph]"), 8);
    // FindVar gives 201 when nothing matches, including for the no-data name and an empty name.
    EXPECT_EQ(v.FindVar("*No Data*"), 201);
    EXPECT_EQ(v.FindVar(""), 201);
    EXPECT_EQ(v.FindVar("speed [kph]"), 201);
    // FindVarIndex gives a column rather than a channel: Engine Speed is channel 6, the fourth
    // active channel, so its column is 3. An inactive or unknown name gives the no-data column 9.
    EXPECT_EQ(v.FindVarIndex("Engine Speed [rpm]"), 3);
    EXPECT_EQ(v.FindVarIndex("Accel Total [g]"), 9) << "inactive";
    EXPECT_EQ(v.FindVarIndex("Misspelt"), 9);
}

TEST(SetAvailableVars, SerialChannelsFromTheComponent)
{
    QStringList names;
    // The 48 names fill channels 51 to 98 as S:Ser0 to S:Ser47, and channel 99 stays unnamed.
    for (int i = 0; i < 48; ++i)
        names << QStringLiteral("Ser%1").arg(i);
    BuiltInSerialConversionFactory component(names);
    TestContext t(Family::TK7, Vehicle::Car);
    t.ctx().serialConversion = &component;
    // S:Ser3 lands on channel 54, which is 51 + 3, and this key activates it.
    setKey(t, "S:Ser3", -1);
    SetAvailableVars(t.ctx());
    const ChannelTable &v = t.ctx().vars;
    EXPECT_EQ(v.entry(51).Name, "S:Ser0");
    EXPECT_EQ(v.entry(98).Name, "S:Ser47");
    EXPECT_TRUE(v.entry(98).Available);
    EXPECT_TRUE(v.entry(99).Name.isEmpty());
    EXPECT_TRUE(v.active(54));

    // Without a component, channel 51 keeps its own serial-bytes name.
    TestContext none(Family::TK7, Vehicle::Car);
    SetAvailableVars(none.ctx());
    EXPECT_EQ(none.ctx().vars.entry(51).Name, "Serial Bytes Rx [-]");

    TestContext tk40(Family::TK40, Vehicle::Car);
    tk40.ctx().serialConversion = &component;
    SetAvailableVars(tk40.ctx());
    EXPECT_TRUE(tk40.ctx().vars.entry(52).Name.isEmpty()) << "serial channels only in TK7 and KW60 builds";
}

TEST(SetAvailableVars, UserChannelsSkipEmptyNamesAndStopAtAHundred)
{
    TestContext t(Family::KM60, Vehicle::Car);
    std::vector<UserVarDefinition> defs;
    // The empty-named first definition is skipped, so U0 lands on channel 100. The next 100 fill
    // channels 100 to 199, and U100 and Dup are dropped.
    defs.push_back({"", "1", false});
    for (int i = 0; i < 101; ++i)
        defs.push_back({QStringLiteral("U%1").arg(i), "VAR_01*2", false});
    defs.push_back({"Dup", "1", false});
    QFile f(t.ctx().paths.UserVarsCfgPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(userVarsBytes(defs));
    f.close();
    // U:U1 is channel 101; only that channel is activated, not its neighbour.
    setKey(t, "U:U1", -1);
    SetAvailableVars(t.ctx());
    const ChannelTable &v = t.ctx().vars;
    EXPECT_EQ(v.entry(100).Name, "U:U0");
    EXPECT_EQ(v.entry(199).Name, "U:U99");
    EXPECT_EQ(v.FindVar("U:U100"), 201) << "the 101st definition is ignored";
    EXPECT_TRUE(v.active(101));
    EXPECT_FALSE(v.active(100));
}

TEST(UserVarsFile, DamagedLengthsStayInsideTheirRecord)
{
    // Three records of filler; the first claims a name length of 65535, low byte first.
    QByteArray bytes(3 * kUserVarRecordBytes, 'x');
    bytes[0] = char(0xFF); // name length 65535
    bytes[1] = char(0xFF);
    // The second record claims a length of 3.
    bytes[kUserVarRecordBytes] = 3;
    bytes[kUserVarRecordBytes + 1] = 0;
    // After the chop only one definition parses. Its name is capped at the 126 bytes its record
    // can hold, and the formula keeps the 3 bytes it claims.
    bytes.chop(200); // the flag record and part of the formula are missing
    const auto defs = parseUserVars(bytes);
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].Name, QString(126, 'x'));
    EXPECT_EQ(defs[0].Formula.size(), 3);
}

TEST(UserVarsFile, WritesThreeRecordsPerDefinitionAndReadsThemBack)
{
    const std::vector<UserVarDefinition> defs{{"Ratio", "VAR_06/VAR_08", false}, {"Empty", "", false}};
    const QByteArray bytes = userVarsBytes(defs);
    // Each definition takes 384 bytes, written as three records.
    ASSERT_EQ(bytes.size(), 2 * 384);
    // A record begins with a two-byte little-endian length followed by the text: 5, 0, then
    // "Ratio".
    EXPECT_EQ(bytes.mid(0, 7), QByteArray("\x05\x00Ratio", 7));
    const auto back = parseUserVars(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Formula, "VAR_06/VAR_08");
    // An empty formula reads back as "0".
    EXPECT_EQ(back[1].Formula, "0");
}

TEST(SetAvailableVars, WrongHardwareIsReportedAndOnlyAlwaysOnChannelsRemain)
{
    TestContext t(Family::TK40, Vehicle::Car);
    // A second family flag makes the hardware invalid: one message is shown and only channels 1,
    // 2, 4, 8 and 11 stay available.
    t.ctx().flags.HardwareKM60 = true; // two families
    SetAvailableVars(t.ctx());
    EXPECT_EQ(t.prompts().texts(), QStringList{"The hardware has been incorrectly specified, cannot continue"});
    EXPECT_EQ(available(t.ctx().vars), (std::vector<int>{1, 2, 4, 8, 11}));
}
