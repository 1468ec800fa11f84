#pragma once

#include "Options.h"
#include "Erase.h"
#include "Responder.h"

#include <random>

namespace devsim {

// The device's side of the command protocol, byte by byte, without any I/O:
// the host's bytes go in through receive(), the device's answers come out of
// takeOutput(). One thread at a time.
class Device : public Responder {
public:
    Device(const Options &options, std::vector<Run> runs);

    void receive(uint8_t byte) override;
    // The host went quiet in the middle of a command or a download: the
    // device forgets it and waits for a new command.
    void giveUp() override;
    // A download is given up after Options::downloadIdleMs, a command whose
    // arguments do not come after 2 s.
    std::optional<int> quietLimitMs() const override;
    // The pieces of the erase reply go out on the line's ticks.
    std::optional<int64_t> nextTickNs() const override { return m_erase.nextTickNs(); }
    void tick(int64_t nowNs, bool lineBusy) override;

    bool inDownload() const { return m_state == State::Download; }
    // A command letter has come and its argument bytes have not.
    bool awaitingArgument() const;
    // A KM60 outside its serial mode, waiting for the wake-up bytes.
    bool asleep() const { return m_state == State::Asleep; }

    // discardUnsent() is true after the host's "A".
    std::vector<Segment> takeOutput() override;
    bool discardUnsent() override;

    const LoggerSettings &settings() const { return m_settings; }
    const std::vector<PacketLog> &packets() const { return m_packets; }
    const Stats &stats() const { return m_stats; }
    const std::vector<Run> &runs() const { return m_runs; }
    const MeterImage &memory() const { return m_memory; }

private:
    enum class State {
        Asleep,   // KM60 outside its serial mode: waits for the wake-up bytes
        Command,  // waits for a command letter
        Argument, // a command letter came, its arguments follow
        Download, // a packet went out, waits for the host's answer
    };

    void command(uint8_t letter);
    void argument(uint8_t byte);
    void complete(); // the command and its arguments are in
    void reply(const QByteArray &bytes);
    void sendPacket();
    std::optional<Fault> faultFor(int transmission);
    bool tk40() const { return m_options.kind == Kind::TK40Logger; }

    const Options m_options;
    std::vector<Run> m_runs;
    LoggerSettings m_settings;
    State m_state;
    int m_wakeCount = 0; // 254s in a row while asleep

    uint8_t m_command = 0;
    QByteArray m_args;

    // The download in progress.
    int m_run = 0;             // directory position, 1-based
    int64_t m_cursor = 0;      // first record of the current packet
    int m_blocks = 0;          // its size
    int m_transmission = 0;

    std::vector<Segment> m_out;
    bool m_discard = false;
    std::vector<PacketLog> m_packets;
    Stats m_stats;
    std::mt19937 m_rng;
    MeterImage m_memory;
    EraseProgress m_erase;
};

} // namespace devsim
