/*
 * Runs the hex loader and the meter upgrader over a real Qt serial port against a simulated
 * device, and checks four things: the bytes the device receives, the image it rebuilds, the
 * messages shown, and that the port ends closed. Link bundles the scripted prompts, host clock,
 * event pump, serial transport, pause and a view, and builds a fresh HexLoaderProtocol over them
 * for each flash. Every test first makes sure a QCoreApplication exists. It then starts a
 * simulator, whose returned path is the port to open, and stops at once if that path is empty.
 */
#include "LoaderSimulator.h"
#include "comms/QtSerialTransport.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "reflash/HexLoader.h"
#include "reflash/MeterUpgrader.h"
#include "support/TempDir.h"
#include "reflash/LoaderFakes.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

using namespace reflash;

namespace {

// The fixture folder comes from the VELMORA_FIXTURES macro, joined to the path at compile time.
const QString kSmall = QStringLiteral(VELMORA_FIXTURES "/reflash/small.hex");
// The record lines of small.hex, without its comment and blank lines.
const QByteArray kSmallRecords = ":020000040001F9:04000000DEADBEEFC4:03001000010203E7:0400000500010000F6:00000001FF";

// One object serves both the loader and the meter upgrader. Only progress captions are kept; every
// other view call is dropped.
class NoView : public ReflashView, public KmUpgraderView {
public:
    QStringList captions;
    void setProgressText(const QString &text) override { captions << text; }
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void setCloseEnabled(bool) override {}
    void setUpgradeEnabled(bool) override {}
};

struct Link {
    ScriptedPrompts prompts;
    HostClock clock;
    CountingEventPump events;
    QtSerialTransport port;
    HighResolutionPause pause;
    NoView view;
    // Only the prompts, clock and event pump are filled in; the other three slots are passed as
    // null.
    Services services() { return Services{&prompts, nullptr, &clock, nullptr, &events, nullptr}; }

    bool flash(const QString &portPath, LoaderSettings settings, const QString &file = kSmall)
    {
        // A new protocol object is made for each call, so nothing held by one survives into the
        // next flash. The port, pause and view stay shared across calls on the same Link.
        HexLoaderProtocol loader(services(), port, pause, view, settings);
        return loader.FlashWithFile(file, portPath);
    }
};

void ensureApplication()
{
    // Qt needs argc and argv to stay valid while the application lives, which is why they are
    // static.
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "reflash_devsim_tests";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

} // namespace

// The loader rebuilds exactly the bytes of the file's data records, at their
// extended addresses; comment and blank lines never reach it; every
// character comes after its pause.
TEST(LoaderAgainstDevsim, RebuildsTheImageWrittenOutByHand)
{
    ensureApplication();
    devsim::LoaderOptions o;
    o.tk40Entry = true;
    devsim::LoaderSimulator sim(o);
    const QString path = sim.start();
    ASSERT_FALSE(path.isEmpty()) << sim.errorString().toStdString();
    Link link;
    // The simulator was told to expect TK40 entry, matching the target named here.
    EXPECT_TRUE(link.flash(path, {TargetDevice::TK40, 1, false}));
    EXPECT_EQ(said(link.prompts), QStringList{QStringLiteral("The reflash was successful")});
    EXPECT_FALSE(link.port.isOpen());
    EXPECT_TRUE(sim.complete());
    // The device sees the entry "FM" and then the records back to back, with no line endings and
    // none of the file's comment or blank lines.
    EXPECT_EQ(sim.received(), "FM" + kSmallRecords);
    // The first record sets the extended linear address to 0x0001, so offset 0x0000 lands at
    // 0x10000 and offset 0x0010 at 0x10010. The start-address and end records add no bytes.
    const std::map<uint32_t, uint8_t> expected{{0x10000, 0xDE}, {0x10001, 0xAD}, {0x10002, 0xBE}, {0x10003, 0xEF},
                                               {0x10010, 0x01}, {0x10011, 0x02}, {0x10012, 0x03}};
    EXPECT_EQ(sim.image(), expected);

    // Every character but the first follows a pause of 1 ms; the device's
    // reading may run late for one and early for the next, never on average.
    std::vector<int64_t> gaps = sim.gapsNs();
    // There is one gap per received character. The first has no character before it, so it is
    // dropped before sorting.
    ASSERT_EQ(gaps.size(), size_t(sim.received().size()));
    gaps.erase(gaps.begin());
    std::sort(gaps.begin(), gaps.end());
    // The element at size/2 of the sorted gaps is the median. Checking it lets single gaps stray
    // while the typical gap must stay near 1 ms.
    EXPECT_GE(gaps[gaps.size() / 2], 950000);
}

// The loader's faults, each against the real port: its messages, and the
// port closed afterwards. A slow answer within the wait is still taken.
TEST(LoaderAgainstDevsim, FaultsEndWithTheirMessages)
{
    ensureApplication();
    const QString notResponding =
        QStringLiteral("The device is not responding correctly, please check it it connected and turned on");
    const QString transmission = QStringLiteral(
        "An error has occoured during data transmission, please check the connections and try again");
    const QString unconfirmed =
        QStringLiteral("The device has not confirmed that the reflash was completed successfully");
    const QString failed = QStringLiteral("reflash failed");
    // Each designated initializer sets only the named simulator options; the rest keep their
    // defaults.
    const struct {
        const char *name;
        devsim::LoaderOptions options;
        bool result;
        QStringList messages;
    } cases[] = {
        {"Y and CR", {.yWithCr = true}, false, {notResponding, failed}},
        {"wrong answer at line 3", {.wrongAnswerAt = 3}, false, {transmission, failed}},
        {"last line answered .", {.dotForLast = true}, false, {unconfirmed, failed}},
        {"early S", {.earlyS = 2}, true, {QStringLiteral("The reflash was successful")}},
        {"slow answer", {.slowAnswerMs = 600, .slowAnswerAt = 2}, true, {QStringLiteral("The reflash was successful")}},
    };
    // Each case gets its own simulator and Link, so no port state carries from one case into the
    // next.
    for (const auto &c : cases) {
        devsim::LoaderSimulator sim(c.options);
        const QString path = sim.start();
        ASSERT_FALSE(path.isEmpty());
        Link link;
        EXPECT_EQ(link.flash(path, {TargetDevice::KW60, 1, false}), c.result) << c.name;
        EXPECT_EQ(said(link.prompts), c.messages) << c.name;
        EXPECT_FALSE(link.port.isOpen()) << c.name;
    }
}

// A silent device fails after the 5 s wait; a KM60 hears "X" before the
// port closes.
TEST(LoaderAgainstDevsim, SilenceFailsAfterFiveSecondsAndTheMeterHearsX)
{
    ensureApplication();
    devsim::LoaderSimulator sim({.silent = true});
    const QString path = sim.start();
    ASSERT_FALSE(path.isEmpty());
    Link link;
    // The monotonic clock times the whole flash; the bounds below allow up to 2 s beyond the 5 s
    // wait.
    const double start = link.clock.monotonic();
    EXPECT_FALSE(link.flash(path, {TargetDevice::TK7, 1, false}));
    const double took = link.clock.monotonic() - start;
    EXPECT_GE(took, 5.0);
    EXPECT_LT(took, 7.0);
    // The silent device hears only the entry "RM"; nothing more is sent after it fails to answer.
    EXPECT_EQ(sim.received(), QByteArray("RM"));

    devsim::LoaderSimulator meter({});
    const QString meterPath = meter.start();
    Link meterLink;
    EXPECT_TRUE(meterLink.flash(meterPath, {TargetDevice::KM60, 10, true}));
    // The trailing "X" may still be in transit when flash returns. The test therefore waits up to
    // 2000 ms for "RM", the records and "X" to arrive.
    ASSERT_TRUE(meter.waitForReceived(2 + kSmallRecords.size() + 1, 2000));
    EXPECT_EQ(meter.received(), "RM" + kSmallRecords + "X");
    // Not even the success message is shown.
    EXPECT_TRUE(meterLink.prompts.shown.isEmpty()); // factory mode
}

// KmUpgrader against the simulated meter: "MH", "X", "RM", the image.
TEST(MeterUpgraderAgainstDevsim, ReflashesFromTheFixedFile)
{
    ensureApplication();
    devsim::LoaderSimulator sim({});
    const QString path = sim.start();
    ASSERT_FALSE(path.isEmpty());
    TempDir dir;
    // The fixture is copied under the fixed name that the upgrader looks for in its folder.
    dir.write(QStringLiteral("KM60code.hex"), TempDir::read(kSmall));
    Link link;
    // The table has a single entry at the simulator's path, so "Serial Port 1" opens it.
    MeterUpgrader upgrader(link.services(), PortTable({{0, path, {}, false}}), link.port, link.pause, link.view,
                           dir.path());
    upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
    EXPECT_EQ(said(link.prompts), QStringList{QStringLiteral("The Meter Has Been Sucessfully Reflashed")});
    // "MH", "X" and "RM" come before the records, again with no line endings.
    EXPECT_EQ(sim.received(), "MHXRM" + kSmallRecords);
    EXPECT_TRUE(sim.complete());
    // The two data records carry 4 + 3 bytes.
    EXPECT_EQ(sim.image().size(), 7u);
}

// Without the file the meter still hears "MH" and "X"; a silent meter after
// "RM" gives the time-out and then the entry's failure.
TEST(MeterUpgraderAgainstDevsim, MissingFileAndSilentMeter)
{
    ensureApplication();
    {
        devsim::LoaderSimulator sim({});
        const QString path = sim.start();
        ASSERT_FALSE(path.isEmpty());
        // The empty folder means KM60code.hex is absent.
        TempDir empty;
        Link link;
        MeterUpgrader upgrader(link.services(), PortTable({{0, path, {}, false}}), link.port, link.pause, link.view,
                               empty.path());
        upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
        EXPECT_EQ(said(link.prompts), QStringList{QStringLiteral("The File KM60code.hex Cannot Be Found")});
        // The port is opened and "MH" and "X" are sent before the file is looked for.
        EXPECT_EQ(sim.received(), QByteArray("MHX"));
        EXPECT_FALSE(link.port.isOpen());
    }
    {
        devsim::LoaderSimulator sim({.silent = true});
        const QString path = sim.start();
        ASSERT_FALSE(path.isEmpty());
        TempDir dir;
        dir.write(QStringLiteral("KM60code.hex"), TempDir::read(kSmall));
        Link link;
        MeterUpgrader upgrader(link.services(), PortTable({{0, path, {}, false}}), link.port, link.pause, link.view,
                               dir.path());
        upgrader.ReFlashFirmware_Click(QStringLiteral("Serial Port 1"));
        EXPECT_EQ(said(link.prompts),
                  (QStringList{QStringLiteral("There Has Been A Communications Error!"),
                               QStringLiteral("The Meter Is Not Responding Correctly To Initial Request")}));
        // After "RM" meets silence, nothing further is sent.
        EXPECT_EQ(sim.received(), QByteArray("MHXRM"));
    }
}
