/*
 * Tests frmKM60Config, the meter setup dialog. On show it reads the meter's memory image into its
 * model, its controls edit that image, and OK writes it back line by line. One test runs against
 * the simulated meter and compares the resulting image byte by byte. The others use MeterLink's
 * test meter, whose dump is the image it answers with and whose lines record what was written. The
 * last test opens the dialog through the main window's menu to check that it is modal and owned by
 * that window.
 */
#include "comms/TestMeter.h"
#include "comms/ui/frmKM60Config.h"
#include "comms_devsim/DevsimLink.h"
#include "core/ui/frmMain.h"
#include "support/TestApplication.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Lets the window's events run until the condition holds (5 s at most).
template <class Condition>
bool waitUntil(Condition done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is checked once more after the loop, so a result reached on the last pass is
    // not lost.
    return done();
}

// The dialog shown over the test meter holding meterImage().
struct Opened : MeterLink {
    // The comma expression runs ensureApplication before the window is built from link, which the
    // MeterLink base already holds by then.
    Opened() : window((ensureApplication(), link))
    {
        // The dump is set after the window exists but before show, which is when the window reads
        // the meter.
        meter.dump = dumpOf(meterImage());
        window.show();
    }
    bool shown()
    {
        // Four vehicles in the list mean the read has finished and the model is filled.
        return waitUntil([&] { return window.CarNumberCmbo->count() == 4; });
    }
    frmKM60Config window;
};

} // namespace

TEST(frmKM60Config, OpenTypeAnEndSpeedOkAgainstTheMeter)
{
    ensureApplication();
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.meterImage = meterImage();
    DevsimLink d(o, Family::KM60);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();

    frmKM60Config window(*d.link);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Performance Meter Setup"));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.CarNumberCmbo->count() == 4; }));
    EXPECT_TRUE(window.SSTab1->isEnabled());
    EXPECT_EQ(window.SSTab1->currentIndex(), 0);
    EXPECT_EQ(window.CarNumberCmbo->currentText(), QStringLiteral("Vehicle 1"));
    EXPECT_EQ(window.CarNameTxt->text(), QStringLiteral("Car 1           "));
    EXPECT_EQ(window.EndSpeedTxt->text(), QStringLiteral("100"));
    EXPECT_EQ(window.ConfigurationChk[6]->text(), QStringLiteral("View 10mph/kph increments in time between speeds mode"));
    EXPECT_TRUE(window.KgOption->isChecked());

    window.EndSpeedTxt->setText(QStringLiteral("130"));
    window.OkayBtn->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);

    QByteArray expected = meterImage();
    expected[16] = char(0x05); // 1300, the end speed x 10
    expected[17] = char(0x14);
    // Comparing hex strings makes a failure print the differing bytes in readable form. Only bytes
    // 16 and 17 should change, high byte first: 0x0514 = 1300.
    EXPECT_EQ(d.sim.meterImage().toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(d.notices().isEmpty());
}

TEST(frmKM60Config, ControlsReachTheModel)
{
    Opened f;
    frmKM60Config &window = f.window;
    ASSERT_TRUE(f.shown());

    // A typed end speed is thrown away by a tab click.
    window.EndSpeedTxt->setText(QStringLiteral("130"));
    window.SSTab1->setCurrentIndex(4);
    EXPECT_EQ(window.EndSpeedTxt->text(), QStringLiteral("100"));

    // lb reaches the image at once.
    window.LbOption->click();
    // The lb option sets bit 4 of byte 30 straight away, without waiting for OK.
    EXPECT_TRUE(ReadBit(window.model().memDump, 30, 4));

    // Opening the list stores the shown vehicle; a pick shows its record.
    window.CarNameTxt->setText(QStringLiteral("Renamed"));
    window.CarNumberCmbo->showPopup();
    window.CarNumberCmbo->hidePopup();
    window.CarNumberCmbo->setCurrentIndex(2);
    emit window.CarNumberCmbo->activated(2);
    EXPECT_EQ(window.CarNameTxt->text(), QStringLiteral("Car 3           "));
    EXPECT_EQ(MeterVehicle(window.model().memDump, 0).Name, QStringLiteral("Renamed         "));

    // A configuration box is ticked before Cancel, so there is a change that Cancel must discard.
    window.ConfigurationChk[11]->click();
    window.CancelBtn->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(f.meter.lines.empty()) << "Cancel writes nothing";
}

TEST(frmKM60Config, IgnoresItsCloseBoxWhileWritingAndClosesWhenTheReadFails)
{
    Opened f;
    frmKM60Config &window = f.window;
    ASSERT_TRUE(f.shown());

    bool stillOpen = false;
    bool buttonsOff = false;
    auto device = f.port.device;
    f.port.device = [&](FakeTransport &t, const QByteArray &w) {
        device(t, w);
        // The hook acts on the 'F' write that comes once three lines have been taken, so the close
        // attempt lands in the middle of the 16-line write.
        if (w == "F" && f.meter.lines.size() == 3) {
            window.close();
            window.reject();
            stillOpen = window.isVisible();
            buttonsOff = !window.OkayBtn->isEnabled() && !window.CancelBtn->isEnabled();
        }
    };
    window.OkayBtn->click();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(buttonsOff);
    EXPECT_EQ(f.meter.lines.size(), 16u);
    EXPECT_FALSE(window.isVisible()) << "closed once the meter took the image";

    // A meter that does not answer the dump: the dialog closes with the notice.
    MeterLink silent;
    // An empty dump makes the test meter give no dump, so the read on show fails.
    silent.meter.dump = QByteArray();
    frmKM60Config failed(silent.link);
    failed.show();
    EXPECT_TRUE(waitUntil([&] { return !failed.isVisible(); }));
    EXPECT_EQ(failed.result(), QDialog::Rejected);
    EXPECT_EQ(silent.notices(),
              QStringList{"An error occoured during communications, please check the connection"});
    EXPECT_EQ(failed.CarNumberCmbo->count(), 0);
}

TEST(frmKM60Config, SetUpMeterOpensItModallyInTheKm60Build)
{
    ensureApplication();
    MeterLink f;
    f.meter.dump = dumpOf(meterImage());
    MainWindowParts parts;
    parts.windows["frmKM60Config"] = [&f](AppContext &, QWidget *owner) -> QWidget * {
        return new frmKM60Config(f.link, owner);
    };
    frmMain main(f.ctx(), parts);
    main.load();
    bool seen = false;
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<frmKM60Config *>(QApplication::activeModalWidget());
        // Polls every 20 ms until the modal dialog has finished reading its four vehicles. The
        // first call is queued before the menu click, so it runs inside the dialog's own event
        // loop.
        if (!dialog || dialog->CarNumberCmbo->count() != 4) {
            QTimer::singleShot(20, answer);
            return;
        }
        seen = dialog->isModal() && dialog->parentWidget() == &main;
        dialog->OkayBtn->click();
    };
    QTimer::singleShot(0, answer);
    main.click("mnuLoggerSetupLogger");
    EXPECT_TRUE(seen);
    EXPECT_EQ(f.meter.lines.size(), 16u);
}
