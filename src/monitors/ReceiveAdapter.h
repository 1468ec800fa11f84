#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

class QIODevice;
class SerialTransport;

namespace monitors {

// What a receive event reports (the port control's CommEvent).
enum class CommEvent {
    Receive, // the receive threshold was reached; the block holds the bytes read
    Error,   // the port failed and has been closed (an adapter pulled out)
};

// Receive events of a port that the program reads as bytes arrive, as the
// live monitors read their streams: once switched on, every time at least
// RThreshold bytes are waiting, one event hands over the next InputLen of
// them (all waiting bytes when InputLen is 0), in order, until fewer than
// RThreshold are left. A handler may change both numbers; the next event
// uses them. RThreshold 0 raises no receive event.
//
// The adapter reads through the transport; a device given with attach()
// tells it when bytes have come (readyRead) and when the port has gone
// (aboutToClose). Tests without a device call pump() themselves.
class ReceiveAdapter : public QObject {
    Q_OBJECT
public:
    explicit ReceiveAdapter(SerialTransport &port, QObject *parent = nullptr);

    void attach(QIODevice *device);

    int RThreshold = 0;
    int InputLen = 0;
    std::function<void(CommEvent, const QByteArray &block)> OnComm;

    // Switched on only after a handshake whose replies the program reads
    // itself; switching on drops nothing that is already waiting.
    void start();
    // Off, and anything taken in but not handed over is dropped. Call it
    // before the program closes the port itself.
    void stop();
    bool running() const { return m_running; }
    // Bytes taken from the port but not yet handed over.
    qsizetype waiting() const { return m_pending.size(); }

    // Takes in what the port holds and raises the events that are due.
    void pump();

private:
    void portGone();

    SerialTransport &m_port;
    QPointer<QIODevice> m_device;
    QByteArray m_pending;
    bool m_running = false;
    bool m_inPump = false;
};

} // namespace monitors
