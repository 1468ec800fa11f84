#include "LinkFixture.h"

#include "comms/ConfirmErase.h"

#include <gtest/gtest.h>

namespace {

const QString kErased = QStringLiteral("The device has been successfully erased");
const QString kNoResponse = QStringLiteral(
    "The device did not respond correctly to the erase command, please check the connection and try again. If "
    "problems continue then erase memory directly on the device");
const QString kStopped = QStringLiteral("The erase was stopped: the device may not have been erased");

// A chunk of the device's reply and when it comes, in seconds after "E".
struct Chunk {
    QByteArray bytes;
    double at;
};

// The erase dialog over a TK40 that answers "V" and then "E" with the chunks.
struct Erase : LinkFixture {
    explicit Erase(std::vector<Chunk> reply) : model(link)
    {
        tc.setDebug(true);
        port.device = [reply = std::move(reply), this](FakeTransport &t, const QByteArray &w) {
            if (w == "V")
                t.deliver(bytes({2, 0, 0, 7}), 0.002);
            if (w == "E") {
                eraseSentAt = t.now();
                for (const Chunk &c : reply)
                    t.deliver(c.bytes, c.at);
            }
        };
    }
    // The N counts the debug log shows, one a chunk.
    QList<int> loggedCounts() const
    {
        QList<int> counts;
        for (const QByteArray &line : tc.debugLog().split('\n'))
            if (line.startsWith("nopecounter = "))
                counts << line.mid(14).trimmed().toInt();
        return counts;
    }
    ConfirmErase model;
    double eraseSentAt = -1;
};

// An "N" every `gap` seconds up to `until`, then the last chunk (none: the
// "N"s just stop).
std::vector<Chunk> nsEvery(double gap, double until, QByteArray last = "Y")
{
    std::vector<Chunk> chunks;
    for (double s = gap; s <= until + 1e-9; s += gap)
        chunks.push_back({"N", s});
    if (!last.isEmpty())
        chunks.push_back({last, until + gap / 2});
    return chunks;
}

std::vector<Chunk> everyTwoSecondsForAMinute() { return nsEvery(2, 60); }

} // namespace

// The device's chunks, however they are grouped, until the first that holds
// a "Y"; more than 3 s of quiet before it fails the erase.
TEST(ConfirmErase, ReadsTheDevicesProgressUntilItsY)
{
    struct Case {
        const char *what;
        std::vector<Chunk> reply;
        EraseOutcome outcome;
        QList<int> counts; // logged after each chunk
        double seconds;    // from "E" to the end, about
    };
    const Case cases[] = {
        {"Y at once", {{"Y", 0.01}}, EraseOutcome::Erased, {0}, 0.05},
        {"NN, N, NY", {{"NN", 0.5}, {"N", 1.0}, {"NY", 1.5}}, EraseOutcome::Erased, {2, 3, 4}, 1.5},
        {"other characters ignored", {{"?N\r", 0.2}, {"xyz", 0.4}, {"\nY!", 0.6}}, EraseOutcome::Erased, {1, 1, 1}, 0.6},
        {"the Y ends it: later chunks are not read", {{"NY", 0.2}, {"NNN", 0.4}}, EraseOutcome::Erased, {1}, 0.2},
        {"an N every 2 s for a minute", everyTwoSecondsForAMinute(), EraseOutcome::Erased, {}, 61},
        {"silence", {}, EraseOutcome::Failed, {}, 3.04},
        {"the device stops sending", {{"N", 1.0}, {"N", 2.0}}, EraseOutcome::Failed, {1, 2}, 5.0},
        {"a gap of 3.1 s", {{"N", 1.0}, {"Y", 4.1}}, EraseOutcome::Failed, {1}, 4.0},
        {"an N every 2 s for nine and a half minutes", nsEvery(2, 570), EraseOutcome::Erased, {}, 571},
        {"an N every 2 s for ever ends at ten minutes", nsEvery(2, 700, {}), EraseOutcome::Failed, {}, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Erase f(c.reply);
        EXPECT_EQ(f.model.OkButton_Click(), c.outcome);
        const double took = f.clock().time - f.eraseSentAt;
        EXPECT_NEAR(took, c.seconds + 0.14, 0.1) << "the pause after E and the disconnection's 0.1 s included";
        if (!c.counts.isEmpty())
            EXPECT_EQ(f.loggedCounts(), c.counts);
        EXPECT_EQ(f.notices(), QStringList{c.outcome == EraseOutcome::Erased ? kErased : kNoResponse});
        EXPECT_EQ(f.port.written(), QByteArray("VE")) << "nothing but the version request and E";
        EXPECT_FALSE(f.port.isOpen()) << "disconnected in every case";
        EXPECT_FALSE(f.model.QuestionVisible);
        EXPECT_FALSE(f.model.erasing());
    }
}

TEST(ConfirmErase, AMinuteOfNsIsCountedOneByOne)
{
    Erase f(everyTwoSecondsForAMinute());
    EXPECT_EQ(f.model.OkButton_Click(), EraseOutcome::Erased);
    EXPECT_EQ(f.model.session().nCount(), 30);
    EXPECT_EQ(f.loggedCounts().size(), 31);
    EXPECT_EQ(f.loggedCounts().back(), 30);
}

// A device that keeps the line busy satisfies every wait at once: the limit
// and the user's stop are still looked at between its chunks.
TEST(ConfirmErase, AFloodOfNsEndsAtTheLimit)
{
    Erase f(nsEvery(0.001, 2, {}));
    f.model.EraseLimitSeconds = 1.0;
    EXPECT_EQ(f.model.OkButton_Click(), EraseOutcome::Failed);
    EXPECT_NEAR(f.clock().time - f.eraseSentAt, 1.14, 0.1);
    EXPECT_EQ(f.notices(), QStringList{kNoResponse});
    EXPECT_TRUE(f.tc.debugLog().contains("Erase not finished within 1 s"));
    EXPECT_FALSE(f.port.isOpen());
}

TEST(ConfirmErase, NoConnectionSendsNothing)
{
    Erase none({});
    none.port.openable.clear();
    EXPECT_EQ(none.model.OkButton_Click(), EraseOutcome::NoConnection);
    EXPECT_EQ(none.notices(),
              QStringList{"The serial port is not available, or has been locked by another application"});
    EXPECT_TRUE(none.port.writes.empty());
    EXPECT_TRUE(none.model.QuestionVisible) << "the question stays until the erase starts";
}

// The user closes the dialog: while it connects nothing is sent and nothing
// said; once "E" is out the erase ends, the port is closed and the user is
// told the device may not have been erased.
TEST(ConfirmErase, TheStopEndsTheEraseAndSaysSo)
{
    enum class When { Connecting, AsTheEraseStarts, AfterFiveNs };
    struct Case {
        const char *what;
        When when;
        std::vector<Chunk> reply;
        EraseOutcome outcome;
        QByteArray written;
        QStringList notices;
        int32_t nsRead; // the chunks read before the stop took hold
    };
    const Case cases[] = {
        {"while connecting", When::Connecting, nsEvery(1, 100, {}), EraseOutcome::Cancelled, "V", {}, 0},
        {"as the erase starts, the device flooding the line", When::AsTheEraseStarts, nsEvery(0.001, 2, {}),
         EraseOutcome::Stopped, "VE", {kStopped}, 0},
        {"after five Ns", When::AfterFiveNs, nsEvery(1, 100, {}), EraseOutcome::Stopped, "VE", {kStopped}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Erase f(c.reply);
        bool shownErasing = false;
        f.model.changed = [&] {
            shownErasing = !f.model.QuestionVisible && f.model.AnimationVisible;
            if (c.when == When::AsTheEraseStarts)
                f.model.StopRequested = true;
        };
        f.tc.services().events.onYield = [&] {
            if ((c.when == When::Connecting && f.port.written() == "V") ||
                (c.when == When::AfterFiveNs && f.model.session().nCount() >= 5))
                f.model.StopRequested = true;
        };
        EXPECT_EQ(f.model.OkButton_Click(), c.outcome);
        EXPECT_EQ(shownErasing, c.when != When::Connecting);
        EXPECT_EQ(f.model.session().nCount(), c.nsRead);
        EXPECT_LT(f.clock().time, 7.0);
        EXPECT_EQ(f.port.written(), c.written);
        EXPECT_EQ(f.notices(), c.notices);
        EXPECT_FALSE(f.port.isOpen());
        EXPECT_FALSE(f.model.busy());
        EXPECT_FALSE(f.link.interrupted()) << "the link's waits are left as they were";
    }
}

// The busy bar stands in for the erase clip, which is not shipped: it shows
// while the device erases, whether a clip is installed or not.
TEST(ConfirmErase, TheBusyBarShowsWhileErasing)
{
    for (const bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "clip installed" : "no clip");
        Erase f({{"Y", 0.1}});
        if (clip)
            f.tc.write(QStringLiteral("programs/Analysis/FileDelr.avi"), "clip");
        bool shown = false;
        f.model.changed = [&] { shown = f.model.AnimationVisible; };
        f.model.OkButton_Click();
        EXPECT_TRUE(shown);
    }
}
