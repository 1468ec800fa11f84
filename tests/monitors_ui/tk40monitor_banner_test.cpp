// TK40monitor's start banner under a real X server (xvfb-run): the program
// waits 1.5 s after showing it without letting any event run, so the banner
// must be on the screen, painted, before that wait begins; a window mapped
// but not yet painted stays black for the whole wait. The child process
// holds back the server's answers to the banner's showing for a moment, as
// a loaded machine does, and takes the screen from another process.
#include "support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(Tk40MonitorBanner, IsOnTheScreenPaintedWhenTheWaitBegins)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                          QStringLiteral(TK40MONITOR_CHILD), QStringLiteral("banner"), dir.path()});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);

    const QImage screen = QImage(dir.file(QStringLiteral("screen.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = QImage(dir.file(QStringLiteral("banner.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(drawn.isNull());
    ASSERT_EQ(screen.size(), drawn.size());
    qint64 same = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            same += screen.pixel(x, y) == drawn.pixel(x, y);
    EXPECT_GE(double(same) / (qint64(drawn.width()) * drawn.height()), 0.99)
        << "the screen does not show the banner as it draws itself";
}
