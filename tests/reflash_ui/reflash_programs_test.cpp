/*
 * Drives the two Qt reflash programs, KvFlash and the KmUpgrader form, with real widgets against
 * the simulated device. A repeating 20 ms QTimer plays the user: it presses dialog buttons or
 * tries to close windows as they appear. Meanwhile runUntil spins the event loop until the program
 * reports it is finished or a time limit passes. Confirmations and file choices come from scripted
 * prompt answers, and the ports come from smallProgramPorts built from each argument list. At the
 * end each test checks what the simulator received and which messages were shown.
 */
#include "LoaderSimulator.h"
#include "comms/SmallProgramPorts.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "core/ui/QtServices.h"
#include "reflash/ui/KmUpgraderForm.h"
#include "reflash/ui/KvFlashProgram.h"
#include "support/TempDir.h"
#include "reflash/LoaderFakes.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace reflash;

namespace {

const QString kSmall = QStringLiteral(VELMORA_FIXTURES "/reflash/small.hex");

// A QApplication, not a QCoreApplication, is needed because these tests create widgets. An
// instance left by an earlier test is reused.
void ensureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "reflash_ui_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

bool runUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    // Each pass handles events for at most 20 ms, so the 20 ms driver timers keep firing between
    // checks.
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is tested once more after the loop. A caller then learns whether it held by
    // the deadline, even if it became true on the last pass.
    return condition();
}

template <typename T>
T *findOpen()
{
    // Hidden widgets of the type are skipped; only one currently visible is returned.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Nine ports the system lists that are not there, so a path given with
// "--port" is number 10, beyond the eight the port dialog tries.
PortTable nineAbsentPorts()
{
    std::vector<PortEntry> listed;
    for (int n = 1; n <= 9; ++n)
        listed.push_back({0, QStringLiteral("/dev/no-such-port-%1").arg(n), {}, false});
    return PortTable(std::move(listed));
}

struct ProgramServices {
    ScriptedPrompts prompts;
    HostClock clock;
    QtEventPump events;
    // QtEventPump is used so that the real event loop, and with it the driver timers, runs during
    // uploads.
    Services services() { return Services{&prompts, nullptr, &clock, nullptr, &events, nullptr}; }
};

} // namespace

// KvFlash from its command line: the confirmation, the progress window, the
// port dialog (OK pressed on the path given with "--port", listed after nine
// ports of the system), the upload to "The reflash was successful"; the
// window refuses to close while the upload runs, and closes at the end.
TEST(KvFlashProgram, ReflashesFromItsCommandLineAndRefusesToCloseMidUpload)
{
    ensureApplication();
    devsim::LoaderSimulator sim({.tk40Entry = true, .slowAnswerMs = 300, .slowAnswerAt = 2});
    const QString path = sim.start();
    ASSERT_FALSE(path.isEmpty());
    ProgramServices s;
    // This is the Yes for the confirmation question checked below.
    s.prompts.answers.push_back(Answer::Yes);
    HighResolutionPause pause;
    const QStringList arguments{QStringLiteral("KvFlash"), QStringLiteral("<kw60>"), QStringLiteral("<TK40>"),
                                QStringLiteral("<F:") + kSmall + QStringLiteral(">"), QStringLiteral("--port"), path};
    KvFlashProgram program(s.services(), smallProgramPorts(arguments, nineAbsentPorts()), QStringLiteral("/tmp"),
                           pause);
    // Only the confirmation has been shown once start returns. The dialogs and the upload then
    // happen inside the event loop.
    ASSERT_TRUE(program.start(kvFlashCommandLine(arguments)));
    EXPECT_EQ(s.prompts.shown,
              QStringList{QStringLiteral("ask: Are you absolutely sure you wish to proceed reflashing you Velmora product?")});

    QStringList listed;
    bool closeRefused = false;
    QTimer driver;
    driver.setInterval(20);
    // Every tick records the port dialog's entries and presses OK. While uploading it also tries
    // to close the window, and a refusal shows as the window still being visible.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto *dialog = findOpen<frmSelectSerialPort>()) {
            for (int i = 0; i < dialog->SelectPort->count(); ++i)
                listed << dialog->SelectPort->item(i)->text();
            dialog->OkayBtn->click();
        }
        FrmReflashMain *w = program.window();
        // After one refused close the driver stops trying.
        if (w && w->uploading() && !closeRefused) {
            w->close();
            closeRefused = w->isVisible();
        }
    });
    driver.start();
    ASSERT_TRUE(runUntil([&] { return program.finished(); }, 20000));
    driver.stop();
    // Only the path given with "--port" is listed; none of the nine absent system ports appear.
    EXPECT_EQ(listed, QStringList{QStringLiteral("Serial Port 10")});
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(program.flashed());
    // mid(1) skips the confirmation question.
    EXPECT_EQ(said(s.prompts).mid(1), QStringList{QStringLiteral("The reflash was successful")});
    EXPECT_TRUE(sim.complete());
    // Once finished, the program drops its window; the test allows 2 s for that.
    EXPECT_TRUE(runUntil([&] { return program.window() == nullptr; }, 2000));
}

// A cancelled file dialog or port dialog ends the program without a byte
// sent; a named file that is a folder counts as missing.
TEST(KvFlashProgram, CancelledDialogsSendNothing)
{
    ensureApplication();
    devsim::LoaderSimulator sim({.tk40Entry = true});
    const QString path = sim.start();
    ASSERT_FALSE(path.isEmpty());
    TempDir dir;
    {
        ProgramServices s;
        // An empty result stands for the file dialog being cancelled.
        s.prompts.openResults.push_back({}); // the file dialog cancelled
        HighResolutionPause pause;
        // "<F:" names the temporary folder rather than a file. This leads to the "cannot be found"
        // message and then the open dialog.
        const QStringList arguments{QStringLiteral("KvFlash"), QStringLiteral("<TK40><FACTORY><P:1>"),
                                    QStringLiteral("<F:") + dir.path() + QStringLiteral(">"), QStringLiteral("--port"),
                                    path};
        KvFlashProgram program(s.services(), smallProgramPorts(arguments, PortTable()), dir.path(), pause);
        ASSERT_TRUE(program.start(kvFlashCommandLine(arguments)));
        ASSERT_TRUE(runUntil([&] { return program.finished(); }, 5000));
        EXPECT_EQ(s.prompts.shown, (QStringList{QStringLiteral("message: File specified at the command line cannot be found"),
                                                QStringLiteral("open: Load A Hex File From Disk")}));
    }
    {
        ProgramServices s;
        s.prompts.openResults.push_back({kSmall}); // no file named: chosen in the dialog
        HighResolutionPause pause;
        const QStringList arguments{QStringLiteral("KvFlash"), QStringLiteral("<TK40><FACTORY>"),
                                    QStringLiteral("--port"), path};
        KvFlashProgram program(s.services(), smallProgramPorts(arguments, PortTable()), dir.path(), pause);
        ASSERT_TRUE(program.start(kvFlashCommandLine(arguments)));
        QTimer driver;
        driver.setInterval(20);
        // The port dialog is cancelled each time it becomes visible.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (auto *dialog = findOpen<frmSelectSerialPort>())
                dialog->CancelBtn->click();
        });
        driver.start();
        ASSERT_TRUE(runUntil([&] { return program.finished(); }, 5000));
        EXPECT_FALSE(program.flashed());
    }
    // Both programs together sent the simulator nothing.
    EXPECT_TRUE(sim.received().isEmpty());
}

// KmUpgrader with KM60code.hex in its folder, to its success message; while
// the reflash runs its button is disabled and the window will not close.
TEST(KmUpgraderForm, ReflashesTheMeterAndHoldsTheWindowMeanwhile)
{
    ensureApplication();
    devsim::LoaderSimulator sim({.slowAnswerMs = 300, .slowAnswerAt = 1});
    const QString path = sim.start();
    ASSERT_FALSE(path.isEmpty());
    TempDir dir;
    dir.write(QStringLiteral("KM60code.hex"), TempDir::read(kSmall));
    ProgramServices s;
    HighResolutionPause pause;
    // The form is created on the heap and watched through a QPointer. The last check expects the
    // guard to turn null after CloseBtn is pressed.
    auto *form = new KmUpgraderForm(s.services(),
                                    smallProgramPorts({QStringLiteral("KmUpgrader"), QStringLiteral("--port"), path},
                                                      PortTable()),
                                    pause, dir.path());
    QPointer<KmUpgraderForm> guard(form);
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KN60/KM60 Upgrader"));
    // The combo holds the fixed four entries, with the first one preselected.
    ASSERT_EQ(form->SerialPortCombo->count(), 4);
    EXPECT_EQ(form->SerialPortCombo->currentText(), QStringLiteral("Serial Port 1"));

    bool heldDuringUpload = false;
    QTimer probe;
    probe.setInterval(20);
    // Once the upgrader is running, the probe tries to close the form and records whether it
    // stayed visible with both buttons disabled.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (form->upgrader().running() && !heldDuringUpload) {
            form->close();
            heldDuringUpload = form->isVisible() && !form->ReFlashFirmware->isEnabled() && !form->CloseBtn->isEnabled();
        }
    });
    probe.start();
    // click() returns only when the reflash is over. The probe can fire during it only because the
    // reflash pumps events while it runs.
    form->ReFlashFirmware->click();
    probe.stop();
    EXPECT_TRUE(heldDuringUpload);
    EXPECT_EQ(said(s.prompts), QStringList{QStringLiteral("The Meter Has Been Sucessfully Reflashed")});
    EXPECT_EQ(form->ProgressText->text(), QStringLiteral("Re-flash 100% Complete"));
    // Only the first five bytes are compared; the records follow them.
    EXPECT_EQ(sim.received().left(5), QByteArray("MHXRM"));
    EXPECT_TRUE(sim.complete());
    EXPECT_TRUE(form->ReFlashFirmware->isEnabled());
    form->CloseBtn->click();
    // Deleting the form needs the event loop, hence the wait.
    EXPECT_TRUE(runUntil([&] { return guard.isNull(); }, 2000));
}
