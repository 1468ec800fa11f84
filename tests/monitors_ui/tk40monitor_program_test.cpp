#include "UiSupport.h"
#include "MonitorFrames.h"
#include "Scenario.h"
#include "Simulator.h"
#include "comms/SmallProgramPorts.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "core/ui/QtServices.h"
#include "monitors/MonitorFrame.h"
#include "monitors/ui/Tk40MonitorProgram.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace monitors;

namespace {

// Which frame a log row shows: the first from `from` on whose accelerations,
// analogues and digital input read as the row's fields.
int frameOfRow(const std::vector<QByteArray> &frames, const QStringList &row, int from)
{
    for (int k = from; k < int(frames.size()); ++k) {
        const auto *f = reinterpret_cast<const uint8_t *>(frames[size_t(k)].constData());
        const Accelerations g = CalcAccelerations(f);
        const Analogues a = CalcAnalogues(f);
        if (row[0].toFloat() == g.lateral && row[1].toFloat() == g.longitudinal && row[2].toFloat() == a.channel1 &&
            row[3].toFloat() == a.channel2 && (row[4] == QLatin1String("True")) == digitalInput(f))
            return k;
    }
    return -1;
}

} // namespace

// TK40monitor against a simulated logger streaming a car's channels at 100
// frames a second: the picker, the link, the read-outs, the dashboard and
// the log, until the logger stops and the watchdog ends the program.
TEST(Tk40MonitorProgram, ShowsTheStreamLogsItAndEndsWhenItStops)
{
    ensureMonitorApplication();
    devsim::Options o;
    o.monitor.enabled = true;
    o.monitor.scenarioMinutes = 1;
    o.monitor.stopAfter = 400;
    devsim::Simulator sim(o);
    const QString port = sim.start();
    ASSERT_FALSE(port.isEmpty()) << sim.errorString().toStdString();
    synth::ScenarioOptions so;
    so.minutes = 1;
    const synth::Scenario car = synth::simulate(so);
    const std::vector<QByteArray> frames = devsim::monitorFrames(car, 5, 12, 12);

    TempDir dir;
    const QString logPath = dir.file(QStringLiteral("stream.csv"));
    ScriptedPrompts prompts;
    HostClock clock;
    QtEventPump events;
    RecordingHelp help;
    const Services services{&prompts, nullptr, &clock, nullptr, &events, &help};
    Tk40MonitorProgram program(services, dir.file(QStringLiteral("programs")),
                               smallProgramPorts({QStringLiteral("TK40monitor"), QStringLiteral("--port"), port},
                                                 PortTable()));
    EXPECT_EQ(program.helpFile(), dir.file(QStringLiteral("VelmoraHelp.chm")));
    program.start(0.1);

    QPointer<CommSetup> picker = program.picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Open Communication Port"));
    ASSERT_EQ(picker->SelectPort->count(), 1);
    EXPECT_EQ(picker->SelectPort->currentText(), QStringLiteral("Serial Port 1"));
    picker->OpenPort->click();

    QPointer<MonitorDisplay> display = program.display();
    ASSERT_TRUE(display);
    EXPECT_TRUE(!picker || !picker->isVisible());
    EXPECT_EQ(display->windowTitle(), QStringLiteral("TK40 Monitor"));
    sim.waitForReceived(10, 2000);
    EXPECT_EQ(sim.received().left(10), QByteArray("VS0S0S0S0z"));

    prompts.saveResults.push_back(logPath);
    display->SaveDataNameMnu->trigger();
    display->SaveLogFileCheck->click();
    EXPECT_TRUE(display->SaveLogFileCheck->isChecked());
    display->DisplayDashboardmnu->trigger();
    ASSERT_TRUE(display->dash());

    // The first burst comes a second into the stream.
    ASSERT_TRUE(runUntil([&] { return display->GpsDataLabel[0]->text() != QLatin1String("Waiting..."); }, 5000));
    EXPECT_NE(display->SpeedLabel[0]->text(), QStringLiteral("Waiting..."));
    EXPECT_TRUE(display->GpsDataLabel[1]->text().startsWith(QLatin1String("-1.")))
        << display->GpsDataLabel[1]->text().toStdString();
    EXPECT_TRUE(display->GpsDataLabel[2]->text().startsWith(QLatin1String("52.")) ||
                display->GpsDataLabel[2]->text().startsWith(QLatin1String("51.")));
    EXPECT_EQ(display->GpsDataLabel[0]->text().size(), 8); // "10 15 01"

    // 400 frames, then the logger falls silent: the watchdog's message, once,
    // and every window closes.
    ASSERT_TRUE(runUntil([&] { return !display || !display->isVisible(); }, 12000));
    EXPECT_EQ(prompts.shown.filter(QStringLiteral("Monitor mode has been terminated")).size(), 1);
    EXPECT_TRUE(runUntil([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return false;
        return true;
    }, 2000));
    closeAllWindows();

    // The log: the header and a row for each display update, each row from
    // a frame of the stream, in order, with the engine speed the car had.
    const QList<QByteArray> lines = TempDir::read(logPath).split('\n');
    ASSERT_GT(lines.size(), 40);
    EXPECT_EQ(lines[0], QByteArray("Lat Acc, Long Acc, Analogue 1, Analogue 2, Digital, RPM, kph, GpsTime, GpsLat, "
                                   "GpsLong, GpsLock\r"));
    int at = 0, matched = 0;
    for (qsizetype i = 1; i < lines.size() - 1; ++i) {
        const QStringList row = QString::fromLatin1(lines[i].trimmed()).split(QLatin1Char(','));
        ASSERT_EQ(row.size(), 11) << lines[i].constData();
        const int k = frameOfRow(frames, row, at);
        ASSERT_GE(k, 0) << "row " << i << ": " << lines[i].constData();
        at = k;
        ++matched;
        if (k > 20 && car.rpm[k] > 1500) {
            EXPECT_NEAR(row[5].toDouble(), car.rpm[k], car.rpm[k] * 0.05) << "row " << i;
        }
    }
    EXPECT_GE(matched, 40);
    EXPECT_LT(at, 400);
}
