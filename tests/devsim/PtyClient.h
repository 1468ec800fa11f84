#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The host's end of a simulated device, as plain as it gets: the slave opened
// raw, bytes written one call each, reads bounded by a time limit.
class PtyClient {
public:
    explicit PtyClient(const QString &path) { open(path); }
    ~PtyClient() { close(); }
    PtyClient(const PtyClient &) = delete;
    PtyClient &operator=(const PtyClient &) = delete;

    void open(const QString &path)
    {
        close();
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool isOpen() const { return m_fd >= 0; }
    // The speed the host sets on its end of the line.
    void setSpeed(speed_t speed)
    {
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ::tcsetattr(m_fd, TCSANOW, &t);
    }

    void send(const QByteArray &bytes)
    {
        for (char c : bytes)
            (void)!::write(m_fd, &c, 1);
    }
    void send(std::initializer_list<int> bytes)
    {
        for (int b : bytes) {
            const char c = char(b);
            (void)!::write(m_fd, &c, 1);
        }
    }

    // Reads until count bytes have come or timeoutMs has passed since the last byte.
    QByteArray read(qsizetype count, int timeoutMs = 2000)
    {
        QByteArray out;
        while (out.size() < count) {
            const QByteArray more = readSome(count - out.size(), timeoutMs);
            if (more.isEmpty())
                break;
            out += more;
        }
        return out;
    }
    // Everything that comes within ms.
    QByteArray readFor(int ms)
    {
        QByteArray out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return out;
            out += readSome(1 << 20, int(left.count()));
        }
    }

private:
    QByteArray readSome(qsizetype most, int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        QByteArray buf(std::min<qsizetype>(most, 65536), '\0');
        const ssize_t n = ::read(m_fd, buf.data(), size_t(buf.size()));
        return n > 0 ? buf.left(n) : QByteArray();
    }

    int m_fd = -1;
};

// Bytes written out by hand.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
