/*
 * Tests the TK40 decoder on 8-byte records built in memory by plainRecords, rec and putGpsBlock.
 * Each record set is appended as a run, and the channels are read back with value(). The fixture
 * clears the store before each test, so runs and rows are numbered from 1. Its decode wipes the
 * run's rows and calls ConvertRawToRunData_TK40 alone, so no later processing step changes the
 * results. The tests cover the digital and acceleration bits, analogue spans, the wheel and engine
 * pulse timers, and GPS blocks. For the GPS blocks they check the text layout, field parsing
 * against the string routines, reserved rows, fix validation and placement, satellite-count fill,
 * notes and progress marks.
 */
#include "processing/Tk40Decoder.h"

#include "common/Cp1252.h"
#include "common/MathRoutines.h"
#include "core/ChannelTable.h"
#include "processing/GpsMaths.h"
#include "processing/ProcessDriver.h"
#include "support/TestContext.h"
#include "Tk40Runs.h"

#include <QFile>
#include <QStringList>
#include <bit>
#include <cstring>
#include <gtest/gtest.h>

using namespace tk40;

namespace {

// Starts from an all-zero record and sets only the listed offsets; a later pair for the same
// offset overwrites an earlier one.
Record rec(std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    Record r{};
    for (auto [offset, v] : bytes)
        r[size_t(offset)] = v;
    return r;
}

class Tk40DecoderTest : public ::testing::Test {
protected:
    TestContext t{Family::TK40};
    AppContext &ctx() { return t.ctx(); }
    // An empty store before every test, so the first run appended is run 1 starting at row 1.
    void SetUp() override { ClearCurrentRun(ctx(), true); }
    void carOptions(const QByteArray &lines)
    {
        // Writes the raw lines as the whole car configuration file, replacing any options already
        // there.
        QFile f(ctx().paths.CarCfgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
    }
    // One run of the records, decoded alone (the GPS speed step would fill
    // the rows between fixes).
    void decode(const Records &recs, Record header = {})
    {
        appendRun(ctx(), recs, header);
        // Wiping first means a row the decoder does not write reads as cleared rather than as a
        // leftover from an earlier decode in the same test.
        WipeRunData(ctx(), ctx().store.NumRuns);
        ConvertRawToRunData_TK40(ctx(), ctx().store.NumRuns);
    }
};

} // namespace

TEST_F(Tk40DecoderTest, DigitalInputFeedsTheBeaconToo)
{
    activate(ctx(), {"Digital Ch 1 [-]"});
    // Kept among the first ten records: 0x7F has the GPS flag bit set.
    const struct { uint8_t offset2; float expected; } cases[] = {{0x80, 1}, {0x7F, 0}, {0xFF, 1}, {0x00, 0}};
    Records recs = plainRecords(20);
    for (size_t k = 0; k < std::size(cases); ++k)
        recs[k][2] = cases[k].offset2;
    decode(recs);
    for (size_t k = 0; k < std::size(cases); ++k) {
        // Record k of the first run lands on row k + 1.
        EXPECT_EQ(value(ctx(), ch::DigitalCh1, int32_t(k) + 1), cases[k].expected) << k;
        EXPECT_EQ(value(ctx(), ch::Beacon, int32_t(k) + 1), cases[k].expected) << k;
    }
}

TEST_F(Tk40DecoderTest, AccelerationsHaveOppositeSignSenses)
{
    // Bytes 3 and 4 give 256ths of a g. In byte 7 the cases use 0x10 for the longitudinal whole g
    // and 0x20 for its sign. They use 0x40 for the lateral whole g and 0x80 for its sign. The last
    // case has 0x90, which gives positive lateral with no whole g and positive longitudinal with
    // one.
    const struct { uint8_t off3, off4, off7; float lon, lat; } cases[] = {
        {0x40, 0x00, 0x10, 1.25f, -0.0f},  // longitudinal sign bit clear: positive
        {0x40, 0x00, 0x30, -1.25f, -0.0f}, // set: negative
        {0x00, 0x80, 0xC0, 0.0f, 1.5f},    // lateral sign bit set: positive
        {0x00, 0x80, 0x40, 0.0f, -1.5f},   // clear: negative
        {0xFF, 0xFF, 0x90, 255 / 256.0f + 1, 255 / 256.0f},
    };
    Records recs = plainRecords(20);
    for (size_t k = 0; k < std::size(cases); ++k)
        recs[k] = rec({{3, cases[k].off3}, {4, cases[k].off4}, {7, cases[k].off7}});
    decode(recs);
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_NEAR(value(ctx(), ch::AccelLong, int32_t(k) + 1), cases[k].lon, 1e-6) << k;
        EXPECT_NEAR(value(ctx(), ch::AccelLat, int32_t(k) + 1), cases[k].lat, 1e-6) << k;
    }
    const RawBytes &raw = ctx().store.RawData;
    // An index one past the last record reads as 0 rather than touching memory outside the
    // records.
    EXPECT_EQ(ExtractLongAccel(raw, raw.upper() + 1), 0.0f) << "beyond the last record";
    EXPECT_EQ(ExtractLatAccel(raw, raw.upper() + 1), 0.0f);
}

TEST_F(Tk40DecoderTest, AnalogueSpansComeFromHeaderByteFive)
{
    activate(ctx(), {"Analogue Ch 1 [V]", "Analogue Ch 2 [V]"});
    // Byte 0 holds 255, the full span, for channel 1; byte 1 holds 51, a fifth of the span, for
    // channel 2. Header bit 0x20 raises channel 1's span from 5 V to 12 V. Bit 0x40 raises channel
    // 2's reading from 1.0 V (51/255 × 5) to 2.4 V (51/255 × 12).
    const struct { uint8_t header5; float in1, in2; } cases[] = {
        {0x00, 5.0f, 1.0f}, {0x20, 12.0f, 1.0f}, {0x40, 5.0f, 2.4f}, {0x60, 12.0f, 2.4f}};
    for (const auto &c : cases) {
        Records recs = plainRecords(20);
        recs[3][0] = 255;
        recs[3][1] = 51;
        Record header{};
        header[4] = c.header5;
        decode(recs, header);
        // Runs accumulate across the loop without a clear, so the row is taken from this run's
        // start.
        const int32_t row = ctx().store.run(ctx().store.NumRuns).RunStart + 3;
        EXPECT_FLOAT_EQ(value(ctx(), ch::AnalogueCh1, row), c.in1) << int(c.header5);
        EXPECT_FLOAT_EQ(value(ctx(), ch::AnalogueCh2, row), c.in2) << int(c.header5);
    }
}

TEST(Tk40PulseTiming, InvalidCaptureKeepsTheWheelCountButDropsTheEngines)
{
    // Capture 76 * 8 * 32 = 19456 lies before the sample's first tick.
    const Record invalid = rec({{5, 76}, {6, 76}, {7, 0x05}});
    EXPECT_EQ(wheelCapture(invalid.data()).capture, 19456);
    WheelTiming wheel;
    EngineTiming engine;
    wheel.CalcWheelSpeed(invalid.data());
    // The last two arguments are 0, so engine speed uses its own capture, and 1 pulse per
    // revolution.
    engine.CalcRpm(invalid.data(), 0, 1);
    // The wheel still counts the pulse, with nothing left over; the engine timer counts none.
    EXPECT_EQ(wheel.lastCount, 1);
    EXPECT_EQ(wheel.lastRemainder, 0);
    EXPECT_EQ(engine.lastCount, 0);

    // Then offset 5 = 0xFF with low bits 7: capture 65504, 46017 ticks after
    // the previous pulse whose remainder was 0.
    const Record full = rec({{5, 0xFF}, {2, 0x70}, {7, 0x01}});
    EXPECT_EQ(wheelCapture(full.data()).capture, 65504);
    // 0xFF × 8 + 7 = 2047, and × 32 = 65504. The earlier pulse left a remainder of 0, so the
    // period is 65504 − 19487 = 46017 ticks.
    const double f = wheel.CalcWheelSpeed(full.data());
    EXPECT_DOUBLE_EQ(f, 1 / (46017 * kTick));
    EXPECT_NEAR(f, 100.1, 0.05);
}

TEST(Tk40PulseTiming, WheelFrequencyFallsOnlyToWhatTheTimeWithoutPulseAllows)
{
    WheelTiming wheel;
    // A sample ends at tick 65535, which is 19487 + 46048, so a capture at 65504 leaves 31 ticks
    // to the sample's end.
    const Record pulse = rec({{5, 0xFF}, {2, 0x70}, {7, 0x01}}); // remainder 31 ticks
    const Record none{};
    const double first = 1 / ((46017 + 46048) * kTick); // a fresh state counts one whole sample before
    // The frequency holds while the time since the last pulse is below the last period of 92065
    // ticks. That time is 31 + 46048 = 46079 after the first empty record and 92127 after the
    // second. From 92127 on, the speed is 1 over the elapsed time.
    const double expected[] = {first, first, first, 1 / ((31 + 2 * 46048) * kTick), 1 / ((31 + 3 * 46048) * kTick)};
    std::vector<double> got{wheel.CalcWheelSpeed(pulse.data())};
    for (int k = 0; k < 4; ++k)
        got.push_back(wheel.CalcWheelSpeed(none.data()));
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_DOUBLE_EQ(got[k], expected[k]) << k;
}

TEST(Tk40PulseTiming, EngineSpeedHoldsWithoutPulsesAndUsesTheWheelWhenAsked)
{
    // Engine capture (0x80 * 8 + 0) * 32 = 32768, one pulse; wheel capture 65504, two pulses.
    const Record r = rec({{6, 0x80}, {5, 0xFF}, {2, 0x70}, {7, 0x06}});
    EngineTiming engine;
    const double rpm = engine.CalcRpm(r.data(), 0, 2);
    // A fresh timer counts one whole sample before the pulse, so the period is 32768 − 19487 +
    // 46048 = 59329 ticks. The 2 pulses per revolution halve the rpm.
    EXPECT_DOUBLE_EQ(rpm, 60 / ((32768 - 19487 + 46048) * kTick) / 2);
    const Record none{};
    EXPECT_DOUBLE_EQ(engine.CalcRpm(none.data(), 0, 2), rpm);
    // Zero pulses per revolution give 0 rpm rather than a division by zero.
    EXPECT_DOUBLE_EQ(engine.CalcRpm(none.data(), 0, 0), 0.0) << "no pulses per revolution";

    EngineTiming fromWheel;
    // Passing 1 takes the wheel capture. Its two pulses split the 92065-tick span into two
    // periods.
    EXPECT_DOUBLE_EQ(fromWheel.CalcRpm(r.data(), 1, 1), 60 / ((65504 - 19487 + 46048) / 2.0 * kTick));
}

TEST_F(Tk40DecoderTest, PulseTimingStartsAfreshWithEveryRun)
{
    activate(ctx(), {"Engine Speed [rpm]"});
    // Circumference 2; both pulse counts are 0.
    carOptions("\"DrivenRollingCircVal\",\"2\"\r\n\"WheelPulsesRev\",\"0\"\r\n\"IgntionPulsesRev\",\"0\"\r\n");
    // A pulse on both inputs in every record, at tick 32768.
    Records recs(30, rec({{5, 0x80}, {6, 0x80}, {7, 0x05}}));
    appendRun(ctx(), recs);
    appendRun(ctx(), recs);
    // The full conversion runs for each run, so the per-run start of the pulse timers is what is
    // tested.
    ConvertRawToRunData(ctx(), 1);
    ConvertRawToRunData(ctx(), 2);
    const RunStore &s = ctx().store;
    // A first row equal in both runs is possible only if the timers are reset for every run;
    // otherwise run 2's first row would see a whole-sample period.
    const double firstHz = 1 / ((32768 - 19487 + 46048) * kTick);
    const double laterHz = 1 / (46048 * kTick); // a pulse every whole sample
    for (int r : {1, 2}) {
        const int32_t row = s.run(r).RunStart;
        // Pulses per revolution 0 read as 1; km/h = Hz / pulses * circumference * 3.6.
        EXPECT_FLOAT_EQ(value(ctx(), ch::WheelSpeedKph, row), float(firstHz * 2 * 3.6)) << r;
        EXPECT_FLOAT_EQ(value(ctx(), ch::EngineSpeed, row), float(firstHz * 60)) << r;
        EXPECT_FLOAT_EQ(value(ctx(), ch::WheelSpeedKph, row + 1), float(laterHz * 2 * 3.6)) << r;
    }
}

// An option with which the fastest pulses the timer can capture would give
// a speed no single holds counts as not set: a channel never holds infinity.
TEST_F(Tk40DecoderTest, OptionsNoChannelCouldHoldAreNotSet)
{
    activate(ctx(), {"Engine Speed [rpm]"});
    // Built as text, so the config reader parses numbers at the very edge of float range.
    const QByteArray huge = "34" + QByteArray(37, '0');              // 3.4e38
    const QByteArray tiny = "0." + QByteArray(37, '0') + "1";         // 1e-38
    const QByteArray large = "1" + QByteArray(30, '0');              // 1e30: kept
    const double hz = 1 / ((32768 - 19487 + 46048) * kTick);
    const struct {
        QByteArray circumference, pulses;
        double kph, rpm;
    } cases[] = {
        {huge, "1", 0, hz * 60},
        {"-" + huge, "1", 0, hz * 60},
        {"2", tiny, hz * 2 * 3.6, hz * 60},
        {large, "1", hz * 1e30 * 3.6, hz * 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.circumference.toStdString() + " " + c.pulses.toStdString());
        // Cleared each time, so every case decodes into run 1.
        ClearCurrentRun(ctx(), true);
        carOptions("\"DrivenRollingCircVal\",\"" + c.circumference + "\"\r\n\"IgntionPulsesRev\",\"" + c.pulses +
                   "\"\r\n");
        decode(Records(30, rec({{5, 0x80}, {6, 0x80}, {7, 0x05}})));
        const int32_t row = ctx().store.run(1).RunStart;
        EXPECT_FLOAT_EQ(value(ctx(), ch::WheelSpeedKph, row), float(c.kph));
        EXPECT_FLOAT_EQ(value(ctx(), ch::EngineSpeed, row), float(c.rpm));
    }
}

TEST(Tk40GpsBlock, TextRunsFromTheLastRecordToTheFirst)
{
    // ",123456,8,5130.2500,N,00007.5000,W,10.0,*" padded with blanks.
    const Record block[7] = {
        {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, {'*', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
        {',', 'W', ',', '1', '0', '.', '0', ','}, {'0', '0', '7', '.', '5', '0', '0', '0'},
        {'5', '0', '0', ',', 'N', ',', '0', '0'}, {'8', ',', '5', '1', '3', '0', '.', '2'},
        {',', '1', '2', '3', '4', '5', '6', ','},
    };
    RawBytes raw;
    raw.reset(RawLayout::Records);
    // Records are numbered from 1, so the block occupies records 1 to 7.
    ASSERT_TRUE(raw.resize(7));
    for (int k = 0; k < 7; ++k)
        std::copy(block[k].begin(), block[k].end(), raw.record(1 + k));
    // 7 records × 8 bytes = 56 characters. The sentence is 41 long, so 15 blanks follow.
    EXPECT_EQ(gpsBlockText(raw, 1), QStringLiteral(",123456,8,5130.2500,N,00007.5000,W,10.0,*") + QString(15, ' '));

    Records recs = plainRecords(8);
    // Writing at 0 leaves record 0 alone and fills records 1 to 7.
    putGpsBlock(recs, 0, ",123456,8,5130.2500,N,00007.5000,W,10.0,*");
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(recs[size_t(k) + 1], block[k]) << "the tests' block writer, record " << k;
}

// The sentence is read where it lies; every field must read as the string
// routines read the same text, to the last bit.
TEST(Tk40GpsBlock, FieldsReadAsTheStringRoutinesReadThem)
{
    // Empty, blank, signed, malformed, long, high-byte and tab inputs. Every case must agree with
    // ValidNumber and GetVal_NI.
    const char *const texts[] = {
        "", " ", "5130.2500", "-7.5", "00007.5000", "1.2.3", " 12 ", "1-2", ".5", "5.", "-0", "0.000",
        "0.0001234", "12345678901234567890123", "9007199254740993", "123456789012345678.5", "\x80", "12a", "\t1",
    };
    for (const char *t : texts) {
        const GpsField f{t, int(std::strlen(t))};
        const QString q = cp1252::decode(t, qsizetype(std::strlen(t)));
        EXPECT_EQ(f.isNumber(), kv::ValidNumber(q)) << t;
        // The values are compared bit for bit, so a −0 that came back as +0 would fail.
        EXPECT_EQ(std::bit_cast<uint64_t>(f.value()), std::bit_cast<uint64_t>(kv::GetVal_NI(q))) << t;
    }

    TestContext t(Family::TK40);
    // Includes bytes above 0x7F, so the field reader must decode them through cp1252 as the string
    // path does.
    const char *const satellites[] = {"", "0", "8", "@", "A", "V", "10", "\x88", "\xC1", "\xC1x", "\x80"};
    for (const char *text : satellites) {
        const GpsField f{text, int(std::strlen(text))};
        bool marked = false, markedToo = false;
        int32_t count = 0;
        ExtractSatCount(t.ctx(), cp1252::decode(text, qsizetype(std::strlen(text))), count, markedToo);
        EXPECT_EQ(satelliteCount(t.ctx(), f, marked), count) << text;
        EXPECT_EQ(marked, markedToo) << text;
    }

    for (const char *sentence : {",123456,8,5130.2500,N,00007.5000,W,10.0,*", "no commas", ",,,", "a,b,,c,d,e,f,g,h,i,j"}) {
        const GpsFields f(sentence, int(std::strlen(sentence)));
        const QStringList q = QString::fromLatin1(sentence).split(QLatin1Char(','));
        // The count includes empty fields, as split does: ",,," gives 4.
        ASSERT_EQ(f.count, q.size()) << sentence;
        // Only the first kKept fields are stored, so only those are compared.
        for (int k = 0; k < std::min<int>(f.count, GpsFields::kKept); ++k)
            EXPECT_EQ(f[k].toString(), q[k]) << sentence << ", field " << k;
    }
}

TEST_F(Tk40DecoderTest, GpsWindowAndBlockTestGiveTheRowsTheStoreReserved)
{
    activate(ctx(), {"Analogue Ch 1 [V]"});
    // Each accepted block removes its 7 records from the rows: 200 becomes 193, and three blocks
    // leave 179.
    const struct { std::vector<int> flagged; int rows; const char *why; } cases[] = {
        {{}, 200, "no block"},
        {{8}, 200, "a flag in the first nine records is a sample"},
        {{9}, 193, "the tenth record may flag a block"},
        {{189}, 193, "last block the window allows"},
        {{190}, 200, "too near the end"},
        {{12}, 193, "flag with record R - 8 clear"},
        {{5, 12}, 200, "record R - 8 flagged as well"},
        {{20, 60, 100}, 179, "three blocks"},
    };
    for (const auto &c : cases) {
        Records recs = plainRecords(200);
        for (int f : c.flagged)
            recs[size_t(f)][2] |= 1;
        // Marker values at both ends show that the first record lands on RunStart and the last on
        // RunEnd whatever blocks were removed.
        recs.front()[0] = 51;  // 1 V
        recs.back()[0] = 204; // 4 V
        decode(recs);
        const RunRecord &run = ctx().store.run(ctx().store.NumRuns);
        EXPECT_EQ(run.Length, c.rows) << c.why;
        EXPECT_EQ(countRecordRows(ctx(), run), run.RunEnd) << c.why;
        EXPECT_FLOAT_EQ(value(ctx(), ch::AnalogueCh1, run.RunStart), 1.0f) << c.why;
        EXPECT_FLOAT_EQ(value(ctx(), ch::AnalogueCh1, run.RunEnd), 4.0f) << "last record on the last row: " << c.why;
        // Rows are 0.01 s apart, so the last row's time is (rows − 1) / 100.
        EXPECT_FLOAT_EQ(value(ctx(), ch::Time, run.RunEnd), (c.rows - 1) / 100.0f) << c.why;
        ClearCurrentRun(ctx(), true);
    }
}

TEST_F(Tk40DecoderTest, UsableFixesFromTheThirdBlockLandNinetyRowsBack)
{
    activate(ctx(), {"Position X [m]", "Sat Count [-]", "GPS Speed [mph]"});
    ctx().store.DeviceSerialNumber = 42;
    Records recs = plainRecords(2000);
    // Blocks read at rows 102, 195, 288 and 381: fixes at rows 12, 105, 198, 291.
    putGpsBlock(recs, 100, gpsSentence("5130.2500", "N", "00007.5000", "W"));
    putGpsBlock(recs, 200, gpsSentence("5130.2500", "N", "00007.5000", "W"));
    putGpsBlock(recs, 300, gpsSentence("5130.2500", "N", "00007.5000", "W"));
    putGpsBlock(recs, 400, gpsSentence("5130.2600", "N", "00007.4900", "W", "9"));
    decode(recs);
    const RunStore &s = ctx().store;
    // Four blocks of 7 records each come out of 2000, leaving 1972 rows.
    ASSERT_EQ(s.run(1).Length, 1972);

    // 10.0 knots × 0.5144444 m/s per knot × 3.6 gives about 18.52 km/h. Both speed channels hold
    // that value, since the decoder runs alone.
    const float kph = float(10.0 * 0.5144444 * 3600 / 1000);
    // The first two fixes and the rows between fixes hold −1. Only the third block's fix onwards
    // gives a speed.
    for (auto [row, speed] : {std::pair{12, -1.0f}, {105, -1.0f}, {197, -1.0f}, {198, kph}, {199, -1.0f}, {291, kph}}) {
        EXPECT_FLOAT_EQ(value(ctx(), ch::SpeedKph, row), speed) << row;
        EXPECT_FLOAT_EQ(value(ctx(), ch::SpeedMph, row), speed) << row;
    }
    // Longitude comes first, negative for W; the latitude keeps its raw degrees-and-minutes
    // number.
    EXPECT_EQ(s.GpsOrigin, (GpsOriginPoint{-7.5, 5130.25})) << "the first usable fix";
    EXPECT_EQ(s.SavedGpsOrigin, GpsOriginPoint{});
    // The origin is this same fix, so its position is 0, 0.
    EXPECT_EQ(value(ctx(), ch::PositionX, 198), 0.0f);
    EXPECT_EQ(value(ctx(), ch::PositionY, 198), 0.0f);
    double x = 0, y = 0;
    // The expected offset of the fix at row 291 from the origin, computed with the same routine.
    GpsCoord(5130.26, -7.49, 5130.25, -7.5, x, y);
    EXPECT_GT(x, 10);
    EXPECT_FLOAT_EQ(value(ctx(), ch::PositionX, 291), float(x));
    EXPECT_FLOAT_EQ(value(ctx(), ch::PositionY, 291), float(y));

    // Every block writes its count into the 220 rows after its fix row.
    for (auto [row, sats] : {std::pair{12, 0.0f}, {13, 8.0f}, {291, 8.0f}, {292, 9.0f}, {511, 9.0f}, {512, 0.0f}})
        EXPECT_EQ(value(ctx(), ch::SatCount, row), sats) << row;

    // Lock score: 64, 64, then reset at the first fix: 64 / 3, then 3/4 of that + 81 / 4 = 36.25.
    EXPECT_EQ(s.run(1).Notes,
              "Data was downloaded from device number 42.The run is 19.72 seconds long.  and was logged at "
              "12:34:56 local time (12:34:56 gmt) . The run origin is 5130.25 latitude and -7.5 longitude "
              "The satelite lock score for this run is 36 ,the GPS data is therefore classified as poor and may "
              "contain some inaccuracies.");

    // A run without GPS says so, whatever the run before it had.
    ctx().store.DeviceSerialNumber = 0;
    // With serial number 0 the notes leave out the download sentence.
    decode(plainRecords(100));
    EXPECT_EQ(s.run(2).Notes, "The run is 1 seconds long.  The run does not contain any GPS information.");
}

TEST_F(Tk40DecoderTest, FixesTooEarlyOrUnusableGiveNoPosition)
{
    activate(ctx(), {"Position X [m]", "Sat Count [-]"});
    Records recs = plainRecords(1000);
    putGpsBlock(recs, 10, gpsSentence("5130.0000", "N", "00100.0000", "E"));
    putGpsBlock(recs, 30, gpsSentence("5130.0000", "N", "00100.0000", "E"));
    putGpsBlock(recs, 50, gpsSentence("5130.0000", "N", "00100.0000", "E")); // third block, but row 38
    putGpsBlock(recs, 300, gpsSentence("5130.0000", "N", "00100.0000", "E", "3"));   // too few satellites
    putGpsBlock(recs, 400, gpsSentence("5130.0000", "X", "00100.0000", "E"));        // fails the checks
    putGpsBlock(recs, 500, gpsSentence("", "N", "00100.0000", "E"));                 // no latitude
    putGpsBlock(recs, 600, gpsSentence("5131.0000", "S", "00101.0000", "W", "A"));   // "A" counts 6
    decode(recs);
    const RunStore &s = ctx().store;
    // South and west make both coordinates negative.
    EXPECT_EQ(s.GpsOrigin, (GpsOriginPoint{-101.0, -5131.0})) << "set by the first fix past row 91";
    // The failing block at 400 is read at row 374 and fills rows 285..504 with -1.
    EXPECT_EQ(value(ctx(), ch::SatCount, 300), -1.0f);
    int fixes = 0;
    // Rows without a usable fix hold −1, so this counts the rows that got a speed.
    for (int32_t row = s.run(1).RunStart; row <= s.run(1).RunEnd; ++row)
        fixes += value(ctx(), ch::SpeedKph, row) != -1.0f;
    // Only the block at 600 gives a fix; the others are too early, have too few satellites, or
    // fail to parse.
    EXPECT_EQ(fixes, 1);
}

// A sentence damaged on the way can pass the checks and still be no fix: a
// damaged example run fed the map a longitude of 701 degrees, and the map
// drove towards it 8 km a row. Only a fix as a receiver writes it reaches
// the speed and position channels.
TEST_F(Tk40DecoderTest, OnlyWellFormedFixesReachTheMap)
{
    activate(ctx(), {"Position X [m]"});
    const struct {
        QByteArray sentence;
        bool fix;
    } cases[] = {
        {",101505,7,5200.0169,N,70130.1816,W,005.45,140626", false}, // as found: one digit changed
        {gpsSentence("9000.0000", "N", "18000.0000", "W", "8", "10.0", "235959.50"), true},
        {gpsSentence("0000.0000", "S", "00000.0000", "E", "8", "0", "000000"), true},
        {gpsSentence("9000.0001", "N", "00100.0000", "E"), false},  // beyond the pole
        {gpsSentence("5130.0000", "N", "18000.5000", "E"), false},  // beyond 180 degrees
        {gpsSentence("5160.0000", "N", "00100.0000", "E"), false},  // 60 minutes
        {gpsSentence("5130.0000", "N", "00160.0000", "E"), false},
        {gpsSentence("51-0.0000", "N", "00100.0000", "E"), false},  // a sign inside
        {gpsSentence("5130.00.1", "N", "00100.0000", "E"), false},  // two points
        {gpsSentence("5130.0000", "N", "00100.0000", "E", "8", "1-0.0"), false},
        {gpsSentence("5130.0000", "N", "00100.0000", "E", "8", ""), false},
        {gpsSentence("5130.0000", "N", "00100.0000", "E", "8", "10.0", "245959"), false},
        {gpsSentence("5130.0000", "N", "00100.0000", "E", "8", "10.0", "126059"), false},
        {gpsSentence("5130.0000", "N", "00100.0000", "E", "8", "10.0", "12345"), false},
        {gpsSentence("5130.0000", "N", "00100.0000", "E", "8", "10.0", "1234.56"), false},
        {gpsSentence("5130.0000", "N", "00100.0000", "E", "8", "10.0", ""), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        ClearCurrentRun(ctx(), true);
        Records recs = plainRecords(600);
        // Three good blocks first, so the block under test has its fix at row 291, past the
        // early-fix window. Only that fix changes between cases.
        for (size_t at : {100, 200, 300})
            putGpsBlock(recs, at, gpsSentence("5130.0000", "N", "00100.0000", "E"));
        putGpsBlock(recs, 400, c.sentence); // its fix at row 291
        decode(recs);
        EXPECT_EQ(value(ctx(), ch::SpeedKph, 291) != -1.0f, c.fix);
        if (!c.fix) {
            // A rejected fix writes no position either.
            EXPECT_EQ(value(ctx(), ch::PositionX, 291), 0.0f);
            EXPECT_EQ(value(ctx(), ch::PositionY, 291), 0.0f);
        }
    }
}

// A block read within 90 rows of the run's start has its fix row before the
// run: its satellite count fills nothing, so neither the run before nor the
// rows before the first run are written.
TEST_F(Tk40DecoderTest, EarlyBlocksFillNoSatelliteCountBeforeTheRun)
{
    activate(ctx(), {"Sat Count [-]"});
    // A first run of 500 rows, so an early block in run 2 could reach back into it.
    decode(plainRecords(500));
    Records recs = plainRecords(1000);
    putGpsBlock(recs, 10, gpsSentence("5130.0000", "N", "00100.0000", "E"));
    putGpsBlock(recs, 40, gpsSentence("5130.0000", "N", "00100.0000", "E"));
    decode(recs);
    const RunStore &s = ctx().store;
    // Neither block's fix row falls inside run 2, so every row of both runs stays 0.
    for (int32_t row = 1; row <= s.run(2).RunEnd; ++row)
        ASSERT_EQ(value(ctx(), ch::SatCount, row), 0.0f) << row;
}

TEST_F(Tk40DecoderTest, ProgressAtOneFiveAndEachTenthOfTheRun)
{
    decode(plainRecords(1000));
    QStringList percents;
    for (const QString &line : t.services().progress.progressText.split("\r\n"))
        if (line.endsWith('%'))
            percents.prepend(line.mid(line.indexOf(":  ") + 3));
    EXPECT_EQ(percents, (QStringList{"0%", "1%", "5%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"}));
}
