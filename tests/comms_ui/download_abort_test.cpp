#include "comms/ui/frmDownloadControl.h"
#include "comms_devsim/DevsimLink.h"
#include "core/ui/QtServices.h"
#include "support/TestApplication.h"
#include "support/UserInput.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the window modally, as the logger menu does, with the program's own
// event pump; `tick` runs every 20 ms (inside the pump's yields while the
// window waits for the device) until the window closes. What a tick starts
// that waits for the device is started from the event loop, so that the
// ticks go on meanwhile.
int runWindow(frmDownloadControl &window, const std::function<void()> &tick)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start(20);
    QTimer::singleShot(30000, &window, [&window] { window.done(-1); }); // never left hanging
    return window.exec();
}

} // namespace

// The user presses Abort while the window waits for a packet that does not
// come: the wait ends at the press and the device is told "A" after the
// pause, with nothing sent in between.
TEST(frmDownloadControl, AbortPressedDuringAWaitStopsTheDevice)
{
    ensureApplication();
    QtEventPump pump;
    devsim::Options o;
    o.runs.push_back(deviceRun(20000));
    o.faults = {{devsim::Fault::Silence, 0, 3, devsim::kEveryPacket}};
    DevsimLink d(o, Family::TK40, &pump);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    d.setPacketCount(10);
    frmDownloadControl window(*d.link);
    UserInput user;

    bool started = false;
    bool pressed = false;
    runWindow(window, [&] {
        if (!started && window.RunListBox->count() > 0 && window.DownloadBtn->isEnabled()) {
            started = true;
            window.RunListBox->item(0)->setSelected(true);
            QTimer::singleShot(0, [&] { user.click(window.DownloadBtn); });
        } else if (started && !pressed && d.sim.packets().size() >= 4) {
            // The fourth transmission is the silent one: the window is waiting.
            pressed = true;
            user.click(window.AbortBtn);
        }
    });
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(d.sim.waitForReceived(d.sim.received().size(), 200));
    EXPECT_EQ(d.sim.stats().stops, 1) << "the device has been told to stop";
    EXPECT_EQ(d.sim.received().right(2), QByteArray("OA")) << "the last packet's answer, then A: no resend";
    EXPECT_EQ(d.notices(), QStringList{"Download aborted by user"});
    EXPECT_EQ(d.ctx->store.NumRuns, 0);
    EXPECT_FALSE(window.isVisible());
}

// While the directory is read, Abort is the one control that works.
TEST(frmDownloadControl, AbortPressedWhileTheDirectoryIsReadClosesTheWindow)
{
    ensureApplication();
    QtEventPump pump;
    devsim::Options o;
    o.runs.push_back(deviceRun(100));
    o.replyOverrides['N'] = {}; // the device never sends its directory
    DevsimLink d(o, Family::TK40, &pump);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    frmDownloadControl window(*d.link);
    UserInput user;

    bool shown = false;
    const int result = runWindow(window, [&] {
        if (!shown && d.sim.received().endsWith('N')) {
            shown = window.AbortBtn->isVisible() && window.AbortBtn->isEnabled() && !window.DownloadBtn->isEnabled() &&
                    !window.CancelBtn->isEnabled();
            user.click(window.AbortBtn);
        }
    });
    EXPECT_TRUE(shown) << "Abort alone is usable while loading";
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(d.notices().isEmpty()) << "no word of corrupted data";
}
