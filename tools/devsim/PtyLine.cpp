#include "PtyLine.h"

#include "LineSpeed.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace devsim {

namespace {

constexpr double kByteNs = 1e9 / kLineBytesPerSecond;
constexpr double kBurstNs = kPaceBurstBytes * kByteNs;
// The write log keeps the first million writes (a long paced download makes
// about 200 a second).
constexpr size_t kMaxWriteMarks = size_t(1) << 20;

// Bytes with a rate of their own go out in writes of about 2 ms of the line,
// so a host that changes its speed meets the bytes sent after the change.
qsizetype rateBurstBytes(int baud)
{
    return std::clamp<qsizetype>(baud / 10 / 500, 1, kPaceBurstBytes);
}

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

PtyLine::PtyLine(Responder &responder, bool pace) : m_responder(responder), m_pace(pace) {}

PtyLine::~PtyLine()
{
    stop();
}

QString PtyLine::start()
{
    if (m_thread.joinable())
        return QString();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = systemError("posix_openpt");
        return QString();
    }
    char name[128] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = systemError("pseudo-terminal");
        stop();
        return QString();
    }
    // Kept open for the life of the line: without it the master reads EIO
    // whenever the host has closed its port.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        m_error = systemError(name);
        stop();
        return QString();
    }
    // Raw, so no byte is translated or echoed whoever opens the slave next.
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B115200);
    ::cfsetospeed(&t, B115200);
    t.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(m_slave, TCSANOW, &t) != 0 || ::fcntl(m_master, F_SETFL, O_NONBLOCK) != 0
        || ::fcntl(m_master, F_SETFD, FD_CLOEXEC) != 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = systemError("pseudo-terminal set-up");
        stop();
        return QString();
    }
    // The host's opens and closes of the slave, so that what the device sends
    // while the port is closed is lost as on a real line, not kept in the
    // pseudo-terminal for the next connection.
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch < 0 || ::inotify_add_watch(m_watch, name, IN_OPEN | IN_CLOSE) < 0) {
        m_error = systemError("inotify");
        stop();
        return QString();
    }
    m_hostOpens = 0;
    m_start = Clock::now();
    m_lastActivity = m_start;
    m_thread = std::thread([this] { run(); });
    return QString::fromLocal8Bit(name);
}

void PtyLine::stop()
{
    if (m_thread.joinable()) {
        const char b = 1;
        [[maybe_unused]] const ssize_t w = ::write(m_wake[1], &b, 1);
        m_thread.join();
    }
    closeFd(m_watch);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
    closeFd(m_slave);
    closeFd(m_master);
    m_queue.clear();
}

void PtyLine::locked(const std::function<void()> &fn) const
{
    std::lock_guard lock(m_mutex);
    fn();
}

QByteArray PtyLine::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<SpeedMark> PtyLine::receivedSpeeds() const
{
    std::lock_guard lock(m_mutex);
    return m_receivedSpeeds;
}

void PtyLine::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
    m_receivedSpeeds.clear();
}

bool PtyLine::waitForReceived(qsizetype count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= count; });
}

int64_t PtyLine::bytesReceived() const
{
    std::lock_guard lock(m_mutex);
    return m_receivedTotal;
}

int64_t PtyLine::bytesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<WriteMark> PtyLine::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

void PtyLine::run()
{
    const auto takeOutput = [this] {
        if (m_responder.discardUnsent())
            m_queue.clear();
        for (Segment &s : m_responder.takeOutput())
            m_queue.push_back({std::move(s.bytes), 0, s.gapMs, std::nullopt, s.baud});
    };
    for (;;) {
        Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> deadline;
        bool wantWrite = false;
        flush(now, deadline, wantWrite);
        if (tickDue(now, deadline)) {
            takeOutput();
            continue;
        }
        if (m_queue.empty()) {
            std::lock_guard lock(m_mutex);
            if (const auto limit = m_responder.quietLimitMs()) {
                const Clock::time_point until = m_lastActivity + std::chrono::milliseconds(*limit);
                if (now >= until) {
                    m_responder.giveUp();
                    takeOutput();
                    m_lastActivity = now;
                    continue;
                }
                deadline = until;
            }
        }

        timespec ts{};
        timespec *timeout = nullptr;
        if (deadline) {
            const auto wait = std::max<Clock::duration>(*deadline - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            ts.tv_sec = ns / 1000000000;
            ts.tv_nsec = ns % 1000000000;
            timeout = &ts;
        }
        pollfd fds[3] = {{m_master, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {m_wake[0], POLLIN, 0},
                         {m_watch, POLLIN, 0}};
        if (::ppoll(fds, 3, timeout, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        // Opens before input: a host's open is seen before its first byte.
        if (fds[2].revents & POLLIN)
            watchHost();
        if (fds[0].revents & POLLIN) {
            now = Clock::now();
            char buf[4096];
            for (;;) {
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n <= 0)
                    break;
                std::lock_guard lock(m_mutex);
                const int speed = lineSpeed(m_master);
                if (m_receivedSpeeds.empty() || m_receivedSpeeds.back().baud != speed)
                    m_receivedSpeeds.push_back({m_received.size(), speed});
                m_received.append(buf, n);
                m_receivedTotal += n;
                m_responder.hostSpeed(speed);
                for (ssize_t i = 0; i < n; ++i)
                    m_responder.receive(uint8_t(buf[i]));
                takeOutput();
                m_lastActivity = now;
                m_changed.notify_all();
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Not expected while the slave descriptor is held; never spin on it.
            ::usleep(10000);
        }
    }
}

bool PtyLine::tickDue(Clock::time_point now, std::optional<Clock::time_point> &deadline)
{
    std::lock_guard lock(m_mutex);
    const std::optional<int64_t> tick = m_responder.nextTickNs();
    if (!tick)
        return false;
    const Clock::time_point at = m_start + std::chrono::nanoseconds(*tick);
    if (now < at) {
        deadline = deadline ? std::min(*deadline, at) : at;
        return false;
    }
    m_responder.tick(std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_start).count(), !m_queue.empty());
    return true;
}

void PtyLine::tellHost(bool open)
{
    std::lock_guard lock(m_mutex);
    m_responder.hostOpen(open, std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - m_start).count());
}

void PtyLine::watchHost()
{
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_watch, buf, sizeof buf);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
            if (e->mask & IN_OPEN) {
                if (++m_hostOpens == 1)
                    tellHost(true);
            } else if ((e->mask & IN_CLOSE) && m_hostOpens > 0 && --m_hostOpens == 0) {
                tellHost(false);
                // What the host did not read is gone with its port, and so is
                // what the device is sending now; only bytes still waiting
                // for a pause may reach a host that opens the port again.
                ::tcflush(m_slave, TCIFLUSH);
                const Clock::time_point now = Clock::now();
                while (!m_queue.empty() && (m_queue.front().gapMs == 0 || (m_queue.front().due && *m_queue.front().due <= now)))
                    m_queue.pop_front();
            }
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
}

void PtyLine::flush(Clock::time_point now, std::optional<Clock::time_point> &due, bool &wantWrite)
{
    const auto sinceStart = [this](Clock::time_point t) {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(t - m_start).count());
    };
    const auto atNs = [this](double ns) {
        return m_start + std::chrono::nanoseconds(int64_t(std::ceil(ns)));
    };
    while (!m_queue.empty()) {
        Pending &p = m_queue.front();
        // Bytes with a rate of their own are paced to it, paced or not.
        const bool paced = m_pace || p.baud > 0;
        const double byteNs = p.baud > 0 ? 1e10 / p.baud : kByteNs;
        const double burstNs = p.baud > 0 ? double(rateBurstBytes(p.baud)) * byteNs : kBurstNs;
        if (!p.due) {
            // A gap counts from when the bytes before it have left the line.
            Clock::time_point from = now;
            if (paced && p.gapMs > 0)
                from = std::max(now, atNs(m_lineFreeNs));
            p.due = from + std::chrono::milliseconds(p.gapMs);
        }
        if (now < *p.due) {
            due = p.due;
            return;
        }
        const double nowNs = sinceStart(now);
        qsizetype want = p.bytes.size() - p.offset;
        if (m_hostOpens == 0) {
            // Nobody listens: the bytes are lost on the line.
            m_queue.pop_front();
            continue;
        }
        if (paced) {
            // The line is never behind the clock: an idle line saves up nothing.
            m_lineFreeNs = std::max(m_lineFreeNs, nowNs);
            // The difference first: nowNs + burstNs rounds to the clock's
            // precision, which past 2^33 ns made an idle line's one-byte
            // burst 0.99999 of a byte, and a slow line sent nothing for
            // seconds. The small allowance keeps a whole byte whole.
            const qsizetype allowed = qsizetype(std::floor((nowNs - m_lineFreeNs + burstNs) / byteNs + 1e-6));
            if (allowed < 1) {
                due = atNs(m_lineFreeNs - burstNs + byteNs);
                return;
            }
            want = std::min(want, allowed);
        }
        // Sent at one rate and read at another, the bytes reach the host as
        // noise.
        const char *bytes = p.bytes.constData() + p.offset;
        QByteArray noise;
        if (p.baud > 0) {
            const int host = lineSpeed(m_master);
            if (host > 0 && host != p.baud) {
                noise = m_noise.take(want);
                bytes = noise.constData();
            }
        }
        // The log holds the write before anyone can have read its bytes.
        ssize_t w = 0;
        int error = 0;
        {
            std::lock_guard lock(m_mutex);
            w = ::write(m_master, bytes, size_t(want));
            error = errno;
            if (w > 0) {
                m_sent += w;
                if (m_writes.size() < kMaxWriteMarks)
                    m_writes.push_back({int64_t(nowNs), int32_t(w)});
            }
        }
        if (w < 0) {
            if (error == EAGAIN || error == EINTR)
                wantWrite = true;
            else
                due = now + std::chrono::milliseconds(10);
            return;
        }
        if (paced)
            m_lineFreeNs += double(w) * byteNs;
        m_lastActivity = paced ? std::max(now, atNs(m_lineFreeNs)) : now;
        p.offset += w;
        if (p.offset == p.bytes.size())
            m_queue.pop_front();
        if (w < want) {
            wantWrite = true;
            return;
        }
    }
}

} // namespace devsim
