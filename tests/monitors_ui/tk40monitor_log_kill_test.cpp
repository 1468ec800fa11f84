// The TK40 monitor's log under a real kill: the monitor runs in a child
// process against a simulated logger, its log on; the file grows while it
// runs, and after SIGKILL it holds the header and every row that was in it.
#include "Simulator.h"
#include "monitors/MonitorFrames.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The whole rows of the log after its header, or -1 when a line is not one
// of the rows given. A row being written as the file is read (or as the
// writer is killed) may be there in part at the end; it is not counted.
int wholeRows(const QByteArray &log, const QByteArray &header, const QList<QByteArray> &rows)
{
    const QByteArray head = header + "\r\n";
    if (!log.startsWith(head))
        return head.startsWith(log) ? 0 : -1;
    const QList<QByteArray> lines = log.mid(head.size()).split('\n');
    int n = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].endsWith('\r') || !rows.contains(lines[i].chopped(1)))
            return -1;
        ++n;
    }
    const QByteArray &tail = lines.last();
    const bool partOfARow = std::any_of(rows.begin(), rows.end(), [&](const QByteArray &r) {
        return (r + "\r").startsWith(tail);
    });
    return partOfARow ? n : -1;
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return condition();
}

} // namespace

TEST(Tk40MonitorLog, AKilledMonitorKeepsEveryRowItWrote)
{
    devsim::Options o;
    o.monitor.enabled = true;
    // Lateral -1 g, longitudinal +0.5 g, analogue 1 at half scale, digital
    // on; then everything at 0.
    o.monitor.frames = {testframes::values(0x20 | 0x40, 0, 0x80, 0, 128, true), testframes::values(0x20, 0, 0, 0, 0, false)};
    devsim::Simulator sim(o);
    const QString port = sim.start();
    ASSERT_FALSE(port.isEmpty()) << sim.errorString().toStdString();

    TempDir dir;
    const QString log = dir.file(QStringLiteral("session.csv"));
    const QByteArray header = "Lat Acc, Long Acc, Analogue 1, Analogue 2, Digital, RPM, kph, GpsTime, GpsLat, "
                              "GpsLong, GpsLock";
    const QList<QByteArray> rows{"-1,0.5,0.5,0,True,0,0,,,,", "0,0,0,0,False,0,0,,,,"};
    const auto rowsInFile = [&] { return wholeRows(TempDir::read(log), header, rows); };

    QProcess child;
    // A failed check leaves no monitor running.
    const std::unique_ptr<QProcess, void (*)(QProcess *)> reaper(&child, [](QProcess *p) {
        p->kill();
        p->waitForFinished(10000);
    });
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(TK40MONITOR_CHILD), {QStringLiteral("log"), port, log});
    ASSERT_TRUE(child.waitForReadyRead(20000)) << "the child did not switch its log on";
    ASSERT_EQ(child.readAll(), QByteArray("logging\n"));

    // The rows reach the file while the monitor runs, and it keeps growing.
    ASSERT_TRUE(waitFor([&] { return rowsInFile() >= 20 || rowsInFile() < 0; }, 20000)) << rowsInFile();
    const int seen = rowsInFile();
    ASSERT_GE(seen, 20) << TempDir::read(log).left(400).constData();
    ASSERT_TRUE(waitFor([&] { return rowsInFile() >= seen + 20 || rowsInFile() < 0; }, 20000)) << rowsInFile();
    const int beforeKill = rowsInFile();
    ASSERT_GE(beforeKill, seen + 20);

    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_GE(rowsInFile(), beforeKill) << "every row seen before the kill, each whole";
}
