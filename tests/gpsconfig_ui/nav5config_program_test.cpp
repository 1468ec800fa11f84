// NAV5Config's windows offscreen against the simulated receiver on a
// pseudo-terminal, over QSerialPort and in real time: a device profile run
// through its button to its message box, and the NMEA set-up into the NMEA
// window and back.
#include "ReceiverSimulator.h"
#include "comms/SmallProgramPorts.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "core/ui/DropDownList.h"
#include "core/ui/QtServices.h"
#include "gpsconfig/ui/Nav5ConfigProgram.h"
#include "monitors_ui/UiSupport.h"
#include "support/ModalDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace gpsconfig;

namespace {

devsim::ReceiverOptions receiverAt(int baud)
{
    devsim::ReceiverOptions o;
    o.config.portBaud = {baud, baud, baud, baud};
    o.config.navPeriodMs = 200;
    return o;
}

PortTable portsWith(const QString &path)
{
    return smallProgramPorts({QStringLiteral("NAV5Config"), QStringLiteral("--port"), path}, PortTable());
}

// The text of the next message box, which it closes with OK.
struct BoxWatch {
    QString text;
    std::function<void()> onShow;
    void arm()
    {
        whenModalShows([this](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box)
                return;
            text = box->text();
            if (onShow)
                onShow();
            box->button(QMessageBox::Ok)->click();
        });
    }
};

// The program with its Qt prompts, its one port reaching the simulated
// receiver (its ports at `baud`) on a pseudo-terminal.
struct ProgramOnReceiver {
    explicit ProgramOnReceiver(int baud) : ProgramOnReceiver(receiverAt(baud)) {}
    explicit ProgramOnReceiver(devsim::ReceiverOptions o) : sim((ensureMonitorApplication(), std::move(o))) {}

    devsim::ReceiverSimulator sim;
    QString path = sim.start();
    QtPrompts prompts;
    HostClock clock;
    QtEventPump events;
    Nav5ConfigProgram program{Services{&prompts, nullptr, &clock, nullptr, &events, nullptr}, portsWith(path)};
};

bool anyWindowVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

} // namespace

TEST(Nav5ConfigProgram, NoPortThatOpensIsToldAndThereIsNoWindow)
{
    ensureMonitorApplication();
    ScriptedPrompts prompts;
    HostClock clock;
    QtEventPump events;
    // A port the system lists that is not there (a path given with "--port"
    // would be listed all the same).
    Nav5ConfigProgram program(Services{&prompts, nullptr, &clock, nullptr, &events, nullptr},
                              PortTable({PortEntry{0, QStringLiteral("/dev/no-such-receiver"), {}, false}}));
    EXPECT_FALSE(program.start());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Cannot open any serial ports!")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(anyWindowVisible());
    closeAllWindows();
}

TEST(Nav5ConfigProgram, AProfileRunsFromItsButtonToItsSuccessBox)
{
    ProgramOnReceiver r(9600);
    ASSERT_FALSE(r.path.isEmpty()) << r.sim.errorString().toStdString();
    devsim::ReceiverSimulator &sim = r.sim;
    Nav5ConfigProgram &program = r.program;
    ASSERT_TRUE(program.start());

    QPointer<CommSetup> window = program.commSetup();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("GPS Configuration Tool"));
    ASSERT_EQ(window->SelectPort->count(), 1);
    EXPECT_EQ(window->SelectPort->currentText(), QStringLiteral("Serial Port 1"));
    const QStringList devices{QStringLiteral("NAV5 with TK40"), QStringLiteral("NAV5 with KM60"),
                              QStringLiteral("TK7"), QStringLiteral("KW60")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window->ReflashGpsBtn[size_t(i)]->text(), devices[i]);
        EXPECT_FALSE(window->ReflashGpsBtn[size_t(i)]->isEnabled());
        EXPECT_EQ(window->SetAllOutputs[size_t(i)]->text(), devices[i]);
    }
    EXPECT_EQ(window->SetNmeaOuputBtn[2], nullptr);
    EXPECT_EQ(window->SetNmeaOuputBtn[3]->text(), QStringLiteral("TK7 external port"));
    EXPECT_EQ(window->SetNmeaOuputBtn[4]->text(), QStringLiteral("KW60 external port"));

    // The list is rebuilt on every drop-down, after the tool's own port is
    // closed, so a port the tool holds is still offered.
    ASSERT_TRUE(program.serialPort().open(r.path));
    window->SelectPort->showPopup();
    window->SelectPort->hidePopup();
    EXPECT_FALSE(program.serialPort().isOpen());
    EXPECT_EQ(window->SelectPort->count(), 1);

    // The status texts as the panel shows them while the profile runs.
    std::set<QString> statuses;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (window)
            statuses.insert(window->StatusPanel->text());
    });
    sampler.start(5);
    BoxWatch box;
    bool offAtTheBox = false;
    bool closeRefused = false;
    box.onShow = [&] {
        offAtTheBox = !window->SetAllOutputs[0]->isEnabled() && !window->SetNmeaOuputBtn[4]->isEnabled() &&
                      !window->SelectPort->isEnabled();
        closeRefused = !window->close() && window->isVisible();
    };
    box.arm();
    window->SetAllOutputs[1]->click();
    sampler.stop();

    EXPECT_EQ(box.text, QStringLiteral("Configured for use with KM60"));
    EXPECT_TRUE(offAtTheBox) << "the buttons and the list are off while the action runs";
    EXPECT_TRUE(closeRefused) << "the close box is refused while the action runs";
    EXPECT_TRUE(window->SetAllOutputs[0]->isEnabled());
    EXPECT_TRUE(window->SelectPort->isEnabled());
    EXPECT_FALSE(program.serialPort().isOpen()) << "the port is closed after a profile";
    EXPECT_EQ(window->StatusPanel->text(), QString());
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                            [](const QString &s) { return s.startsWith(QLatin1String("Clearing ")); }));
    EXPECT_EQ(sim.flash().portBaud, (std::array<int, 4>{115200, 115200, 115200, 115200}));
    EXPECT_EQ(sim.flash().navPeriodMs, 150);
    EXPECT_EQ(sim.flash().rate(devsim::ubxMessage(0x01, 0x12), 1), 1);

    // Closed by hand, the window takes the tool with it.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(anyWindowVisible());
    closeAllWindows();
}

TEST(Nav5ConfigProgram, NmeaSetUpOpensTheNmeaWindowOnTheOpenPortAndClosingItComesBack)
{
    ProgramOnReceiver r(4800);
    ASSERT_FALSE(r.path.isEmpty()) << r.sim.errorString().toStdString();
    devsim::ReceiverSimulator &sim = r.sim;
    Nav5ConfigProgram &program = r.program;
    ASSERT_TRUE(program.start());
    QPointer<CommSetup> main = program.commSetup();
    main->SetNmeaOuputBtn[0]->click();

    QPointer<SetupScreenfrm> nmea = program.nmeaSetup();
    ASSERT_TRUE(nmea);
    EXPECT_TRUE(nmea->isVisible());
    EXPECT_EQ(nmea->windowTitle(), QStringLiteral("NMEA Setup"));
    EXPECT_EQ(nmea->NmeaTarget(), 1);
    EXPECT_TRUE(!main || !main->isVisible()) << "the main window is unloaded";
    EXPECT_TRUE(program.serialPort().isOpen());
    EXPECT_EQ(program.serialPort().lineRate(), 115200);
    // What the load read: RMC once a second, everything else off.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(nmea->UpdateRate[size_t(k)]->currentText(), k == 4 ? QStringLiteral("1Hz") : QStringLiteral("Disabled"))
            << k;
    EXPECT_EQ(nmea->MessageDescTxt[5]->text(), QStringLiteral("$GPVTG (Corse Over Ground and Ground Speed)"));
    EXPECT_EQ(nmea->OutputBaud->currentText(), QStringLiteral("115200"));
    EXPECT_TRUE(nmea->ReflashBtn->isEnabled());
    EXPECT_TRUE(nmea->ReflashBtn->font().bold());
    EXPECT_TRUE(nmea->Timer1->isActive());

    // GSV at 5 Hz, picked as the user picks it.
    nmea->UpdateRate[3]->setCurrentIndex(2);
    emit nmea->UpdateRate[3]->activated(2);
    ASSERT_FALSE(sim.commands().empty());
    EXPECT_EQ(sim.commands().back().payload, QByteArray::fromHex("F003 0001 0000"));
    // The live view shows the receiver's sentences, twelve lines at most.
    EXPECT_TRUE(runUntil(
        [&] {
            const QString shown = nmea->Text1->toPlainText();
            return shown.count(QLatin1Char('\n')) >= 12 && shown.contains(QLatin1String("$GPGSV"));
        },
        6000));
    EXPECT_LE(nmea->Text1->toPlainText().count(QLatin1Char('\n')), 13);

    // A typed rate on Enter; the host follows receiver port 1 to it.
    nmea->OutputBaud->lineEdit()->setText(QStringLiteral("9600 baud"));
    BoxWatch box;
    bool enabledAtTheBox = false;
    box.onShow = [&] { enabledAtTheBox = nmea->OutputBaud->isEnabled() && nmea->Timer1->isActive(); };
    box.arm();
    pressEnter(nmea->OutputBaud);
    EXPECT_EQ(box.text, QStringLiteral("The serial port baud rate has been sucessfully changed"));
    EXPECT_TRUE(enabledAtTheBox);
    EXPECT_EQ(sim.config().portBaud[1], 9600);
    EXPECT_EQ(program.serialPort().lineRate(), 9600);

    // Closing the NMEA window brings the main window back, the port closed.
    nmea->close();
    EXPECT_FALSE(program.serialPort().isOpen());
    ASSERT_TRUE(program.commSetup());
    EXPECT_TRUE(program.commSetup()->isVisible());
    EXPECT_EQ(program.commSetup()->SelectPort->currentText(), QStringLiteral("Serial Port 1"));
    closeAllWindows();
}

// A receiver that floods its line goes on sending while a message box waits
// for OK. Whatever the box says, what it sends meanwhile does not pile up in
// the program: the main window's actions close the port before their message
// (and after a failed NMEA set-up, which no NMEA window follows), and the
// NMEA window's live view keeps reading its open port.
TEST(Nav5ConfigProgram, AFloodingReceiverPilesNothingUpWhileAMessageWaits)
{
    struct Case {
        const char *name;
        int nak;                     // the command the receiver refuses; 0: none
        std::function<void(Nav5ConfigProgram &)> act;
        QString text;
    };
    const Case cases[] = {
        // Four forcing frames, the connection's poll, then the reset's period.
        {"profile", 6, [](Nav5ConfigProgram &p) { p.commSetup()->SetAllOutputs[1]->click(); },
         QStringLiteral("Failed to connect to the NAV5 module, please check it is connected correctly")},
        // The connection (5), the 38 messages off, then the NMEA period.
        {"NMEA set-up", 44, [](Nav5ConfigProgram &p) { p.commSetup()->SetNmeaOuputBtn[0]->click(); },
         QStringLiteral("Failed to set NAV5 parameter please check it is connected correctly")},
        {"NMEA window", 0,
         [](Nav5ConfigProgram &p) {
             p.commSetup()->SetNmeaOuputBtn[0]->click();
             ASSERT_TRUE(p.nmeaSetup());
             p.nmeaSetup()->ReflashBtn->click();
         },
         QStringLiteral("The current configuration has been stored to flash memory")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        devsim::ReceiverOptions o = receiverAt(115200);
        o.output = false;
        o.flood = true;
        if (c.nak > 0)
            o.faults.push_back({devsim::ReceiverFault::Nak, c.nak});
        ProgramOnReceiver r(o);
        ASSERT_FALSE(r.path.isEmpty()) << r.sim.errorString().toStdString();
        devsim::ReceiverSimulator &sim = r.sim;
        Nav5ConfigProgram &program = r.program;
        ASSERT_TRUE(program.start());

        // While the box waits, the receiver sends some 20 KB, about two
        // seconds of its line.
        BoxWatch box;
        qint64 pending = -1;
        bool waited = false;
        box.onShow = [&] {
            const int64_t from = sim.stats().floodBytes;
            waited = runUntil([&] { return sim.stats().floodBytes >= from + 20000; }, 30000);
            pending = program.serialPort().buffered();
        };
        box.arm();
        c.act(program);
        EXPECT_EQ(box.text, c.text);
        EXPECT_TRUE(waited);
        EXPECT_GE(pending, 0);
        EXPECT_LT(pending, 4096) << "bytes piled up unread while the box waited";
        if (c.nak > 0)
            EXPECT_FALSE(program.serialPort().isOpen()) << "no window reads the port after the failure";
        closeAllWindows();
    }
}
