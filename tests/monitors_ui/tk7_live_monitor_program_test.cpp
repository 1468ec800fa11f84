#include "LiveCaptureSupport.h"
#include "UiSupport.h"
#include "Tk7StreamSimulator.h"
#include "comms/SmallProgramPorts.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "core/ui/QtServices.h"
#include "monitors/ui/Tk7LiveMonitorProgram.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace monitors;

// TK7LiveMonitor against a simulated TK7 logger sending the example run's
// stream at the line rate, with a wrong check byte, a stray id and a packet
// cut across reads: the picker, the read-outs, the update rates, and a
// capture that is exactly what the logger sent and loads in a TK7 build.
TEST(Tk7LiveMonitorProgram, ShowsTheStreamAndCapturesWhatTheLoggerSent)
{
    ensureMonitorApplication();
    devsim::Tk7StreamOptions o;
    o.runFile = QStringLiteral(VELMORA_EXAMPLES "/tk7_seed1.run");
    o.startDelayMs = 400; // time to press "Stream to Memory" before the first byte
    o.faults = {{devsim::Tk7StreamFault::Kind::BadCheck, 50},
                {devsim::Tk7StreamFault::Kind::UnknownId, 120, 0x05},
                {devsim::Tk7StreamFault::Kind::CutPacket, 300, 0x01, 250}};
    devsim::Tk7StreamSimulator sim(o);
    const QString port = sim.start();
    ASSERT_FALSE(port.isEmpty()) << sim.errorString().toStdString();

    TempDir dir;
    ScriptedPrompts prompts;
    HostClock clock;
    QtEventPump events;
    RecordingHelp help;
    const Services services{&prompts, nullptr, &clock, nullptr, &events, &help};
    Tk7LiveMonitorProgram program(services, smallProgramPorts({"TK7LiveMonitor", "--port", port}, PortTable()));
    program.start();
    QPointer<CommSetup> picker = program.picker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    ASSERT_EQ(picker->SelectPort->count(), 1);
    EXPECT_EQ(picker->SelectPort->currentText(), "Serial Port 1");
    picker->OpenPort->click();

    QPointer<Tk7MonitorDisplay> display = program.display();
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->isVisible());
    EXPECT_TRUE(!picker || !picker->isVisible());
    EXPECT_EQ(display->Timer1->interval(), 50);
    EXPECT_TRUE(display->ScreenUpdateOption[1]->isChecked());
    EXPECT_TRUE(display->FilterOption[1]->isChecked());
    EXPECT_EQ(display->DataOutputLbl[0]->text(), "n/a");
    display->StartStopSaveButton->click();
    EXPECT_EQ(display->StartStopSaveButton->text(), "Stop Stream");
    ASSERT_TRUE(sim.sent().isEmpty()) << "the stream began before the capture";
    display->ScreenUpdateOption[0]->click();
    EXPECT_EQ(display->Timer1->interval(), 20);

    // Two seconds of stream, the faults among them.
    QStringList captions;
    QObject::connect(display, &QWidget::windowTitleChanged, [&](const QString &c) { captions << c; });
    ASSERT_TRUE(runUntil([&] { return sim.packetsSent() > 2000; }, 10000));
    EXPECT_TRUE(captions.contains("TK7 Live Monitor (Updating)"));
    EXPECT_TRUE(captions.contains("TK7 Live Monitor"));
    EXPECT_TRUE(display->StartStopSaveButton->text().startsWith("Captured "));
    const double supply = display->DataOutputLbl[0]->text().toDouble();
    EXPECT_GT(supply, 10) << display->DataOutputLbl[0]->text().toStdString();
    EXPECT_NE(display->DataOutputLbl[tk7slot::Latitude]->text(), "n/a");

    const QString path = dir.file("capture.run");
    prompts.saveResults.push_back(path);
    display->StartStopSaveButton->click();
    EXPECT_EQ(display->StartStopSaveButton->text(), "Stream to Memory");
    display->close();
    closeAllWindows();
    EXPECT_TRUE(sim.received().isEmpty()); // nothing is ever sent to the logger

    // 7576, 200, two zero bytes, then the bytes the logger sent, from its
    // first on.
    const QByteArray file = TempDir::read(path);
    ASSERT_GT(file.size(), 10 + 5000);
    EXPECT_EQ(file.left(10), QByteArray::fromHex("981d0000c80000000000"));
    const QByteArray sent = sim.sent();
    EXPECT_EQ(file.mid(10), sent.left(file.size() - 10));

    QByteArray errors;
    const std::vector<double> lateral = capturedColumn("<tk7>", path, QStringLiteral("Accel Lateral [g]"), dir, &errors);
    EXPECT_GT(lateral.size(), 100u) << errors.constData();
    EXPECT_TRUE(std::any_of(lateral.begin(), lateral.end(), [](double g) { return g != 0; }));
    EXPECT_TRUE(capturedColumn("<tk40>", path, QStringLiteral("Time [s]"), dir).empty());
}
