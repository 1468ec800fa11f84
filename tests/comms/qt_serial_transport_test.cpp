/*
 * Runs QtSerialTransport against a Linux pseudo-terminal: the transport opens the slave end while
 * the test reads and writes the master end directly through POSIX calls. The tests cover unchanged
 * bytes in both directions, buffering and time-outs, a missing or vanished device, and the line
 * rate, read back from the terminal settings with TCGETS2.
 */
#include "comms/QtSerialTransport.h"
#include "support/RealTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
// termios2 reads a custom rate back as a number; <termios.h> would clash.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The master side of a pseudo-terminal; the transport opens the slave.
struct Pty {
    Pty()
    {
        // If any step of creating the pseudo-terminal fails, slave stays empty, which the tests
        // check before opening it.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() { closeMaster(); }
    void closeMaster()
    {
        // Resetting master to -1 makes a second close, from the destructor, do nothing.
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
        // Polls in 50 ms steps so the loop sees the deadline even when nothing arrives; on
        // time-out whatever came so far is returned.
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

    // The speed the slave's settings hold (the master reads the slave's).
    int speed() const
    {
        struct termios2 t {};
        return ::ioctl(master, TCGETS2, &t) == 0 ? int(t.c_ospeed) : -1;
    }

    int master = -1;
    QString slave;
};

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
    // Four copies of every byte value come back whole, and the wait leaves them buffered until
    // readAll takes them.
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
    // An empty device name is refused as well.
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
    // Closing the master makes the device vanish under the open port; the wait and the buffered
    // query give the transport its chance to notice.
    pty.closeMaster();
    port.waitForBytes(1, 200);
    port.buffered();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write("V"));
    EXPECT_FALSE(warnings.isEmpty());
}

TEST(QtSerialTransport, LineRateIs115200UnlessSetAndReachesAnOpenPort)
{
    ensureCoreApplication();
    Pty pty;
    QtSerialTransport port;
    EXPECT_FALSE(port.drain(100)) << "a closed port has nothing to drain";
    ASSERT_TRUE(port.open(pty.slave));
    EXPECT_EQ(pty.speed(), 115200) << "the logger and meter exchanges keep their rate";
    // A rate set on an open port reaches the terminal at once.
    EXPECT_TRUE(port.setLineRate(4800));
    EXPECT_EQ(pty.speed(), 4800);
    EXPECT_TRUE(port.write(QByteArray(24, 'x')));
    // Drain returns true once the 24 bytes have left at 4800.
    EXPECT_TRUE(port.drain(2000));
    port.close();
    port.setLineRate(14400); // not one of the terminal's own rates
    // A rate set while the port is closed is kept and applied at the next open.
    ASSERT_TRUE(port.open(pty.slave));
    EXPECT_EQ(pty.speed(), 14400);
    EXPECT_EQ(port.lineRate(), 14400);
}
