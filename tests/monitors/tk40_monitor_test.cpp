#include "MonitorFrames.h"
#include "comms/FakeTransport.h"
#include "monitors/MonitorLog.h"
#include "monitors/Tk40Monitor.h"
#include "core/ScriptedServices.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace monitors;

namespace {

struct FakeView : MonitorDisplayView {
    std::vector<MonitorReadouts> readouts;
    std::vector<QStringList> gps;
    std::vector<bool> logBox;
    bool dash = false;
    std::vector<std::pair<float, float>> dashUpdates;
    int closed = 0;

    void showReadouts(const MonitorReadouts &r) override { readouts.push_back(r); }
    void showGps(const QStringList &t) override { gps.push_back(t); }
    void setLogChecked(bool on) override { logBox.push_back(on); }
    bool dashShown() const override { return dash; }
    void updateDash(float rpm, float kph) override { dashUpdates.emplace_back(rpm, kph); }
    void showAbout() override {}
    void closeMonitor() override { ++closed; }
};

// The window's logic on a fake port, driven by hand: port events and ticks.
struct Monitor {
    ScriptedServices s;
    FakeTransport port{s.clock};
    FakeView view;
    Tk40Monitor m{port, s.services(), QStringLiteral("/tree/VelmoraHelp.chm"), QLocale::c()};

    Monitor() { m.setView(&view); }
    void frame(const QByteArray &f) { m.MSComm1_OnComm(CommEvent::Receive, f); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            m.UpdateDisplayTimer_Timer();
    }
};

const QString kEnded = QStringLiteral("ask: Monitor mode has been terminated by the TK40, exiting program");

} // namespace

TEST(Tk40MonitorTimer, TheWatchdogEndsTheProgramAfter31IdleTicksOnce)
{
    Monitor t;
    t.ticks(30);
    EXPECT_TRUE(t.s.prompts.shown.isEmpty());
    EXPECT_EQ(t.view.closed, 0);
    t.ticks(1);
    EXPECT_EQ(t.s.prompts.shown, QStringList{kEnded});
    EXPECT_EQ(t.view.closed, 1);
    t.ticks(5); // ticks that come while the message is up
    EXPECT_EQ(t.s.prompts.shown.size(), 1);
    EXPECT_EQ(t.view.closed, 1);

    // Frames keep it quiet: an event each tick never lets it fall below -30.
    Monitor busy;
    for (int i = 0; i < 100; ++i) {
        busy.frame(testframes::numbered(i));
        busy.ticks(1);
    }
    EXPECT_TRUE(busy.s.prompts.shown.isEmpty());
    // A port that fails is one event more, then silence: the watchdog follows.
    busy.m.MSComm1_OnComm(CommEvent::Error, QByteArray());
    busy.ticks(31);
    EXPECT_TRUE(busy.s.prompts.shown.isEmpty());
    busy.ticks(2);
    EXPECT_EQ(busy.s.prompts.shown, QStringList{kEnded});
}

TEST(Tk40MonitorTimer, ATickShowsTheLatestFrameOnlyAfterTwoEvents)
{
    Monitor t;
    t.frame(testframes::numbered(1));
    t.ticks(1); // ReceiveCount was 1
    EXPECT_TRUE(t.view.readouts.empty());
    t.frame(testframes::numbered(2));
    t.frame(testframes::numbered(3));
    t.ticks(1);
    ASSERT_EQ(t.view.readouts.size(), 1u);
    EXPECT_EQ(t.m.ReceiveCount, 0);
    // Busy (a menu action): the tick shows nothing but the count restarts.
    t.m.DisplayBusy = true;
    t.frame(testframes::numbered(4));
    t.frame(testframes::numbered(5));
    t.ticks(1);
    EXPECT_EQ(t.view.readouts.size(), 1u);
    EXPECT_TRUE(t.m.DisplayBusy);
    t.ticks(1); // nothing to show clears the flag
    EXPECT_FALSE(t.m.DisplayBusy);
}

TEST(Tk40MonitorDisplay, ReadoutsOfOneFrame)
{
    Monitor t;
    t.m.SpanVolts() = {12, 0}; // channel 2 gave no span reply
    t.view.dash = true;
    // Lateral -1 g, longitudinal +0.5 g, analogue 1 at half scale.
    t.m.UpdateDisplay(testframes::values(0x20 | 0x40, 0x00, 0x80, 200, 128, true));
    ASSERT_EQ(t.view.readouts.size(), 1u);
    const MonitorReadouts &r = t.view.readouts[0];
    EXPECT_EQ(r.AccelDataLabel[0], QStringLiteral("-0.10")); // filtered: a tenth of the first value
    EXPECT_EQ(r.AccelDataLabel[1], QStringLiteral("0.05"));
    EXPECT_EQ(r.AnalogueLabel[0], QStringLiteral("6.00"));
    EXPECT_EQ(r.AnalogueLabel[1], QStringLiteral("0.00"));
    EXPECT_FLOAT_EQ(r.VoltageBar[1], 200.0f / 256);
    EXPECT_TRUE(r.DigitalOption);
    EXPECT_EQ(r.SpeedLabel[0], QStringLiteral("0"));
    EXPECT_EQ(r.SpeedLabel[1], QStringLiteral("0.0"));
    EXPECT_EQ(t.view.dashUpdates.size(), 1u);

    // Beyond 1 g the read-outs stop at 1.00 and the angles at 89.9.
    for (int i = 0; i < 300; ++i)
        t.m.UpdateDisplay(testframes::values(0x30 | 0xC0, 0xFF, 0xFF, 0, 0, false));
    const MonitorReadouts &held = t.view.readouts.back();
    EXPECT_EQ(held.AccelDataLabel[0], QStringLiteral("1.00"));
    EXPECT_EQ(held.AccelDataLabel[1], QStringLiteral("1.00"));
    EXPECT_EQ(held.AccelDataLabel[2], QStringLiteral("89.9"));
    EXPECT_EQ(held.AccelDataLabel[3], QStringLiteral("89.9"));
    EXPECT_FLOAT_EQ(held.AccelBar[0], 1.0f);
}

TEST(Tk40MonitorDisplay, TheUsersDecimalSeparatorOnTheScreen)
{
    ScriptedServices s;
    FakeTransport port(s.clock);
    FakeView view;
    Tk40Monitor m(port, s.services(), QString(), QLocale(QLocale::German));
    m.setView(&view);
    m.SpanVolts() = {5, 5};
    m.UpdateDisplay(testframes::values(0x20, 0, 0x80, 0, 128, false));
    EXPECT_EQ(view.readouts.back().AnalogueLabel[0], QStringLiteral("2,50"));
}

TEST(Tk40MonitorLog, RowsCarryElevenFieldsWithPoints)
{
    EXPECT_EQ(Tk40Monitor::logRow(-1, 0.5f, 0.5f, 0, true, 3000, 50, {"", "", ""}),
              QStringLiteral("-1,0.5,0.5,0,True,3000,50,,,,"));
    EXPECT_EQ(Tk40Monitor::logRow(0.25f, -0.125f, 0.99609375f, 0.5f, false, 9686.25f, 41.5f,
                                  {"12 35 19", "48.1173", "11.5167"}),
              QStringLiteral("0.25,-0.125,0.9960938,0.5,False,9686.25,41.5,12 35 19,48.1173,11.5167,"));
}

TEST(Tk40MonitorLog, OnOffOnWritesANewLogWithTheGpsLastShown)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("log.csv"));
    Monitor t;
    t.s.prompts.saveResults.push_back(path);
    t.m.SaveDataNameMnu_Click();
    EXPECT_EQ(t.m.LogFilePath, path);
    EXPECT_EQ(t.s.prompts.saveDialogs.back().title, QStringLiteral("Save"));
    EXPECT_FALSE(t.s.prompts.saveDialogs.back().confirmOverwrite);

    t.m.SaveLogFileCheck_Click();
    EXPECT_TRUE(t.m.LoggingOn);
    const QByteArray frame = testframes::values(0x20 | 0x40, 0, 0x80, 0, 128, true);
    t.m.UpdateDisplay(frame);
    // A burst shown since: its time and position go into the next rows.
    const QByteArray still = testframes::values(0x20, 0, 0, 0, 0, false); // no pulses: the rates stay 0
    const QByteArray burst = testframes::burst("$GPRMC,123519,A,4807.038,S,01131.000,E,022.4*6A", still);
    for (qsizetype at = 0; at < burst.size(); at += 16)
        t.frame(burst.mid(at, 16));
    t.m.UpdateDisplay(frame);
    t.m.SaveLogFileCheck_Click();
    EXPECT_FALSE(t.m.LoggingOn);
    EXPECT_EQ(TempDir::read(path),
              "Lat Acc, Long Acc, Analogue 1, Analogue 2, Digital, RPM, kph, GpsTime, GpsLat, GpsLong, GpsLock\r\n"
              "-1,0.5,0.5,0,True,0,0,,,,\r\n"
              "-1,0.5,0.5,0,True,0,0,12 35 19,-48.1173,11.5167,\r\n");

    t.m.SaveLogFileCheck_Click();
    t.m.SaveLogFileCheck_Click();
    EXPECT_EQ(TempDir::read(path), (MonitorLog::kHeader + QStringLiteral("\r\n")).toLatin1());
    EXPECT_EQ(t.view.logBox, (std::vector<bool>{true, false, true, false}));
}

// The log grows row by row while logging is on: each row is in the file as
// soon as it is written, not only once logging stops.
TEST(Tk40MonitorLog, EachRowIsInTheFileAsItIsWritten)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("live.csv"));
    Monitor t;
    t.m.LogFilePath = path;
    t.m.SaveLogFileCheck_Click();
    ASSERT_TRUE(t.m.LoggingOn);
    EXPECT_EQ(TempDir::read(path), (MonitorLog::kHeader + QStringLiteral("\r\n")).toLatin1());
    const QByteArray header = TempDir::read(path);
    t.m.UpdateDisplay(testframes::values(0x20 | 0x40, 0, 0x80, 0, 128, true));
    EXPECT_EQ(TempDir::read(path), header + "-1,0.5,0.5,0,True,0,0,,,,\r\n");
    t.s.clock.time += 2; // past the sync
    t.m.UpdateDisplay(testframes::values(0x20, 0, 0, 0, 0, false));
    EXPECT_EQ(TempDir::read(path), header + "-1,0.5,0.5,0,True,0,0,,,,\r\n0,0,0,0,False,0,0,,,,\r\n");
    EXPECT_TRUE(t.m.LoggingOn);
    EXPECT_TRUE(t.s.prompts.texts().isEmpty());
}

// Rows are synced to the disk with a row a second or more after the last
// sync, and by the display timer when the stream has stopped: rows written
// just before the stream stopped reach the disk within a second, not only
// when the log closes.
TEST(Tk40MonitorLog, RowsAreSyncedWithinASecondAlsoWhenTheStreamStops)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("stall.csv"));
    ScriptedServices s;
    MonitorLog log(s.clock);
    ASSERT_TRUE(log.open(path));
    ASSERT_TRUE(log.writeLine(QStringLiteral("row 1")));
    EXPECT_EQ(log.syncs(), 0);
    s.clock.time += 0.5;
    EXPECT_TRUE(log.syncIfDue());
    EXPECT_EQ(log.syncs(), 0) << "not yet a second";
    s.clock.time += 0.5;
    EXPECT_TRUE(log.syncIfDue());
    EXPECT_EQ(log.syncs(), 1);
    s.clock.time += 5;
    EXPECT_TRUE(log.syncIfDue());
    EXPECT_EQ(log.syncs(), 1) << "nothing new to sync";

    // The monitor's display timer does it while no frame comes.
    Monitor t;
    t.m.LogFilePath = dir.file(QStringLiteral("live.csv"));
    t.m.SaveLogFileCheck_Click();
    ASSERT_TRUE(t.m.LoggingOn);
    t.m.UpdateDisplay(testframes::values(0x20, 0, 0, 0, 0, false));
    const QByteArray before = TempDir::read(t.m.LogFilePath);
    t.s.clock.time += 1;
    t.ticks(1);
    EXPECT_EQ(t.m.logFile().syncs(), 1);
    EXPECT_EQ(TempDir::read(t.m.LogFilePath), before);
    EXPECT_TRUE(t.m.LoggingOn);
}

// A row the disk does not take (here a file size limit part of the way
// through the third row) switches logging off with the notice; the file
// keeps the header and the whole rows before it, and no later update writes.
TEST(Tk40MonitorLog, ARowThatCannotBeWrittenSwitchesLoggingOff)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("full.csv"));
    const QByteArray row = "-1,0.5,0.5,0,True,0,0,,,,\r\n";
    const QByteArray kept = (MonitorLog::kHeader + QStringLiteral("\r\n")).toLatin1() + row + row;
    Monitor t;
    t.m.LogFilePath = path;
    {
        FileSizeLimit limit(rlim_t(kept.size() + 10));
        t.m.SaveLogFileCheck_Click();
        ASSERT_TRUE(t.m.LoggingOn);
        const QByteArray frame = testframes::values(0x20 | 0x40, 0, 0x80, 0, 128, true);
        for (int i = 0; i < 5; ++i)
            t.m.UpdateDisplay(frame);
    }
    EXPECT_FALSE(t.m.LoggingOn);
    EXPECT_EQ(t.view.logBox, (std::vector<bool>{true, false}));
    EXPECT_EQ(t.s.prompts.texts(), QStringList{QStringLiteral("File has been locked by another program")});
    EXPECT_EQ(TempDir::read(path), kept);
    EXPECT_EQ(t.view.readouts.size(), 5u) << "the display goes on";

    // Switched on again, the log starts afresh.
    t.m.SaveLogFileCheck_Click();
    EXPECT_TRUE(t.m.LoggingOn);
    EXPECT_EQ(TempDir::read(path), (MonitorLog::kHeader + QStringLiteral("\r\n")).toLatin1());
}

TEST(Tk40MonitorLog, NoFileOrALockedFileLeavesLoggingOff)
{
    TempDir dir;
    const QString readOnly = dir.write(QStringLiteral("old.csv"), "kept\r\n");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    const struct {
        const char *name;
        QString path;
        QString message;
    } cases[] = {
        {"no file chosen", QString(), "Please select a file to log to first"},
        {"read-only file", readOnly, "File has been locked by another program"},
        {"no such folder", dir.file(QStringLiteral("none/log.csv")), "File has been locked by another program"},
    };
    for (const auto &c : cases) {
        Monitor t;
        t.m.LogFilePath = c.path;
        t.m.SaveLogFileCheck_Click();
        EXPECT_FALSE(t.m.LoggingOn) << c.name;
        EXPECT_EQ(t.s.prompts.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(t.view.logBox.back(), false) << c.name;
        EXPECT_FALSE(t.m.DisplayBusy) << c.name;
    }
    EXPECT_EQ(TempDir::read(readOnly), "kept\r\n");
}

TEST(Tk40MonitorSetup, AnswersWithoutANumberSetOne)
{
    const struct {
        std::optional<QString> answer;
        float pulses;
    } cases[] = {
        {QStringLiteral("4"), 4}, {QStringLiteral("0"), 1}, {QStringLiteral("abc"), 1},
        {std::nullopt, 1},        {QStringLiteral("2.5 pulses"), 2.5f},
    };
    for (const auto &c : cases) {
        Monitor t;
        t.s.prompts.inputs.push_back(c.answer);
        t.s.prompts.inputs.push_back(c.answer);
        t.m.SetupRpmMnu_Click();
        t.m.SetupWheelSpeedMnu_Click();
        EXPECT_FLOAT_EQ(t.m.PulsesPerRev, c.pulses) << c.answer.value_or("cancel").toStdString();
        EXPECT_FLOAT_EQ(t.m.DistancePerPulse, c.pulses);
        EXPECT_EQ(t.s.prompts.shown, (QStringList{"input: Please input the number of pulses per engine revolution",
                                                  "input: Please input the distance travelled per wheel pulse"}));
        EXPECT_FALSE(t.m.DisplayBusy);
    }
}

TEST(Tk40MonitorHelp, OpensTheHelpFileOrSaysWhyNot)
{
    Monitor t;
    t.m.HelpContentsMnu_Click();
    t.m.HelpIndexMnu_Click();
    EXPECT_EQ(t.s.help.opened.size(), 2);
    EXPECT_TRUE(t.s.prompts.shown.isEmpty());
    t.s.help.result = false;
    t.m.HelpIndexMnu_Click();
    EXPECT_EQ(t.s.prompts.texts(), QStringList{"The help file could not be opened: /tree/VelmoraHelp.chm"});
}
