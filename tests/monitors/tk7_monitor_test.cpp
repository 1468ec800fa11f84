#include "comms/FakeTransport.h"
#include "monitors/CaptureFile.h"
#include "monitors/Tk7Monitor.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <deque>
#include <unistd.h>

using namespace monitors;

namespace {

struct FakeView : Tk7DisplayView {
    QStringList captions;
    QStringList buttons;
    std::vector<std::array<QString, kTk7Readouts>> shown;
    void setCaption(const QString &c) override { captions << c; }
    void setButtonCaption(const QString &c) override { buttons << c; }
    void showReadouts(const std::array<QString, kTk7Readouts> &t) override { shown.push_back(t); }
};

// The window's logic on a fake port: bytes arrive, the timer ticks.
struct Monitor {
    ScriptedServices s;
    FakeTransport port{s.clock};
    FakeView view;
    Tk7Monitor m{port, s.services(), QLocale::c()};

    Monitor()
    {
        m.setView(&view);
        EXPECT_TRUE(m.Form_Load(QStringLiteral("/dev/ttyFAKE0")));
    }
    // One tick after the bytes have come; the texts it shows.
    std::array<QString, kTk7Readouts> tick(const QByteArray &bytes)
    {
        port.deliver(bytes);
        m.Timer1_Timer();
        return m.readoutTexts();
    }
};

// Time-stamp packets (id 9, not shown) to fill a read.
QByteArray filler(int bytesWanted)
{
    QByteArray f;
    while (f.size() + 5 <= bytesWanted)
        f += bytes({0x09, 0x00, 0x00, 0x00, 0x09});
    f.append(bytesWanted - f.size(), '\0'); // zero bytes are no id: skipped one by one
    return f;
}

// A packet with its check byte.
QByteArray packet(std::initializer_list<int> idAndPayload)
{
    QByteArray p = bytes(idAndPayload);
    int sum = 0;
    for (char c : p)
        sum += uint8_t(c);
    return p + char(sum & 0xFF);
}

const QByteArray kSupply = bytes({0x14, 0x30, 0x3A, 0x7E}); // 12.346 V
const QByteArray kAccel = bytes({0x08, 0x01, 0x00, 0x80, 0x80, 0x09}); // lateral -1, longitudinal +0.5

QByteArray padTo(QByteArray b, int size) { return b + filler(size - int(b.size())); }

} // namespace

TEST(Tk7Monitor, FewerThanEightyBytesAreLeftWaitingWhileTheCaptionToggles)
{
    Monitor t;
    t.tick(filler(79));
    EXPECT_EQ(t.port.buffered(), 79);
    EXPECT_TRUE(t.view.shown.empty());
    t.m.Timer1_Timer();
    EXPECT_EQ(t.view.captions, (QStringList{"TK7 Live Monitor (Updating)", "TK7 Live Monitor"}));
    EXPECT_EQ(t.m.readoutTexts()[0], "n/a");

    // One more byte and the whole 80 are read; every read-out shows a
    // number from then on, 0 for a slot that has had no packet.
    const auto texts = t.tick(QByteArray(1, '\0'));
    EXPECT_EQ(t.port.buffered(), 0);
    ASSERT_EQ(t.view.shown.size(), 1u);
    EXPECT_EQ(texts[0], "0.00");
    EXPECT_EQ(texts[tk7slot::Longitude], "0.0000000");
    EXPECT_EQ(texts[tk7slot::TimePulse], "0");
    EXPECT_EQ(t.view.captions.last(), "TK7 Live Monitor (Updating)");
    EXPECT_TRUE(t.port.writes.empty()); // nothing is ever sent
}

TEST(Tk7Monitor, PacketsAreDecodedWhileTwentyTwoBytesRemain)
{
    // A read of 100 bytes: a packet at 78 is read, one at 79 is dropped
    // though it is whole, and so is the rest of the read.
    for (const auto &[at, shown] : {std::pair{78, "12.35"}, {79, "0.00"}}) {
        Monitor t;
        const QByteArray read = padTo(filler(at) + kSupply, 100);
        ASSERT_EQ(read.size(), 100);
        EXPECT_EQ(t.tick(read)[tk7slot::PowerSupply], QString::fromLatin1(shown)) << "at " << at;
    }
}

TEST(Tk7Monitor, SoupResynchronisesAtTheNextGoodPacket)
{
    Monitor t;
    const QByteArray soup = bytes({0x14, 0x30, 0x3A, 0x7F})          // wrong check
                            + bytes({0x1B, 0x03, 0xE8, 0x06})          // analogue 1: 1.00 V
                            + bytes({0x06, 0x00, 0x2A, 0x01, 0x02, 0x33}) // id 6: unknown here
                            + bytes({0x07, 0x00, 0x00, 0x10, 0x00, 0x17}) // id 7, with an id byte inside
                            + kAccel                                   // lateral -1.00, longitudinal 0.50
                            + bytes({0x13, 0xFF})                      // serial data claiming 255 bytes
                            + packet({0x0E, 0x00, 0x68, 0x2A});        // frequency 2: 225 Hz
    const auto texts = t.tick(padTo(soup, 120));
    EXPECT_EQ(texts[tk7slot::PowerSupply], "0.00");
    EXPECT_EQ(texts[tk7slot::FirstAnalogue], "1.00");
    EXPECT_EQ(texts[tk7slot::Lateral], "-1.00");
    EXPECT_EQ(texts[tk7slot::Longitudinal], "0.50");
    EXPECT_EQ(texts[tk7slot::FirstFrequency], "225");
}

TEST(Tk7Monitor, SerialPacketClaimingMoreThanTheReadIsSkippedByteByByte)
{
    Monitor t;
    // 19 claims 255 bytes 40 bytes before the read ends; the packet after
    // its count byte is read as the next packet.
    const QByteArray read = filler(60) + bytes({0x13, 0xFF}) + kSupply + QByteArray(34, '\0');
    ASSERT_EQ(read.size(), 100);
    EXPECT_EQ(t.tick(read)[tk7slot::PowerSupply], "12.35");
}

TEST(Tk7Monitor, FilterSmoothsEverySlotButTheTimePulseAndTheBeacon)
{
    Monitor t;
    t.m.FilterOn = true;
    // Analogue 1 steps from 0 to 10 V; time pulse and beacon go on.
    const QByteArray read = padTo(packet({0x1B, 0x27, 0x10}) + packet({0x0D, 0x01}) + packet({0x0C, 0x01}), 80);
    QStringList analogue, pulse, beacon;
    for (int i = 0; i < 3; ++i) {
        const auto texts = t.tick(read);
        analogue << texts[tk7slot::FirstAnalogue];
        pulse << texts[tk7slot::TimePulse];
        beacon << texts[tk7slot::Beacon];
    }
    EXPECT_EQ(analogue, (QStringList{"1.00", "1.90", "2.71"}));
    EXPECT_EQ(pulse, (QStringList{"1", "1", "1"}));
    EXPECT_EQ(beacon, (QStringList{"1", "1", "1"}));

    // Without a new value a smoothed slot goes on towards the one it holds.
    t.m.FilterOn = false;
    EXPECT_EQ(t.tick(filler(80))[tk7slot::FirstAnalogue], "2.71");
}

TEST(Tk7Monitor, MinusOneIsAValueLikeAnyOther)
{
    Monitor t;
    t.tick(padTo(packet({0x08, 0x80, 0x80, 0x80, 0x80}), 80)); // +0.5, +0.5
    EXPECT_EQ(t.m.readoutTexts()[tk7slot::Lateral], "0.50");
    const auto texts = t.tick(padTo(kAccel, 80));
    EXPECT_EQ(texts[tk7slot::Lateral], "-1.00");
}

TEST(Tk7Monitor, ResetOriginMeasuresFromThePositionAtTheReset)
{
    Monitor t;
    // -1.5, 52.25; then 0.001 degree further north.
    const QByteArray first =
        bytes({0x0A, 0xFF, 0x1B, 0x1E, 0x40, 0x1F, 0x24, 0xB7, 0xA0, 0x00, 0x00, 0x09, 0xC4, 0xE9});
    const QByteArray north = packet({0x0A, 0xFF, 0x1B, 0x1E, 0x40, 0x1F, 0x24, 0xDE, 0xB0, 0x00, 0x00, 0x09, 0xC4});
    auto texts = t.tick(padTo(first, 80));
    EXPECT_EQ(texts[tk7slot::Longitude], "-1.5000000");
    EXPECT_EQ(texts[tk7slot::Accuracy], "2.50");
    EXPECT_NE(texts[tk7slot::Y], "0.00"); // measured from 0, 0 until a reset

    t.m.ResetGpsOriginBtn_Click();
    texts = t.tick(filler(80));
    EXPECT_EQ(texts[tk7slot::X], "0.00");
    EXPECT_EQ(texts[tk7slot::Y], "0.00");
    texts = t.tick(padTo(north, 80));
    EXPECT_EQ(texts[tk7slot::X], "0.00");
    EXPECT_EQ(texts[tk7slot::Y], "111.34");
}

TEST(Tk7Monitor, StreamToMemorySavesARawRunFileOfEveryByteRead)
{
    Monitor t;
    TempDir dir;
    t.m.StartStopSaveButton_Click();
    EXPECT_EQ(t.view.buttons.last(), "Stop Stream");
    const QByteArray one = padTo(kSupply, 90), two = padTo(kAccel, 85);
    t.tick(one);
    EXPECT_EQ(t.view.buttons.last(), "Captured 1 bytes");
    t.tick(filler(30)); // too few: nothing read, nothing captured
    t.tick(filler(50));
    EXPECT_EQ(t.view.buttons.last(), "Captured 91 bytes");
    t.tick(two);
    EXPECT_GE(t.s.events.yields, 3); // the button stays usable

    const QString path = dir.file(QStringLiteral("capture.run"));
    t.s.prompts.saveResults = {path};
    t.m.StartStopSaveButton_Click();
    EXPECT_EQ(t.view.buttons.last(), "Stream to Memory");
    const QByteArray stream = one + filler(30) + filler(50) + two;
    const QByteArray file = TempDir::read(path);
    EXPECT_EQ(file.size(), 8 + 2 + stream.size());
    EXPECT_EQ(file.left(10), bytes({0x98, 0x1D, 0, 0, 200, 0, 0, 0, 0, 0}));
    EXPECT_EQ(file.mid(10), stream);
    ASSERT_EQ(t.s.prompts.saveDialogs.size(), 1u);
    EXPECT_EQ(t.s.prompts.saveDialogs[0].title, "Save Run Data");
    EXPECT_EQ(t.s.prompts.saveDialogs[0].filter, "Run Data Files (*.run);;Show All Files (*.*)");
    EXPECT_TRUE(t.s.prompts.saveDialogs[0].confirmOverwrite);
    EXPECT_TRUE(t.s.prompts.saveDialogs[0].fileName.isEmpty());

    // Not streaming: reads are not kept; a new capture starts afresh.
    t.tick(filler(80));
    t.m.StartStopSaveButton_Click();
    EXPECT_EQ(t.m.captured(), QByteArray(2, '\0'));
}

TEST(Tk7Monitor, SavePathsThatCannotBeWrittenAskAgainAndCancelWritesNothing)
{
    Monitor t;
    TempDir dir;
    const QString readOnly = dir.write(QStringLiteral("old.run"), "keep");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    const QString noFolder = dir.file(QStringLiteral("missing/run.run"));
    const QString good = dir.file(QStringLiteral("good.run"));
    std::deque<QString> refused{readOnly, noFolder};
    // A read-only folder (its permissions do not hold for root).
    QDir(dir.file(QString())).mkdir(QStringLiteral("locked"));
    const QString lockedFolder = dir.file(QStringLiteral("locked/run.run"));
    QFile::setPermissions(dir.file(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (geteuid() != 0)
        refused.push_back(lockedFolder);

    t.m.StartStopSaveButton_Click();
    t.tick(filler(80));
    t.s.prompts.saveResults = refused;
    t.s.prompts.saveResults.push_back(good);
    t.m.StartStopSaveButton_Click();
    const QString locked = QStringLiteral("message: File has been locked by another program or is otherwise inaccessible");
    QStringList expected;
    for (size_t i = 0; i < refused.size(); ++i)
        expected << "save: Save Run Data" << locked;
    expected << "save: Save Run Data";
    EXPECT_EQ(t.s.prompts.shown, expected);
    EXPECT_FALSE(QFileInfo::exists(lockedFolder));
    EXPECT_EQ(TempDir::read(readOnly), "keep");
    EXPECT_FALSE(QFileInfo::exists(noFolder));
    EXPECT_EQ(TempDir::read(good).size(), 8 + 2 + 80);

    // Cancel: nothing is written.
    t.s.prompts.shown.clear();
    const QString untouched = dir.file(QStringLiteral("cancel.run"));
    t.m.StartStopSaveButton_Click();
    t.tick(filler(80));
    t.m.StartStopSaveButton_Click(); // the dialog answers empty
    EXPECT_EQ(t.s.prompts.shown, (QStringList{"save: Save Run Data"}));
    EXPECT_FALSE(QFileInfo::exists(untouched));
}

TEST(Tk7Monitor, TheWritabilityCheckNeverEmptiesAFile)
{
    TempDir dir;
    const QString existing = dir.write(QStringLiteral("run.run"), "old capture");
    EXPECT_TRUE(IsFileWritable(existing));
    EXPECT_EQ(TempDir::read(existing), "old capture");
    const QString fresh = dir.file(QStringLiteral("new.run"));
    EXPECT_TRUE(IsFileWritable(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST(Tk7Monitor, PortThatDoesNotOpenEndsTheWindow)
{
    for (const QString &path : {QStringLiteral("/dev/ttyNONE"), QString()}) {
        ScriptedServices s;
        FakeTransport port(s.clock);
        Tk7Monitor m(port, s.services());
        EXPECT_FALSE(m.Form_Load(path));
        EXPECT_EQ(s.prompts.texts(), (QStringList{"The selected serial port seems to be locked by another "
                                                  "application, or is otherwise unavailable"}));
    }
    EXPECT_EQ(Tk7Monitor::intervalOf(0), 20);
    EXPECT_EQ(Tk7Monitor::intervalOf(1), 50);
    EXPECT_EQ(Tk7Monitor::intervalOf(2), 200);
}
