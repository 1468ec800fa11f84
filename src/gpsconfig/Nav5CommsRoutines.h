#pragma once

#include "comms/PortTable.h"
#include "gpsconfig/UbxTransport.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

class Clock;
class EventPump;
class Prompts;
class SerialTransport;
struct Services;

// Where the operations show what they are doing: the first panel of the GPS
// tool's status bar while its main window is loaded; nowhere otherwise.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void ShowStatus(const QString &text) = 0;
    virtual void ClearStatus() = 0;
};

// One UBX message as class and id.
using UbxMessageId = std::pair<uint8_t, uint8_t>;

// The configuration messages the GPS tool sends to the NAV5 receiver, one
// operation each, over the tool's one serial port. Each shows its status text
// while it runs, empties the status when it ends and says whether the
// receiver took the command. The port is reached by number (SelectedPort) in
// the port table.
//
// The host's rate changes several times in one operation; before every close
// and change of rate the bytes written are drained, so no frame is cut off or
// sent on at the wrong rate.
//
// A receiver answers a CFG poll and then acknowledges the poll with an
// ACK-ACK for the same class and id. A poll ends at its answer, so that
// acknowledgement may still be on its way when a set of the same message
// follows (ReadNavRate then SetNavRate, GetMessageRate then SetMessageRate),
// and would be taken for the set's. Such a set waits until the poll's
// acknowledgement has had time to arrive, and the flush before the set
// drops it.
class Nav5CommsRoutines {
public:
    // The host's rates in the order of the tool's lists; the rate forcing
    // uses those from "1200" on.
    static const QStringList &HostRates();
    // The 38 messages ClearAllMessages switches off, in order.
    static const std::array<UbxMessageId, 38> &ResetMessages();

    // Uses the services' clock, event pump and prompts.
    Nav5CommsRoutines(SerialTransport &port, const Services &services);

    // The host's port by number, as the tool's list shows it, and the table
    // that numbers the ports. Set before every action.
    int32_t SelectedPort = 0;
    PortTable ports;

    void setStatusSink(StatusSink *sink) { m_status = sink; }
    StatusSink *statusSink() const { return m_status; }
    UbxTransport &ubx() { return m_ubx; }
    SerialTransport &port() const { return m_port; }

    // CFG-PRT: receiver port `receiverPort` to `baud`, 8N1, UBX and NMEA in
    // and out. Without follow the frame is sent and nothing waited for (true).
    // With follow the host polls the navigation rate, and after each poll
    // that goes unanswered moves its own port to the new rate; true as soon
    // as a poll is answered, false after eleven.
    bool SetPortConfig(int32_t baud, int32_t receiverPort, bool follow);
    // CFG-RATE poll: the measurement period in ms, 0 without an answer.
    int32_t ReadNavRate();
    bool SetNavRate(int32_t periodMs);
    // CFG-NAV with the tool's fixed navigation parameters.
    bool SetNavParameters();
    // CFG-TP: a positive pulse aligned to GPS time.
    bool SetTimePulse(int32_t intervalMs, int32_t lengthMs);
    // CFG-MSG: `rate` on `receiverPort`, 0 on the other three ports.
    bool SetMessageRate(uint8_t messageClass, uint8_t messageId, uint8_t rate, int32_t receiverPort);
    // CFG-MSG poll of the rate on receiver port 1: 0 off, 1 every fifth
    // solution, 2 every solution; -1 without an answer. Any other rate is
    // switched off first and gives 0.
    int32_t GetMessageRate(uint8_t messageClass, uint8_t messageId);
    // CFG-CFG: stores the working configuration in the receiver's flash.
    bool SaveConfigToFlash();
    // Switches the 38 messages off on the port (and, by CFG-MSG's rule, on
    // every other port); false at the first one not acknowledged.
    bool ClearAllMessages(int32_t receiverPort);
    // Forces every receiver port to `baud` whatever rate the receiver was
    // left at, then talks to it at that rate; true when it answers a poll.
    // "Cannot open serial port" when the port does not open.
    bool ConnectAtBaud(int32_t baud);
    // ConnectAtBaud(115200), a 1000 ms navigation period, every message off
    // on every port; false at the first step that fails.
    bool ResetToKnownState();
    // Drains what was written and closes the port, when it is open.
    void ClosePort() { closeHostPort(); }

private:
    bool setCommand(const QString &status, uint8_t messageClass, uint8_t messageId, const QByteArray &payload);
    QByteArray poll(uint8_t messageClass, uint8_t messageId, const QByteArray &payload);
    void showStatus(const QString &text);
    void clearStatus();
    bool openHostPort();
    // Drains what was written, then closes the port / changes its rate.
    void closeHostPort();
    void setHostRate(int32_t baud);
    void pause(double seconds);
    // Before a set of the message last polled: waits out the acknowledgement
    // a receiver may send behind its answer to the poll.
    void settleAfterPoll(uint8_t messageClass, uint8_t messageId);

    SerialTransport &m_port;
    Clock &m_clock;
    EventPump &m_events;
    Prompts &m_prompts;
    UbxTransport m_ubx;
    StatusSink *m_status = nullptr;
    // The last poll that was answered, and when its answer was complete.
    std::optional<UbxMessageId> m_lastPoll;
    double m_lastPollAt = 0;
};
