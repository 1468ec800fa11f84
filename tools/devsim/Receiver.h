#pragma once

#include "ReceiverOptions.h"
#include "Responder.h"

namespace devsim {

// A UBX GPS receiver's side of its configuration protocol, without I/O: the
// host's bytes come in through hostSpeed() and receive(), the receiver's
// answers and its navigation output come out of takeOutput() as segments at
// port 1's rate. The line calls tick() at every navigation solution.
//
// Port 1 faces the host. A byte the host sends at a speed other than port 1's
// rate is noise: it is dropped and the frame it fell into is lost. CFG-PRT is
// acknowledged at the old rate before the port switches; the output still
// waiting at the old rate is dropped when port 1 switches.
class Receiver : public Responder {
public:
    explicit Receiver(const ReceiverOptions &options);

    void hostSpeed(int baud) override { m_hostBaud = baud; }
    void receive(uint8_t byte) override;
    std::vector<Segment> takeOutput() override;
    bool discardUnsent() override;
    std::optional<int> quietLimitMs() const override { return std::nullopt; }
    void giveUp() override {}
    std::optional<int64_t> nextTickNs() const override;
    // One navigation solution: the messages due go out unless earlier output
    // is still waiting (a full transmit buffer drops them). A flooding
    // receiver is also ticked every few milliseconds and then sends more of
    // its flood whenever the line has sent what it had.
    void tick(int64_t nowNs, bool lineBusy) override;

    const ReceiverConfig &config() const { return m_config; }
    const ReceiverConfig &flash() const { return m_flash; }
    const std::vector<UbxCommand> &commands() const { return m_commands; }
    const ReceiverStats &stats() const { return m_stats; }

private:
    void frame(uint8_t messageClass, uint8_t messageId, const QByteArray &payload);
    // The answer to the command just taken, through the fault rules.
    void answer(QByteArray bytes, bool faulted, ReceiverFault fault, int delayMs);
    const ReceiverFaultRule *faultFor(int command) const;
    QByteArray navigationOutput();
    void navigationTick(int64_t nowNs, bool lineBusy);
    void floodTick(int64_t nowNs, bool lineBusy);

    const ReceiverOptions m_options;
    ReceiverConfig m_config;
    ReceiverConfig m_flash;
    int m_hostBaud = 0;

    // The frame coming in: bytes since the first sync byte.
    QByteArray m_frame;

    std::vector<Segment> m_out;
    bool m_discard = false;
    int64_t m_nextTickNs = 0;
    int64_t m_nextFloodNs = 0;
    int m_floodSentence = 0; // the next of the sentences the flood cycles through
    int64_t m_epoch = 0;

    std::vector<UbxCommand> m_commands;
    ReceiverStats m_stats;
};

// A whole UBX frame with its checksum, as the receiver sends it.
QByteArray ubxFrame(uint8_t messageClass, uint8_t messageId, const QByteArray &payload);
// An NMEA sentence with its checksum and CR LF, from the text between "$"
// and "*".
QByteArray nmeaSentence(const QByteArray &body);

} // namespace devsim
