#include "comms/QtSerialTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The master side of a pseudo-terminal; the transport opens the slave.
struct Pty {
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    // What arrives at the master within the time given.
    QByteArray read(qsizetype want, int ms = 2000) const
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < want && t.elapsed() < ms) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, n);
            }
        }
        return got;
    }

    int master = -1;
    QString slave;
};

// The port's notifiers want an application object, as in the program.
void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "comms_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QByteArray everyByte()
{
    QByteArray b;
    for (int v = 0; v < 256; ++v)
        b.append(char(v));
    return b;
}

} // namespace

TEST(QtSerialTransport, BytesPassBothWaysUnchanged)
{
    ensureCoreApplication();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    QtSerialTransport port;
    ASSERT_TRUE(port.open(pty.slave)) << port.errorText().toStdString();

    EXPECT_TRUE(port.write(everyByte()));
    EXPECT_EQ(pty.read(256), everyByte()) << "bytes from 0x80 up go as one byte each, CR and LF untouched";

    const QByteArray reply = everyByte().repeated(4);
    ASSERT_EQ(::write(pty.master, reply.constData(), size_t(reply.size())), reply.size());
    EXPECT_TRUE(port.waitForBytes(reply.size(), 2000));
    EXPECT_EQ(port.buffered(), reply.size());
    EXPECT_EQ(port.readAll(), reply);
    EXPECT_EQ(port.buffered(), 0);
    EXPECT_FALSE(port.waitForBytes(1, 50)) << "silence is a time-out, not an error";
    EXPECT_TRUE(port.isOpen());
}

TEST(QtSerialTransport, MissingDeviceDoesNotOpen)
{
    QtSerialTransport port;
    EXPECT_FALSE(port.open(QStringLiteral("/dev/velmora-no-such-port")));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.errorText().isEmpty());
    EXPECT_FALSE(port.open(QString()));
}

TEST(QtSerialTransport, DeviceThatGoesAwayClosesThePort)
{
    ensureCoreApplication();
    Pty pty;
    QtSerialTransport port;
    QStringList warnings;
    port.setWarningSink([&](const QString &w) { warnings << w; });
    ASSERT_TRUE(port.open(pty.slave));
    pty.closeMaster();
    port.waitForBytes(1, 200);
    port.buffered();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write("V"));
    EXPECT_FALSE(warnings.isEmpty());
}
