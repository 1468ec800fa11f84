#include "gpsconfig/Nav5CommsRoutines.h"

#include "common/BinaryIO.h"
#include "comms/SerialTransport.h"
#include "core/Notices.h"
#include "core/Services.h"

namespace {

constexpr uint8_t kClassCfg = 0x06;
constexpr uint8_t kCfgPrt = 0x00;
constexpr uint8_t kCfgMsg = 0x01;
constexpr uint8_t kCfgNav = 0x03;
constexpr uint8_t kCfgTp = 0x07;
constexpr uint8_t kCfgRate = 0x08;
constexpr uint8_t kCfgCfg = 0x09;

constexpr int32_t kReceiverPorts = 4;
// The longest a drain may take: four CFG-PRT frames at 1200 baud are on the
// wire for 0.93 s.
constexpr int kDrainMs = 5000;
// The rate forcing runs through the host rates from this entry of the list.
constexpr int kFirstForcedRate = 3; // "1200"
constexpr int kConnectPolls = 5;
// How long after a poll's answer the receiver's acknowledgement of the poll
// may take to arrive, besides its own ten bytes on the wire. A receiver sends
// it straight behind the answer; USB serial adapters hold received bytes for
// up to 16 ms before they pass them on.
constexpr double kPollAckSeconds = 0.1;
constexpr int kAckBytes = 10;
constexpr int kFollowPolls = 11;

// Class and id as the status texts show them: three decimal digits each.
QString threeDigits(uint8_t value)
{
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

QByteArray navParameters()
{
    // Read as 16-bit numbers, offsets 10, 16, 18, 20, 22 and 24 hold 1000,
    // 200, 200, 50, 300 and 15.
    static const uint8_t bytes[28] = {0x07, 0x01, 0x0A, 0x1C, 0x1C, 0x05, 0x00, 0x3C, 0x3C, 0x14,
                                      0xE8, 0x03, 0x00, 0x00, 0x05, 0x07, 0xC8, 0x00, 0xC8, 0x00,
                                      0x32, 0x00, 0x2C, 0x01, 0x0F, 0x00, 0x00, 0x00};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

} // namespace

const QStringList &Nav5CommsRoutines::HostRates()
{
    static const QStringList rates{"110",  "300",   "600",   "1200",  "2400",  "4800", "9600",
                                   "14400", "19200", "28800", "38400", "57600", "115200"};
    return rates;
}

const std::array<UbxMessageId, 38> &Nav5CommsRoutines::ResetMessages()
{
    static const std::array<UbxMessageId, 38> messages{{
        {0x01, 0x01}, {0x01, 0x02}, {0x01, 0x03}, {0x01, 0x04}, {0x01, 0x06}, {0x01, 0x08}, {0x01, 0x11},
        {0x01, 0x12}, {0x01, 0x20}, {0x01, 0x21}, {0x01, 0x22}, {0x01, 0x30}, {0x01, 0x31}, //
        {0x02, 0x10}, {0x02, 0x20}, {0x02, 0x22},                                           //
        {0x0A, 0x00}, {0x0A, 0x01}, {0x0A, 0x02}, {0x0A, 0x03}, {0x0A, 0x06}, {0x0A, 0x07}, {0x0A, 0x08},
        {0x0B, 0x30}, {0x0B, 0x31}, //
        {0xF0, 0x00}, {0xF0, 0x01}, {0xF0, 0x02}, {0xF0, 0x03}, {0xF0, 0x04}, {0xF0, 0x05}, {0xF0, 0x06},
        {0xF0, 0x07}, {0xF0, 0x08}, //
        {0xF1, 0x00}, {0xF1, 0x01}, {0xF1, 0x03}, {0xF1, 0x04},
    }};
    return messages;
}

Nav5CommsRoutines::Nav5CommsRoutines(SerialTransport &port, const Services &services)
    : m_port(port), m_clock(*services.clock), m_events(*services.events), m_prompts(*services.prompts),
      m_ubx(port, *services.clock, *services.events)
{
}

void Nav5CommsRoutines::showStatus(const QString &text)
{
    if (m_status)
        m_status->ShowStatus(text);
}

void Nav5CommsRoutines::clearStatus()
{
    if (m_status)
        m_status->ClearStatus();
}

void Nav5CommsRoutines::pause(double seconds)
{
    Pause(m_clock, m_events, seconds);
}

bool Nav5CommsRoutines::openHostPort()
{
    return m_port.open(ports.pathFor(SelectedPort));
}

void Nav5CommsRoutines::closeHostPort()
{
    if (!m_port.isOpen())
        return;
    m_port.drain(kDrainMs);
    m_port.close();
}

void Nav5CommsRoutines::setHostRate(int32_t baud)
{
    if (m_port.isOpen())
        m_port.drain(kDrainMs);
    m_port.setLineRate(baud);
}

void Nav5CommsRoutines::settleAfterPoll(uint8_t messageClass, uint8_t messageId)
{
    if (m_lastPoll != UbxMessageId{messageClass, messageId})
        return;
    m_lastPoll.reset();
    const double wire = m_port.lineRate() > 0 ? kAckBytes * 10.0 / m_port.lineRate() : 0;
    const double left = m_lastPollAt + kPollAckSeconds + wire - m_clock.monotonic();
    if (left > 0)
        pause(left);
}

bool Nav5CommsRoutines::setCommand(const QString &status, uint8_t messageClass, uint8_t messageId,
                                   const QByteArray &payload)
{
    showStatus(status);
    QByteArray frame = makeUbxFrame(messageClass, messageId, payload);
    AddUbxChecksum(frame);
    settleAfterPoll(messageClass, messageId);
    m_ubx.FlushInput();
    m_ubx.SendUbxMessage(frame);
    const bool acknowledged = m_ubx.WaitForAck(messageClass, messageId);
    clearStatus();
    return acknowledged;
}

QByteArray Nav5CommsRoutines::poll(uint8_t messageClass, uint8_t messageId, const QByteArray &payload)
{
    QByteArray frame = makeUbxFrame(messageClass, messageId, payload);
    AddUbxChecksum(frame);
    m_ubx.FlushInput();
    m_ubx.SendUbxMessage(frame);
    QByteArray answer = m_ubx.ReadUbxResponse(messageClass, messageId);
    if (answer.isEmpty()) {
        m_lastPoll.reset();
    } else {
        m_lastPoll = UbxMessageId{messageClass, messageId};
        m_lastPollAt = m_clock.monotonic();
    }
    return answer;
}

bool Nav5CommsRoutines::SetPortConfig(int32_t baud, int32_t receiverPort, bool follow)
{
    showStatus(QStringLiteral("Setting Baud Rate=%1 Port=%2").arg(baud).arg(receiverPort));
    BinaryWriter payload(20);
    payload.u8(uint8_t(receiverPort));
    payload.u8(0);
    payload.u16(0);
    payload.i32(0x000008C0); // 8 data bits, no parity, 1 stop bit
    payload.i32(baud);
    payload.u16(0x0003); // UBX and NMEA accepted
    payload.u16(0x0003); // UBX and NMEA sent
    payload.u16(0);
    payload.u16(0);
    QByteArray frame = makeUbxFrame(kClassCfg, kCfgPrt, payload.data());
    AddUbxChecksum(frame);
    if (!follow) {
        m_ubx.SendUbxMessage(frame);
        clearStatus();
        return true;
    }
    m_ubx.FlushInput();
    m_ubx.SendUbxMessage(frame);
    // The first poll goes at the host's rate: it is answered at once when the
    // receiver port changed is not the one the host talks to.
    for (int polls = 1;; ++polls) {
        if (ReadNavRate() != 0)
            return true;
        if (polls == kFollowPolls)
            return false;
        closeHostPort();
        setHostRate(baud);
        pause(0.1);
        openHostPort();
        pause(0.5);
    }
}

int32_t Nav5CommsRoutines::ReadNavRate()
{
    showStatus(QStringLiteral("Reading Configuration"));
    const QByteArray answer = poll(kClassCfg, kCfgRate, {});
    clearStatus();
    if (answer.size() != 6)
        return 0;
    return int32_t(uint8_t(answer[0])) | (int32_t(uint8_t(answer[1])) << 8);
}

bool Nav5CommsRoutines::SetNavRate(int32_t periodMs)
{
    BinaryWriter payload(6);
    payload.u16(uint16_t(periodMs));
    payload.u16(1);
    payload.u16(0);
    return setCommand(QStringLiteral("Writing Configuration"), kClassCfg, kCfgRate, payload.data());
}

bool Nav5CommsRoutines::SetNavParameters()
{
    return setCommand(QStringLiteral("Set Dynamic Navigation Parameters"), kClassCfg, kCfgNav, navParameters());
}

bool Nav5CommsRoutines::SetTimePulse(int32_t intervalMs, int32_t lengthMs)
{
    BinaryWriter payload(20);
    payload.i32(int32_t(int64_t(intervalMs) * 1000)); // microseconds
    payload.i32(int32_t(int64_t(lengthMs) * 1000));
    payload.u8(1);    // pulse on, positive
    payload.u8(1);    // aligned to GPS time
    payload.u16(0);
    payload.u16(50);  // antenna cable delay, ns
    payload.u16(820); // RF group delay, ns
    payload.i32(0);   // user delay
    return setCommand(QStringLiteral("Set Time Pulse=%1").arg(intervalMs), kClassCfg, kCfgTp, payload.data());
}

bool Nav5CommsRoutines::SetMessageRate(uint8_t messageClass, uint8_t messageId, uint8_t rate, int32_t receiverPort)
{
    QByteArray payload(6, '\0');
    payload[0] = char(messageClass);
    payload[1] = char(messageId);
    if (receiverPort >= 0 && receiverPort < kReceiverPorts)
        payload[2 + receiverPort] = char(rate);
    const QString status = (rate != 0 ? QStringLiteral("Setting ") : QStringLiteral("Clearing ")) +
                           threeDigits(messageClass) + threeDigits(messageId) + QStringLiteral(" port ") +
                           QString::number(receiverPort);
    return setCommand(status, kClassCfg, kCfgMsg, payload);
}

int32_t Nav5CommsRoutines::GetMessageRate(uint8_t messageClass, uint8_t messageId)
{
    showStatus(QStringLiteral("Get Update Rate ") + threeDigits(messageClass) + threeDigits(messageId));
    QByteArray which(2, '\0');
    which[0] = char(messageClass);
    which[1] = char(messageId);
    const QByteArray answer = poll(kClassCfg, kCfgMsg, which);
    clearStatus();
    if (answer.size() != 6)
        return -1;
    // Byte 3 is the rate on receiver port 1; the NMEA window runs the
    // receiver at 5 solutions a second, so 5 is once a second and 1 five times.
    switch (uint8_t(answer[3])) {
    case 0:
        return 0;
    case 5:
        return 1;
    case 1:
        return 2;
    default:
        SetMessageRate(0xF0, messageId, 0, 1);
        return 0;
    }
}

bool Nav5CommsRoutines::SaveConfigToFlash()
{
    BinaryWriter payload(12);
    payload.i32(0);          // clear mask
    payload.i32(0x0000FFFF); // save mask: everything
    payload.i32(0);          // load mask
    return setCommand(QStringLiteral("Writing Setup To Flash"), kClassCfg, kCfgCfg, payload.data());
}

bool Nav5CommsRoutines::ClearAllMessages(int32_t receiverPort)
{
    showStatus(QStringLiteral("Resetting All Messages To Known State"));
    for (const UbxMessageId &m : ResetMessages())
        if (!SetMessageRate(m.first, m.second, 0, receiverPort)) {
            clearStatus();
            return false;
        }
    clearStatus();
    return true;
}

bool Nav5CommsRoutines::ConnectAtBaud(int32_t baud)
{
    // A port left open by an earlier action is closed first, so the port
    // chosen now is the one opened.
    closeHostPort();
    if (!openHostPort()) {
        m_prompts.message(QStringLiteral("Cannot open serial port"));
        return false;
    }
    // From here on a step that fails is passed over. Whichever of these rates
    // the receiver's port listens at, one pass reaches it.
    const QStringList &rates = HostRates();
    for (int r = kFirstForcedRate; r < rates.size(); ++r) {
        closeHostPort();
        setHostRate(rates[r].toInt());
        pause(0.2);
        openHostPort();
        for (int32_t k = 0; k < kReceiverPorts; ++k)
            SetPortConfig(baud, k, false);
    }
    closeHostPort();
    setHostRate(baud);
    openHostPort();
    for (int polls = 1;; ++polls) {
        if (ReadNavRate() != 0)
            return true;
        if (polls == kConnectPolls)
            return false;
        closeHostPort();
        pause(0.5);
        openHostPort();
    }
}

bool Nav5CommsRoutines::ResetToKnownState()
{
    if (!ConnectAtBaud(115200) || !SetNavRate(1000))
        return false;
    for (int32_t k = 0; k < kReceiverPorts; ++k)
        if (!ClearAllMessages(k))
            return false;
    return true;
}
