/*
 * Tests two logger dialogs and one vehicle-data window. frmConfirmErase and frmSetUpLogger run
 * modally against a simulated logger, with a 20 ms tick that inspects the dialog and presses its
 * buttons as a user would. frmLocalKM60CarOptions is shown against MeterLink's test meter and
 * edits vehicle data kept in the car configuration file. Results are checked in the simulator's
 * runs and settings, in the configuration files, and in the notices the link collected.
 */
#include "comms/TestMeter.h"
#include "comms/ui/frmConfirmErase.h"
#include "comms/ui/frmLocalKM60CarOptions.h"
#include "comms/ui/frmSetUpLogger.h"
#include "comms_devsim/DevsimLink.h"
#include "core/ui/QtServices.h"
#include "support/TestApplication.h"
#include "support/UserInput.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the dialog modally, as the logger menu does; `tick` runs every 20 ms
// (inside the pump's yields while the dialog waits for the device) until
// the dialog closes.
int runDialog(QDialog &dialog, const std::function<void()> &tick)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start(20);
    QTimer::singleShot(30000, &dialog, [&dialog] { dialog.done(-1); }); // never left hanging
    return dialog.exec();
}

devsim::Options loggerWithRuns(devsim::EraseOptions erase)
{
    devsim::Options o;
    // Two runs are loaded, so a finished erase shows as an empty run list and a stopped one leaves
    // both runs in place.
    o.runs = {deviceRun(40), deviceRun(50, 1)};
    o.erase = erase;
    return o;
}

} // namespace

TEST(frmConfirmErase, OkErasesTheLoggerAndCloses)
{
    ensureApplication();
    QtEventPump pump;
    DevsimLink d(loggerWithRuns({3, 1, 100}), Family::TK40, &pump);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    frmConfirmErase window(*d.link);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Confirm Erase"));
    UserInput user;
    bool asked = false;
    const int result = runDialog(window, [&] {
        if (!asked && window.isVisible()) {
            asked = true;
            EXPECT_TRUE(window.Label1->isVisible());
            EXPECT_FALSE(window.Animation1->isVisible());
            // The click is queued to the event loop rather than made inside the tick, so the ticks
            // keep running while the erase waits for the device.
            QTimer::singleShot(0, [&] { user.click(window.OKButton); });
        }
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(d.notices(), QStringList{"The device has been successfully erased"});
    EXPECT_TRUE(d.sim.runs().empty());
    EXPECT_FALSE(d.port.isOpen());
}

// The colours of a widget's rectangle as the window system has it: the
// window's pixels as last painted and flushed, not a fresh rendering.
static QSet<QRgb> coloursShown(QWidget *w)
{
    QWidget *top = w->window();
    const QImage shot = top->screen()->grabWindow(top->winId()).toImage();
    const qreal ratio = shot.devicePixelRatio();
    // The widget's top-left in window coordinates and its size are both scaled by the grab's pixel
    // ratio. At ratio 2, a bar at (10, 20) sized 100 × 8 covers pixels (20, 40) to (219, 55).
    const QRect area(QPointF(w->mapTo(top, QPoint(0, 0))).toPoint() * ratio, w->size() * ratio);
    QSet<QRgb> colours;
    // Both loops also stop at the image's edge, so a widget reaching outside the window reads no
    // pixels beyond the grab.
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    return colours;
}

// A device that never finishes, and no erase clip installed: the busy bar is
// painted while the device erases; the close box then stops the erase,
// disconnects, says the device may not have been erased and closes the dialog.
TEST(frmConfirmErase, TheBusyBarShowsAndTheCloseBoxStopsAnEraseThatNeverEnds)
{
    ensureApplication();
    QtEventPump pump;
    devsim::EraseOptions endless;
    endless.fault = devsim::EraseFault::Endless;
    endless.gapMs = 50;
    DevsimLink d(loggerWithRuns(endless), Family::TK40, &pump);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    frmConfirmErase window(*d.link);
    UserInput user;
    bool started = false;
    bool erasingShown = false;
    qsizetype barColours = 0;
    bool closeRefused = false;
    QByteArray sentBeforeTheStop;
    const int result = runDialog(window, [&] {
        if (!started && window.isVisible()) {
            started = true;
            QTimer::singleShot(0, [&] { user.click(window.OKButton); });
        } else if (started && !erasingShown && window.model().session().nCount() >= 4) {
            erasingShown = !window.Label1->isVisible() && !window.OKButton->isVisible() &&
                           window.Animation1->isVisible() && window.rect().contains(window.Animation1->geometry());
            barColours = coloursShown(window.Animation1).size();
            // When VELMORA_SHOT_DIR is set, a screenshot of the busy dialog is saved there.
            // Otherwise nothing is written.
            if (const QString shots = qEnvironmentVariable("VELMORA_SHOT_DIR"); !shots.isEmpty())
                window.screen()->grabWindow(window.winId()).save(shots + QStringLiteral("/erase_busy.png"));
            // What the device received is captured before the close box is pressed. The checks
            // after the dialog ends compare against it to show that nothing more was sent.
            sentBeforeTheStop = d.sim.received();
            closeRefused = !user.closeBox(&window);
        }
    });
    EXPECT_TRUE(erasingShown) << "the question gives way to the busy bar";
    EXPECT_GE(barColours, 2) << "the busy bar has been painted, not left a blank patch";
    EXPECT_TRUE(closeRefused) << "the dialog closes itself once the erase has stopped";
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(d.notices(), QStringList{"The erase was stopped: the device may not have been erased"});
    EXPECT_EQ(d.sim.runs().size(), 2u);
    EXPECT_FALSE(d.port.isOpen());
    EXPECT_TRUE(sentBeforeTheStop.endsWith("VE"));
    EXPECT_EQ(d.sim.received(), sentBeforeTheStop) << "nothing sent after the stop";
}

TEST(frmSetUpLogger, ReadBeforeItShowsAndOkWritesTheLogger)
{
    ensureApplication();
    devsim::Options o;
    o.settings.span1 = 5;
    DevsimLink d(o);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    frmSetUpLogger window(*d.link);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Set Up Logger"));
    bool seen = false;
    const int result = runDialog(window, [&] {
        if (seen || !window.isVisible())
            return;
        seen = true;
        // A span1 of 5 shows as channel 1 at 5 V, and channel 2 shows 12 V from the default
        // settings.
        EXPECT_TRUE(window.Anal15vFSD->isChecked());
        EXPECT_TRUE(window.Anal212vFSD->isChecked());
        EXPECT_EQ(window.DigitalLowerThres->text(), QStringLiteral("3.00"));
        EXPECT_TRUE(window.StartAccelTxtBox->isEnabled());
        window.Anal112vFSD->click();
        // A comma is taken as the decimal point: 2.4 / 12 × 200 = 40, the lower value expected
        // below.
        window.DigitalLowerThres->setText(QStringLiteral("2,4"));
        // 0.2 is written as 51, just as the model tests write 0.3 as 76.
        window.StartAccelTxtBox->setText(QStringLiteral("0.2"));
        window.OK->click();
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(d.sim.settings().span1, 12);
    EXPECT_EQ(d.sim.settings().lower, 40);
    EXPECT_EQ(d.sim.settings().trigger, 51);
    EXPECT_TRUE(d.notices().isEmpty());

    // No connection: exec() returns without ever showing the dialog.
    devsim::Options silent;
    silent.silent = true;
    DevsimLink none(silent);
    frmSetUpLogger unseen(*none.link);
    bool shown = false;
    // With a silent device, exec returns Rejected by itself, so the tick only records whether the
    // dialog ever became visible.
    EXPECT_EQ(runDialog(unseen, [&] { shown = shown || unseen.isVisible(); }), QDialog::Rejected);
    EXPECT_FALSE(shown);
}

TEST(frmLocalKM60CarOptions, EditTheListUpdateFromMeterAndOk)
{
    ensureApplication();
    MeterLink f;
    f.tc.setDebug(false);
    f.meter.dump = dumpOf(meterImage());
    const QString car = f.ctx().paths.CarCfgPath;
    // The name for index 2 is set beforehand, so picking the third list entry must show this
    // stored value rather than the meter's.
    SetConfigString(f.ctx(), car, QStringLiteral("Car2Name"), QStringLiteral("Old           "));
    frmLocalKM60CarOptions window(f.link);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vehicle Data"));
    window.show();
    EXPECT_EQ(window.CarNumberCmbo->count(), 4);
    EXPECT_EQ(window.CarNumberCmbo->currentText(), QStringLiteral("Vehicle 1"));
    EXPECT_EQ(window.SSTab1->tabText(1), QStringLiteral("Accelerometer Options"));

    // Opening the list stores the shown vehicle; a pick shows the next.
    window.CarNameTxt->setText(QStringLiteral("First"));
    window.CarNumberCmbo->showPopup();
    window.CarNumberCmbo->hidePopup();
    window.CarNumberCmbo->setCurrentIndex(2);
    emit window.CarNumberCmbo->activated(2);
    EXPECT_EQ(window.CarNameTxt->text(), QStringLiteral("Old           "));
    // The name typed for the first vehicle was stored under Car0Name when the list opened, padded
    // with spaces like the meter's names.
    EXPECT_EQ(GetConfigString(f.ctx(), car, QStringLiteral("Car0Name")), QStringLiteral("First           "));

    // Update From Meter copies the meter's vehicles and shows vehicle 1 again.
    window.UpdateFromMeterBtn->click();
    EXPECT_EQ(window.CarNumberCmbo->currentIndex(), 0);
    EXPECT_EQ(window.CarNameTxt->text(), QStringLiteral("Car 1           "));
    EXPECT_TRUE(window.OkayBtn->isEnabled());

    window.SSTab1->setCurrentIndex(1);
    window.ReverseAccels->click();
    window.LatAccelOffset->setText(QStringLiteral("1.25"));
    window.CarMassTxt->setText(QStringLiteral("999"));
    // OK saves the accelerometer options and the shown vehicle's mass to the car configuration
    // file, and they are read back as floats.
    window.OkayBtn->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(GetConfig(f.ctx(), car, QStringLiteral("Car0Mass")), 999.0f);
    EXPECT_EQ(GetConfig(f.ctx(), car, QStringLiteral("ReverseAccels")), 1.0f);
    EXPECT_EQ(GetConfig(f.ctx(), car, QStringLiteral("LatAccelOffset")), 1.25f);
    EXPECT_TRUE(f.notices().isEmpty());
}
