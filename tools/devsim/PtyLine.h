#pragma once

#include "LineNoise.h"
#include "Options.h"
#include "Responder.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <mutex>
#include <thread>

namespace devsim {

// A pseudo-terminal whose master end a thread serves for a Responder. The
// slave end is made raw and one descriptor of it stays open here, so the
// master never sees a hang-up while the host opens and closes the port.
// Output is written as soon as it may be: at once, or paced to the line rate;
// bytes given a rate of their own (Segment::baud) are paced to it and reach a
// host whose end is set to another speed as noise.
// As on a real line, what is sent while the host has the port closed is lost,
// and what the host has not read when it closes the port is dropped.
class PtyLine {
public:
    PtyLine(Responder &responder, bool pace);
    ~PtyLine();
    PtyLine(const PtyLine &) = delete;
    PtyLine &operator=(const PtyLine &) = delete;

    // Opens the pseudo-terminal and starts the thread; the slave's path, or
    // empty with errorString() set.
    QString start();
    void stop();
    QString errorString() const { return m_error; }

    // Runs fn under the lock the thread holds while it talks to the responder.
    void locked(const std::function<void()> &fn) const;

    // Every byte the host wrote, in order, and the host's speed for them:
    // a mark where it changed.
    QByteArray received() const;
    std::vector<SpeedMark> receivedSpeeds() const;
    void clearReceived();
    // Waits until received() holds count bytes; false after timeoutMs.
    bool waitForReceived(qsizetype count, int timeoutMs) const;
    int64_t bytesReceived() const;
    int64_t bytesSent() const;
    std::vector<WriteMark> writes() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        QByteArray bytes;
        qsizetype offset = 0;
        int gapMs = 0;
        std::optional<Clock::time_point> due; // set when it comes to the front
        int baud = 0;                         // Segment::baud
    };
    void run();
    // Writes what may go now; due: when the next bytes may, wantWrite: the
    // pseudo-terminal is full.
    void watchHost();
    // Tells the responder of the host's first open or last close.
    void tellHost(bool open);
    void flush(Clock::time_point now, std::optional<Clock::time_point> &due, bool &wantWrite);
    // Calls the responder's tick() when it is due (true), or brings the
    // deadline forward to it.
    bool tickDue(Clock::time_point now, std::optional<Clock::time_point> &deadline);

    Responder &m_responder;
    const bool m_pace;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    int m_watch = -1; // inotify on the slave
    QString m_error;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QByteArray m_received;
    std::vector<SpeedMark> m_receivedSpeeds;
    int64_t m_receivedTotal = 0;
    int64_t m_sent = 0;
    std::vector<WriteMark> m_writes;

    // Thread only.
    std::deque<Pending> m_queue;
    Clock::time_point m_start;
    Clock::time_point m_lastActivity;
    double m_lineFreeNs = 0; // when the line has sent everything written so far
    int m_hostOpens = 0;     // the host's open descriptors of the slave
    LineNoise m_noise;
};

} // namespace devsim
