/*
 * Drives the run-detail dialogs through a TestContext: the details box, the ambient conditions
 * dialog, the KM60 vehicle picker and the trim dialog. Each dialog is built on the context and a
 * 1-based run number, filled by its Form_Activate or Form_Load, and edited through its public text
 * fields. Confirming it through its OK handler is what stores the user's edits. Notices go to the
 * context's prompts, where the tests read them. trimTimeRow and trimRefusal are also tested alone
 * for the parsing and range rules the trim dialog applies.
 */
#include "runfiles/RunDetails.h"

#include "common/NumberText.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "runfiles/TrimRun.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

// A context with one run slot in use (the dialogs read and write its record).
struct OneRun : TestContext {
    // Run slots are 1-based; NumRuns = 1 makes slot 1 the one run in use.
    explicit OneRun(Family f = Family::TK40) : TestContext(f) { ctx().store.NumRuns = 1; }
    RunRecord &run() { return ctx().store.run(1); }
};

// The expected number text with '.' swapped for the user's decimal point, matching how the dialogs
// format numbers.
QString local(const char *text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), kv::userDecimalPoint());
}

} // namespace

// Comments are kept on OK only; the notes are shown, never stored.
TEST(RunDetails, CommentsAreKeptOnOkOnly)
{
    OneRun t;
    t.run().Notes = "The run is 12.5 seconds long.";
    t.run().UserComments = "old";
    // This dialog is never confirmed, so editing its comments box leaves the record untouched.
    RunDetails cancelled(t.ctx(), 1);
    cancelled.Form_Activate();
    EXPECT_EQ(cancelled.RunDetailsBox, "The run is 12.5 seconds long.");
    EXPECT_EQ(cancelled.UserRunDetailsBox, "old");
    cancelled.UserRunDetailsBox = "typed";
    EXPECT_EQ(t.run().UserComments, "old");

    RunDetails ok(t.ctx(), 1);
    ok.Form_Activate();
    // On a confirmed dialog the edited notes box still leaves Notes unchanged; only UserComments
    // is stored.
    ok.RunDetailsBox = "edited notes";
    ok.UserRunDetailsBox = "wet track";
    ok.Okay_Click();
    EXPECT_EQ(t.run().UserComments, "wet track");
    EXPECT_EQ(t.run().Notes, "The run is 12.5 seconds long.");
}

// Opening the dialog stores 30 degC and 101 kPa for unset values, even when
// it is then cancelled; the boxes show the record.
TEST(SetAmbientConditions, OpeningStoresTheDefaultsForUnsetValues)
{
    OneRun t;
    // Humidity is set beforehand; temperature and pressure keep the record's initial values and
    // are replaced on opening.
    t.run().AmbientHumidity = 45.5f;
    SetAmbientConditions d(t.ctx(), 1);
    d.Form_Activate();
    EXPECT_EQ(t.run().AmbientTemperature, 30);
    EXPECT_EQ(t.run().AmbientPressure, 101);
    EXPECT_EQ(d.AmbientTempTxt, "30");
    EXPECT_EQ(d.AmbientRhTxt, local("45.5"));
    EXPECT_EQ(d.AmbientPressTxt, "101");
}

// The ranges, inclusive; only the first failing value is told (temperature,
// then pressure, then humidity) and nothing is stored.
TEST(SetAmbientConditions, ValuesOutOfRangeAreRefusedWithTheFirstNotice)
{
    const QString temperature = "The specified ambient temperature is outside the allowable range";
    const QString pressure = "The specified ambient pressure is outside the allowable range";
    const QString humidity = "The specified ambient relative humidity is outside the allowable range";
    struct Case {
        QString temp, rh, press;
        QString notice; // empty: stored
        float storedTemp, storedRh, storedPress;
    };
    // Inclusive ranges from these cases: temperature -30 to 50, humidity 0 to 150, pressure 80 to
    // 120. Empty text reads as 0, so an empty temperature or humidity passes while an empty
    // pressure fails. A ',' separator is accepted as well as '.'.
    const Case cases[] = {
        {"-30", "0", "80", "", -30, 0, 80},
        {"50", "150", "120", "", 50, 150, 120},
        {"50.01", "50", "100", temperature},
        {"-30.5", "50", "100", temperature},
        {"20", "50", "79.9", pressure},
        {"20", "50", "120.01", pressure},
        {"20", "150.1", "100", humidity},
        {"20", "-1", "100", humidity},
        {"60", "50", "200", temperature},
        {"", "", "100", "", 0, 0, 100},
        {"20,5", "60", "99,5", "", 20.5f, 60, 99.5f},
        {"20", "50", "", pressure},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.temp + "/" + c.rh + "/" + c.press).toStdString());
        OneRun t;
        SetAmbientConditions d(t.ctx(), 1);
        d.Form_Activate();
        d.AmbientTempTxt = c.temp;
        d.AmbientRhTxt = c.rh;
        d.AmbientPressTxt = c.press;
        // OkBtn_Click returns whether the dialog accepted the values and closed.
        const bool closed = d.OkBtn_Click();
        EXPECT_EQ(closed, c.notice.isEmpty());
        EXPECT_EQ(t.prompts().texts(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        const RunRecord &run = t.run();
        if (c.notice.isEmpty()) {
            EXPECT_EQ(run.AmbientTemperature, c.storedTemp);
            EXPECT_EQ(run.AmbientHumidity, c.storedRh);
            EXPECT_EQ(run.AmbientPressure, c.storedPress);
        } else { // as opening left them
            // A refused entry leaves what Form_Activate stored: 30, the record's humidity 0, and
            // 101.
            EXPECT_EQ(run.AmbientTemperature, 30);
            EXPECT_EQ(run.AmbientHumidity, 0);
            EXPECT_EQ(run.AmbientPressure, 101);
        }
    }
}

// The meter's four vehicles by their stored names; -1 until "Ok".
TEST(SelectKm60Car, ListsTheFourMeterVehiclesAndAnswersOnOkOnly)
{
    TestContext t(Family::KM60);
    AppContext &ctx = t.ctx();
    SetConfigString(ctx, ctx.paths.CarCfgPath, "Car0Name", "Club Racer");
    SetConfigString(ctx, ctx.paths.CarCfgPath, "Car3Name", "Van");
    int32_t selected = 2;
    // The dialog answers through the referenced int, and loading resets it to -1 before any
    // choice.
    SelectKm60Car d(ctx, selected);
    d.Form_Load();
    EXPECT_EQ(selected, -1);
    // Names come from Car0Name to Car3Name; a missing name leaves the text after the colon empty.
    EXPECT_EQ(d.CarNumberCmbo, (QStringList{"Vehicle 1 : Club Racer", "Vehicle 2 : ", "Vehicle 3 : ",
                                            "Vehicle 4 : Van"}));
    EXPECT_EQ(d.ListIndex, 0);
    d.ListIndex = 3;
    d.Okaybtn_Click();
    EXPECT_EQ(selected, 3);
    // Ok with no list selection answers -1.
    d.ListIndex = -1;
    d.Okaybtn_Click();
    EXPECT_EQ(selected, -1);
}

// The trim dialog's times: hundredths as typed, "," or ".", no digits 0.
TEST(TrimRun, TimesAndTheirNotices)
{
    // Times are in hundredths: '9.99' is 999, '0.015' gives 1, '-0.01' is -1, and text without a
    // number is 0.
    EXPECT_EQ(trimTimeRow("9.99"), 999);
    EXPECT_EQ(trimTimeRow("0.29"), 29);
    EXPECT_EQ(trimTimeRow("12,5"), 1250);
    EXPECT_EQ(trimTimeRow("abc"), 0);
    EXPECT_EQ(trimTimeRow("0.015"), 1);
    EXPECT_EQ(trimTimeRow("-0.01"), -1);
    EXPECT_EQ(trimTimeRow("1e30"), trimTimeRow("130")); // no exponent form

    const QString order = "The end time must be after start time";
    const QString positive = "Times must be positive";
    const QString after = "End time is after the end of the run";
    struct Case {
        int64_t start, end;
        QString notice;
    };
    const Case cases[] = {
        {0, 999, ""},        {10, 11, ""},        {5, 5, order},         {6, 5, order},
        {-1, 5, positive},   {-5, -1, positive},  {0, 1000, after},      {-1, -1, order},
        {10, 1000000000000LL, after},
    };
    // With a run length of 1000, the checks come in order: an end not after the start, then a
    // negative time, then an end of 1000 or more. So {-1, -1} reports the order notice, not the
    // sign notice.
    for (const Case &c : cases)
        EXPECT_EQ(trimRefusal(c.start, c.end, 1000), c.notice) << c.start << " " << c.end;
}

// The dialog proposes the whole run; a refused entry changes nothing.
TEST(TrimRun, ProposesTheWholeRunAndRefusesBadTimes)
{
    OneRun t;
    t.run().Length = 1000;
    TrimRun d(t.ctx(), 1);
    d.Form_Activate();
    EXPECT_EQ(d.Caption, "Trim Run Number: 1");
    // A length of 1000 hundredths makes the proposed end 9.99, row 999, with the start at 0.00.
    EXPECT_EQ(d.StartTime, local("0.00"));
    EXPECT_EQ(d.EndTime, local("9.99"));
    EXPECT_EQ(trimTimeRow(d.EndTime), 999);
    d.StartTime = "3";
    // 'x' reads as 0, which is before the start of 3, so the order notice is given.
    d.EndTime = "x";
    EXPECT_FALSE(d.OkBtn_Click());
    d.StartTime = "0";
    // 10.00 is row 1000, equal to Length, so it lies after the end of the run.
    d.EndTime = "10.00";
    EXPECT_FALSE(d.OkBtn_Click());
    EXPECT_EQ(t.prompts().texts(),
              (QStringList{"The end time must be after start time", "End time is after the end of the run"}));
    // Neither refusal changed the run.
    EXPECT_EQ(t.run().Length, 1000);
}
