/*
 * Tests how user channels are computed from formulas. CheckInputsRequired parses a formula and
 * lists the channels and constants it reads. CalculateUserVar fills one target column row by row,
 * clamping results. CalculateUserChannels applies every definition in the user-variables file to
 * one run. CalculateFormulaWheelSpeed fills wheel speed from the car file's formula. The Channels
 * fixture must be built first, then given runs with addRun, then given input data with set; only
 * after that is a calculation called and the columns read back.
 */
#include "processing/UserChannels.h"

#include "common/KvError.h"
#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "processing/PipelineSteps.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Column = std::vector<float>;

// A build with the given user channel definitions, each active unless its
// name is listed as inactive, and no runs yet.
class Channels {
public:
    // Writes the definitions file. It then stores -1 under "U:" plus each name in the analysis
    // file, which is what activates that channel; names listed in inactive get no key.
    // ClearCurrentRun comes last, after both files hold their final contents.
    explicit Channels(const std::vector<UserVarDefinition> &defs, std::initializer_list<QString> inactive = {},
                      Family family = Family::TK40)
        : t(family), ctx(t.ctx())
    {
        QFile f(ctx.paths.UserVarsCfgPath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(userVarsBytes(defs));
        f.close();
        for (const UserVarDefinition &d : defs)
            if (!std::count(inactive.begin(), inactive.end(), d.Name))
                SetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("U:") + d.Name, -1);
        ClearCurrentRun(ctx, true);
    }

    // Appends a run of the given rows after the others.
    int32_t addRun(int32_t rows)
    {
        RunStore &s = ctx.store;
        // Runs sit back to back in one row space that starts at row 1. For example, adding runs of
        // 2 and then 3 rows gives rows 1–2 and then rows 3–5.
        const int32_t start = s.NumRuns == 0 ? 1 : s.run(s.NumRuns).RunEnd + 1;
        // Run numbers start at 1, so NumRuns is incremented before it is used as the index of the
        // new run.
        RunRecord &run = s.run(++s.NumRuns);
        run.RunStart = start;
        run.RunEnd = start + rows - 1;
        run.Length = rows;
        EXPECT_TRUE(PreserveRunData(ctx, run.RunEnd));
        return s.NumRuns;
    }

    // Copies values into a column from the run's RunStart row onward. The number of values must
    // equal the run's Length; otherwise ASSERT_EQ fails and returns before anything is copied.
    void setColumn(int32_t column, const Column &values, int32_t r = 1)
    {
        const RunRecord &run = ctx.store.run(r);
        ASSERT_EQ(int32_t(values.size()), run.Length);
        std::copy(values.begin(), values.end(), ctx.store.RunData.column(column) + run.RunStart);
    }
    // Goes through ctx.vars.column to find a channel's column, so data set on an inactive channel
    // lands in the shared column.
    void set(int channel, const Column &values, int32_t r = 1) { setColumn(ctx.vars.column(channel), values, r); }

    Column column(int32_t c, int32_t r = 1) const
    {
        const RunRecord &run = ctx.store.run(r);
        const float *p = ctx.store.RunData.column(c) + run.RunStart;
        return Column(p, p + run.Length);
    }
    Column channel(int n, int32_t r = 1) const { return column(ctx.vars.column(n), r); }

    TestContext t;
    AppContext &ctx;
};

UserVarDefinition def(const char *name, const char *formula) { return {name, formula, false}; }

} // namespace

// Inputs come back sorted and without duplicates. A formula that reads no channel yields {0}.
// CAR_1 to CAR_10 set constant flags 1 to 10, and the names CdA, Roll, Mass, Temp, Press and Humid
// set flags 11 to 16.
TEST(CheckInputsRequired, ListsTheChannelsAndConstantsOfAFormulaThatEvaluatesAtOne)
{
    Channels c({def("A", "1")});
    const struct {
        const char *formula;
        std::vector<int32_t> inputs;
        std::vector<int> constants;
    } accepted[] = {
        {"VAR_08 * 2 + VAR_01", {1, 8}, {}},
        {"VAR_201 + VAR_100 + VAR_99 - VAR_01", {1, 99, 100, 201}, {}},
        {"CAR_1 * 2", {0}, {1}},
        {"CAR_10 + CdA + Roll + Mass + Temp + Press + Humid", {0}, {10, 11, 12, 13, 14, 15, 16}},
        {"IF(VAR_02 > 5, VAR_03, CAR_2)", {2, 3}, {2}},
        {"VAR_01 * 3e38", {1}, {}},
        {"EXP(VAR_08)", {8}, {}},
    };
    for (const auto &a : accepted) {
        std::vector<int32_t> inputs;
        FormulaConstants constants{};
        EXPECT_TRUE(CheckInputsRequired(c.ctx, a.formula, inputs, constants)) << a.formula;
        EXPECT_EQ(inputs, a.inputs) << a.formula;
        FormulaConstants expected{};
        for (int i : a.constants)
            expected[size_t(i)] = true;
        EXPECT_EQ(constants, expected) << a.formula;
    }

    // These are refused: channel numbers outside 01–201 or not written with two or three digits,
    // lowercase names, CAR_0, CAR_11 and CAR_01, results out of range or NaN at one, and empty or
    // unfinished text.
    for (const char *formula : {
             "VAR_00", "VAR_202", "VAR_5", "VAR_001", "var_08", "VAR_08 + CAR_0", "CAR_11", "CAR_01", "cda",
             "VAR_01 * 4e38", "-4e38 * VAR_01",   // beyond single precision at one
             "VAR_08 / (VAR_01 - 1)",              // fails only at one
             "EXP(VAR_01 * 1000) - EXP(1000)",     // not a number
             "", "VAR_08 +",
         }) {
        // The list starts non-empty so the test can show that a refusal overwrites it with 202
        // zeros.
        std::vector<int32_t> inputs{5};
        FormulaConstants constants{};
        EXPECT_FALSE(CheckInputsRequired(c.ctx, formula, inputs, constants)) << formula;
        EXPECT_EQ(inputs, std::vector<int32_t>(202, 0)) << formula;
    }
}

// Every case stores ±1e20 for values past ±1e20, for infinities and for overflow. For example,
// 1e10 × 1e30 = 1e40, which is stored as 1e20. NaN is stored as -1e20.
TEST(CalculateUserVar, ResultsAreClampedToPlusMinus1e20)
{
    const struct {
        const char *formula;
        float input;
        float stored;
    } cases[] = {
        {"VAR_08 / 4", 3, 0.75f},
        {"VAR_08 * 1e21", 1, 1e20f},
        {"VAR_08 * -5e30", 1, -1e20f},
        {"VAR_08 * 1e30", 1e10f, 1e20f},        // beyond single precision
        {"EXP(VAR_08)", 1000, 1e20f},           // infinite
        {"-EXP(VAR_08)", 1000, -1e20f},
        {"EXP(VAR_08) - EXP(VAR_08)", 1000, -1e20f}, // not a number
        {"VAR_08 * 1e19", 5, 5e19f},
    };
    Channels c({def("R", "0")});
    c.addRun(1);
    const int32_t target = c.ctx.vars.FindVarIndex("U:R");
    for (const auto &k : cases) {
        c.set(ch::SpeedKph, {k.input});
        std::vector<int32_t> inputs;
        FormulaConstants constants{};
        ASSERT_TRUE(CheckInputsRequired(c.ctx, k.formula, inputs, constants)) << k.formula;
        // Evaluates the formula over run 1's single row and writes the result to the column of
        // U:R.
        CalculateUserVar(c.ctx, k.formula, inputs, constants, target, 1);
        EXPECT_EQ(c.column(target), Column{k.stored}) << k.formula;
    }
}

// Without debug mode, row 3 (20/0) keeps row 2's value of 5 and row 5 (30/0) keeps row 4's value
// of 10. In debug or development mode, evaluation stops at row 3, so rows 3 to 5 keep the 7s that
// were set beforehand.
TEST(CalculateUserVar, AFailedRowKeepsThePreviousRowsValueOutsideDebugMode)
{
    // Rows 3 and 5 divide by zero.
    const Column speed{10, 10, 20, 40, 30}, accel{1, 2, 0, 4, 0};
    const struct {
        bool debug, development;
        Column expected;
    } modes[] = {
        {false, false, {10, 5, 5, 10, 10}},
        {true, false, {10, 5, 7, 7, 7}}, // reported, the formula ends there
        {false, true, {10, 5, 7, 7, 7}}, // the failure passes on
    };
    for (const auto &m : modes) {
        Channels c({def("Q", "VAR_08 / VAR_02")});
        c.addRun(5);
        c.set(ch::SpeedKph, speed);
        c.set(ch::AccelLong, accel);
        // Pre-filling channel 100 with 7s makes it visible which rows the formula actually wrote.
        c.set(100, Column(5, 7));
        c.t.setDebug(m.debug);
        c.t.setInterp(m.development);
        if (m.development)
            EXPECT_THROW(CalculateUserChannels(c.ctx, 1), KvError);
        else
            CalculateUserChannels(c.ctx, 1);
        EXPECT_EQ(c.channel(100), m.expected) << "debug " << m.debug << ", development " << m.development;
        if (m.debug) {
            const QByteArray log = c.t.debugLog();
            EXPECT_TRUE(log.contains("ERROR REPORT")) << log.toStdString();
            EXPECT_TRUE(log.contains("CalculateUserVar"));
            EXPECT_TRUE(log.contains("Division by zero"));
        }
    }

    // A failing first row has no previous row to copy, so it gets 0.
    Channels first({def("Q", "VAR_08 / VAR_02")});
    first.addRun(2);
    first.set(ch::SpeedKph, {10, 10});
    first.set(ch::AccelLong, {0, 2});
    first.set(100, {7, 7});
    CalculateUserChannels(first.ctx, 1);
    EXPECT_EQ(first.channel(100), (Column{0, 5})) << "a failing first row stores 0";
}

// A = speed × 2 gives {2,4,6}. B then reads A's fresh values plus 1, giving {3,5,7}. C adds its
// own old 5s to D's old {7,8,9}, giving {12,13,14}, because D runs after C. D = speed gives
// {1,2,3}.
TEST(CalculateUserChannels, DefinitionsRunInOrderSoLaterOnesSeeEarlierResults)
{
    Channels c({def("A", "VAR_08 * 2"), def("B", "VAR_100 + 1"), def("C", "VAR_102 + VAR_103"), def("D", "VAR_08")});
    c.addRun(3);
    c.set(ch::SpeedKph, {1, 2, 3});
    c.set(102, {5, 5, 5});
    c.set(103, {7, 8, 9});
    CalculateUserChannels(c.ctx, 1);
    EXPECT_EQ(c.channel(100), (Column{2, 4, 6}));
    EXPECT_EQ(c.channel(101), (Column{3, 5, 7})) << "this run's values of an earlier channel";
    EXPECT_EQ(c.channel(102), (Column{12, 13, 14})) << "its own and a later channel's values from before";
    EXPECT_EQ(c.channel(103), (Column{1, 2, 3}));
    EXPECT_TRUE(c.t.prompts().texts().isEmpty());
    EXPECT_TRUE(c.t.services().progress.progressText.contains("Calculating D"));
}

// G and H are refused in each run, which produces one prompt per run per refused definition: G, H,
// G, H. Their channels are zeroed in both runs, while K still computes 1 + 1 = 2.
TEST(CalculateUserChannels, RefusedDefinitionIsReportedAndZeroedForEveryRun)
{
    Channels c({def("G", "VAR_5"), def("K", "VAR_08 + 1"), def("H", "VAR_202")});
    c.addRun(2);
    c.addRun(3);
    for (int32_t r : {1, 2}) {
        const int32_t rows = c.ctx.store.run(r).Length;
        c.set(ch::SpeedKph, Column(size_t(rows), 1), r);
        for (int n : {100, 101, 102})
            c.set(n, Column(size_t(rows), 3), r);
    }
    CalculateUserChannels(c.ctx, 1);
    CalculateUserChannels(c.ctx, 2);
    const QString g = "There is an error in the definition of user variable G";
    const QString h = "There is an error in the definition of user variable H";
    EXPECT_EQ(c.t.prompts().texts(), (QStringList{g, h, g, h}));
    EXPECT_EQ(c.channel(100, 2), Column(3, 0));
    EXPECT_EQ(c.channel(101, 2), Column(3, 2));
    EXPECT_EQ(c.channel(102, 1), Column(2, 0));
    EXPECT_EQ(c.channel(102, 2), Column(3, 0));
}

// A definition without a name is no channel: the refused definition after
// it zeroes its own channel, the second one, and the next its third.
TEST(CalculateUserChannels, ARefusedDefinitionAfterAnUnnamedOneZeroesItsOwnChannel)
{
    Channels c({def("A", "VAR_08 * 2"), def("", "VAR_08"), def("B", "VAR_5"), def("C", "VAR_08 + 1")});
    c.addRun(2);
    c.set(ch::SpeedKph, {1, 2});
    c.set(101, {3, 3});
    c.set(102, {3, 3});
    CalculateUserChannels(c.ctx, 1);
    // The unnamed definition takes no channel, so B's channel is 101.
    EXPECT_EQ(c.ctx.vars.entry(101).Name, "U:B");
    EXPECT_EQ(c.channel(100), (Column{2, 4}));
    EXPECT_EQ(c.channel(101), (Column{0, 0}));
    EXPECT_EQ(c.channel(102), (Column{2, 3}));
    EXPECT_EQ(c.t.prompts().texts(), QStringList{"There is an error in the definition of user variable B"});
}

// Both X definitions write channel 100, so the later formula, speed × 3, leaves {3,6}. A refused
// second X instead zeroes channel 101, the slot that matches its position.
TEST(CalculateUserChannels, TwoDefinitionsOfOneNameWriteTheFirstChannel)
{
    {
        Channels c({def("X", "VAR_08"), def("X", "VAR_08 * 3")});
        c.addRun(2);
        c.set(ch::SpeedKph, {1, 2});
        c.set(101, {9, 9});
        CalculateUserChannels(c.ctx, 1);
        EXPECT_EQ(c.channel(100), (Column{3, 6})) << "the later one's values remain";
        EXPECT_EQ(c.channel(101), (Column{9, 9})) << "the second channel is not touched";
    }
    {
        Channels c({def("X", "VAR_08"), def("X", "VAR_5")});
        c.addRun(2);
        c.set(ch::SpeedKph, {1, 2});
        c.set(101, {9, 9});
        CalculateUserChannels(c.ctx, 1);
        EXPECT_EQ(c.channel(100), (Column{1, 2}));
        EXPECT_EQ(c.channel(101), (Column{0, 0})) << "zeroed when its formula fails";
    }
}

// EngineSpeed and F are inactive, so both map to the shared column. E runs first and reads the 4s,
// giving 4 + 1 = 5. F then overwrites that column with speed × 10.
TEST(CalculateUserChannels, InactiveChannelsReadAndWriteTheSharedColumn)
{
    Channels c({def("E", "VAR_06 + 1"), def("F", "VAR_08 * 10")}, {"F"});
    ASSERT_FALSE(c.ctx.vars.active(ch::EngineSpeed));
    ASSERT_FALSE(c.ctx.vars.active(101));
    c.addRun(2);
    const int32_t shared = c.ctx.vars.noDataColumn();
    c.set(ch::EngineSpeed, {4, 4}); // lands in the shared column
    c.set(ch::SpeedKph, {1, 2});
    CalculateUserChannels(c.ctx, 1);
    EXPECT_EQ(c.channel(100), (Column{5, 5})) << "an inactive input reads the shared column";
    EXPECT_EQ(c.column(shared), (Column{10, 20})) << "an inactive channel's results are not kept";
}

// The car file says CAR_10 = 2.5 and mass 800, but the run's override file says 4 and 650, and the
// results show the override's values. Temperature, pressure and humidity come from the run record.
TEST(CalculateUserChannels, ConstantsComeFromTheVehicleOptionsInForceAndTheRun)
{
    Channels c({def("C1", "(CAR_1 - 0.1) * 1e12"), def("C10", "CAR_10"), def("A", "CdA"), def("R", "Roll"),
                def("M", "Mass"), def("T", "Temp"), def("P", "Press"), def("H", "Humid")});
    const QString &car = c.ctx.paths.CarCfgPath;
    SetConfig(c.ctx, car, "Car Constant1", 0.1f);
    SetConfig(c.ctx, car, "Car Constant10", 2.5f);
    SetConfig(c.ctx, car, "CdaVal", 0.75f);
    SetConfig(c.ctx, car, "RollingVal", 0.015f);
    SetConfig(c.ctx, car, "CarMass", 800);
    // A run's own car file is in force while the run is processed.
    c.ctx.CarCfgOverride = c.t.write("runcar.cfg", configText({{"CarMass", "650"}, {"Car Constant10", "4"},
                                                               {"Car Constant1", "0.1"}, {"CdaVal", "0.75"},
                                                               {"RollingVal", "0.015"}}));
    const int32_t r = c.addRun(1);
    RunRecord &run = c.ctx.store.run(r);
    run.AmbientTemperature = 15.5f;
    run.AmbientPressure = 99;
    run.AmbientHumidity = 40;
    CalculateUserChannels(c.ctx, r);
    // CAR_1 is exactly 0.1 after its 7-digit text form, not the single 0.1.
    const float expected[] = {0, 4, 0.75f, 0.015f, 650, 15.5f, 99, 40};
    // The expected values are in definition order, so channels 100 to 107 hold C1 to H.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(c.channel(100 + k), Column{expected[k]}) << "channel " << 100 + k;
}

// With the definitions file removed, channel 100 keeps its 3s and no prompt is shown.
TEST(CalculateUserChannels, UnreadableDefinitionsFileComputesNothing)
{
    Channels c({def("A", "VAR_08 + 1")});
    c.addRun(2);
    c.set(100, {3, 3});
    QFile::remove(c.ctx.paths.UserVarsCfgPath);
    CalculateUserChannels(c.ctx, 1);
    EXPECT_EQ(c.channel(100), (Column{3, 3}));
    EXPECT_TRUE(c.t.prompts().texts().isEmpty());
}

// The rows are 1 and 2, so VAR_38 × 2 gives {2,4}. An empty formula, a division by zero at one
// (VAR_38 − 1 = 0), and an out-of-range name each zero the column and add the refused notice,
// which ends with a trailing space.
TEST(CalculateFormulaWheelSpeed, FillsWheelSpeedFromTheVehicleFormulaOrZeroesIt)
{
    const QString refused = "There is an error in the definition of user defined wheel speed ";
    const struct {
        const char *formula;
        Column wheel;
        QStringList notices;
    } cases[] = {
        {"VAR_38 * 2 + Press", {2, 4}, {}}, // Press is still 0 while the run is decoded
        {"", {0, 0}, {refused}},
        {"VAR_38 / (VAR_38 - 1)", {0, 0}, {refused}},
        {"VAR_5", {0, 0}, {refused}},
    };
    for (const auto &k : cases) {
        Channels c({}, {}, Family::TK7);
        // Activates the Frequency 1 [Hz] key, then resets the run state so the activation applies
        // before the formula is stored.
        SetConfig(c.ctx, c.ctx.paths.AnalysisCfgPath, "Frequency 1 [Hz]", -1);
        ClearCurrentRun(c.ctx, true);
        SetConfigString(c.ctx, c.ctx.paths.CarCfgPath, "WheelSpeedFormula", k.formula);
        c.addRun(2);
        c.set(38, {1, 2});
        // Starting wheel speed at 3 shows whether the call overwrote or zeroed it.
        c.set(ch::WheelSpeedKph, {3, 3});
        CalculateFormulaWheelSpeed(c.ctx, 1);
        EXPECT_EQ(c.channel(ch::WheelSpeedKph), k.wheel) << k.formula;
        EXPECT_EQ(c.t.prompts().texts(), k.notices) << k.formula;
    }
}
