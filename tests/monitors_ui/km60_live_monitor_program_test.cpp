/*
 * Runs Km60LiveMonitorProgram against a simulated KM60 meter on the port the simulator opens.
 * Program gathers scripted prompts, the host clock, a Qt event pump and recorded help into
 * Services, and starts the program on that port. The tests click Connect in the picker and then
 * check the prompts, which windows exist and the exact bytes the meter received. For a working
 * meter, the saved capture is also read back through runtool.
 */
#include "LiveCaptureSupport.h"
#include "UiSupport.h"
#include "Simulator.h"
#include "comms/SmallProgramPorts.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "core/ui/QtServices.h"
#include "monitors/ui/Km60LiveMonitorProgram.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace monitors;

namespace {

// This is the byte sequence the meter must hear between the "X" and the "V" in every exchange
// checked below.
const QByteArray kWake = QByteArray::fromHex("fefefefefefefefd");

struct Program {
    ScriptedPrompts prompts;
    HostClock clock;
    QtEventPump events;
    RecordingHelp help;
    // These members are declared before services and program, so they are built first and the
    // pointers in services refer to live objects.
    Services services{&prompts, nullptr, &clock, nullptr, &events, &help};
    Km60LiveMonitorProgram program;

    explicit Program(const QString &port)
        : program(services, smallProgramPorts({"KM60LiveMonitor", "--port", port}, PortTable()))
    {
        ensureMonitorApplication();
        program.start();
    }
    void connect()
    {
        // A failed ASSERT here only returns from connect, without clicking, and the test then
        // fails on its own later checks.
        ASSERT_TRUE(program.picker());
        program.picker()->OpenPort->click();
    }
};

} // namespace

// Each way the meter can fail to answer sends the user back to the picker;
// the meter hears "X" before its wake-up bytes and never "e".
TEST(Km60LiveMonitorProgram, FailedConnectionsGoBackToThePicker)
{
    struct Case {
        const char *what;
        bool silent = false;
        bool fiveBytes = false;
        int generation = 2;
        QString message;
    };
    // Each case pairs one way the meter misbehaves with the single prompt it must produce.
    const Case cases[] = {
        {"silent", true, false, 2,
         "The device has not responded, please make sure it is connected correctly and turned on"},
        {"five bytes", false, true, 2, "The device has responded incorrectly, please turn it off and on to reset it"},
        {"generation 3", false, false, 3,
         "The device may contain the incorrect version of firmware for this application"},
    };
    for (const Case &c : cases) {
        devsim::Options o;
        o.kind = devsim::Kind::KM60Meter;
        o.silent = c.silent;
        o.generation = c.generation;
        o.monitor.enabled = true;
        o.monitor.frames = {QByteArray::fromHex("0080400d")};
        if (c.fiveBytes)
            o.monitor.versionReplies = {QByteArray::fromHex("020004d200")};
        devsim::Simulator sim(o);
        const QString port = sim.start();
        ASSERT_FALSE(port.isEmpty()) << sim.errorString().toStdString();
        Program p(port);
        // QPointer becomes null once the first picker is deleted, which is what the check after
        // the deferred deletes relies on.
        QPointer<CommSetup> first = p.program.picker();
        // Fixed entries, nothing tried: eight ports, the first chosen.
        ASSERT_EQ(first->SelectPort->count(), 8);
        EXPECT_EQ(first->SelectPort->itemText(7), "Serial Port 8");
        EXPECT_EQ(first->SelectPort->currentIndex(), 0);
        p.connect();
        EXPECT_EQ(p.prompts.texts(), QStringList{c.message}) << c.what;
        ASSERT_TRUE(p.program.picker()) << c.what;
        // A failed connection builds a new picker rather than reusing the first.
        EXPECT_NE(p.program.picker(), first.data());
        EXPECT_TRUE(p.program.picker()->isVisible()) << c.what;
        // This runs pending deleteLater calls so that the old picker is really gone before it is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(first) << c.what;
        EXPECT_FALSE(p.program.display()) << c.what;
        // 11 bytes are expected: "X", 8 wake-up bytes, "V" and "X". The wait's result is not
        // checked; the comparison below reports any shortfall.
        sim.waitForReceived(11, 1000);
        const QByteArray heard = sim.received();
        EXPECT_EQ(heard, "X" + kWake + "V" + "X") << c.what << ": " << heard.toHex().constData();
        closeAllWindows();
    }
}

// Connected to a meter that starts its stream mid-frame: the read-outs,
// the capture saved as a KM60 raw run whose longitudinal acceleration reads
// in a KM60 build with the sign the monitor showed, and "X" when the window
// closes.
TEST(Km60LiveMonitorProgram, ShowsCapturesAndReleasesTheMeter)
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.monitor.enabled = true;
    // Longitudinal -0.5 g (bit 7), lateral +0.25 g (bit 6).
    o.monitor.frames = {QByteArray::fromHex("c080400d")};
    // The lost bytes make the first frame incomplete, so the program must resynchronise before the
    // read-outs show values.
    o.monitor.faults = {{devsim::MonitorFault::Kind::LostBytes, 0, 2}}; // the stream starts mid-frame
    devsim::Simulator sim(o);
    const QString port = sim.start();
    ASSERT_FALSE(port.isEmpty()) << sim.errorString().toStdString();
    Program p(port);
    p.connect();
    EXPECT_TRUE(p.prompts.texts().isEmpty()) << p.prompts.texts().join('\n').toStdString();
    QPointer<Km60MonitorDisplay> display = p.program.display();
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(display->windowTitle(), "KM60 Live Monitor");
    // 11 bytes are expected here too, but the stream start command "z" ends them instead of the
    // releasing "X".
    ASSERT_TRUE(sim.waitForReceived(11, 2000));
    EXPECT_EQ(sim.received(), "X" + kWake + "V" + "z");

    ASSERT_TRUE(runUntil([&] { return display->AccelDataLabel[1]->text() == "-0.50"; }, 3000));
    EXPECT_EQ(display->AccelDataLabel[0]->text(), "0.25");
    EXPECT_EQ(display->AccelBar[1]->value(), 25);
    EXPECT_EQ(display->AccelBar[0]->value(), 13);

    display->StartStopSaveButton->click();
    EXPECT_EQ(display->StartStopSaveButton->text(), "Stop Stream");
    // At least 60 frames must be in memory before the capture is stopped and saved.
    ASSERT_TRUE(runUntil([&] { return display->model().MeterCapture.size() >= 60; }, 5000));
    // By now the smoothed values have moved towards the frames'.
    EXPECT_TRUE(display->AccelDataLabel[5]->text().startsWith("-0.")) << display->AccelDataLabel[5]->text().toStdString();
    TempDir dir;
    const QString path = dir.file("capture.run");
    // The queued path answers the save dialog that the next click opens.
    p.prompts.saveResults.push_back(path);
    display->StartStopSaveButton->click();
    EXPECT_EQ(display->StartStopSaveButton->text(), "Stream to Memory");
    EXPECT_TRUE(display->UpdateDisplayTimer->isActive());
    const size_t frames = display->model().MeterCapture.size();
    // The file holds 12 bytes plus 8 for each captured frame and one more; for example, 60 frames
    // give 12 + 8 × 61 = 500 bytes.
    EXPECT_EQ(TempDir::read(path).size(), qsizetype(12 + 8 * (frames + 1)));

    display->close();
    // The 12th byte is the "X" that closing the window sends after the 11 above.
    ASSERT_TRUE(sim.waitForReceived(12, 2000));
    EXPECT_EQ(sim.received().right(1), "X");
    closeAllWindows();

    // The analysis program's reading: every row -0.5 g longitudinal, +0.25 g
    // lateral, as the monitor showed them.
    QByteArray errors;
    const std::vector<double> longitudinal =
        capturedColumn("<km60>", path, QStringLiteral("Accel Longitudinal [g]"), dir, &errors);
    // More than 40 rows must come back. The error output is printed if runtool failed and returned
    // nothing.
    ASSERT_GT(longitudinal.size(), 40u) << errors.constData();
    for (double v : longitudinal)
        EXPECT_NEAR(v, -0.5, 1e-6);
    for (double v : capturedColumn("<km60>", path, QStringLiteral("Accel Lateral [g]"), dir))
        EXPECT_NEAR(v, 0.25, 1e-6);
}
