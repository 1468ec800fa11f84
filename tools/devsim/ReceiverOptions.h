#pragma once

#include <QByteArray>
#include <QMap>
#include <array>
#include <cstdint>
#include <vector>

// The simulated UBX GPS receiver's configuration, faults and records
// (docs/devsim.md, "The GPS receiver").
namespace devsim {

// A UBX message as (class << 8) | id.
constexpr uint16_t ubxMessage(uint8_t messageClass, uint8_t messageId)
{
    return uint16_t((messageClass << 8) | messageId);
}

// What the receiver holds: its working configuration, and the copy in flash.
struct ReceiverConfig {
    // Rates of receiver ports 0 to 3 in baud; port 1 faces the host.
    std::array<int, 4> portBaud{9600, 9600, 9600, 9600};
    // Output rates per message and port: 0 off, n every n-th solution.
    QMap<uint16_t, std::array<uint8_t, 4>> messageRates{
        {ubxMessage(0xF0, 0x00), {0, 1, 1, 0}}, // GGA
        {ubxMessage(0xF0, 0x01), {0, 1, 1, 0}}, // GLL
        {ubxMessage(0xF0, 0x02), {0, 1, 1, 0}}, // GSA
        {ubxMessage(0xF0, 0x03), {0, 1, 1, 0}}, // GSV
        {ubxMessage(0xF0, 0x04), {0, 1, 1, 0}}, // RMC
        {ubxMessage(0xF0, 0x05), {0, 1, 1, 0}}, // VTG
    };
    // CFG-RATE: measurement period in ms, navigation rate, time reference.
    int navPeriodMs = 1000;
    int navRate = 1;
    int timeRef = 0;
    // The payloads of the last CFG-TP and CFG-NAV taken (empty: never set).
    QByteArray timePulse;
    QByteArray navParameters;

    uint8_t rate(uint16_t message, int port) const
    {
        return port >= 0 && port < 4 ? messageRates.value(message, {0, 0, 0, 0})[size_t(port)] : 0;
    }
    bool operator==(const ReceiverConfig &) const = default;
};

// What happens to the receiver's answer to one command.
enum class ReceiverFault {
    Silence,     // no answer (the command is taken)
    Nak,         // ACK-NAK instead of the answer; the command is not taken
    OtherId,     // an acknowledgement (or a poll's answer) naming the next id
    CutAnswer,   // only the first 8 bytes of the answer
    LateAnswer,  // the answer delayMs late
    BadChecksum, // the answer with its last checksum byte inverted
};

constexpr int kEveryCommand = -1;

// A fault for the commands the receiver takes, counted from 1 in the order
// they come (every whole CFG frame with a sound checksum at port 1's rate,
// sets and polls alike).
struct ReceiverFaultRule {
    ReceiverFault fault = ReceiverFault::Nak;
    int firstCommand = 1;
    int commandCount = 1; // kEveryCommand: all from firstCommand
    int delayMs = 5500;   // LateAnswer: longer than the host's 5 s wait
};

struct ReceiverOptions {
    ReceiverConfig config; // working configuration at power-on; flash holds the same
    bool silent = false;   // hears everything, answers and sends nothing
    bool output = true;    // periodic NMEA and UBX output at the configured rates
    // A receiver that floods its line: besides its answers and its output it
    // sends NMEA sentences back to back at port 1's rate, whatever it hears,
    // so the line is never quiet for more than a few milliseconds.
    bool flood = false;
    std::vector<ReceiverFaultRule> faults;
};

// One command the receiver heard: a whole CFG frame with a sound checksum
// at port 1's rate.
struct UbxCommand {
    uint8_t messageClass = 0;
    uint8_t messageId = 0;
    QByteArray payload;
    int hostBaud = 0;                     // the host's speed when it came
    std::array<int, 4> portBaud{};        // the receiver's port rates before it
    bool faulted = false;                 // a fault rule hit its answer
};

struct ReceiverStats {
    int64_t noiseBytes = 0;  // host bytes at a speed other than port 1's
    int64_t badFrames = 0;   // frames whose checksum failed
    int commands = 0;        // CFG frames taken
    int acks = 0;
    int naks = 0;
    int answers = 0;         // polls answered
    int epochs = 0;          // navigation solutions
    int epochsOutput = 0;    // solutions whose output went to port 1
    int64_t floodBytes = 0;  // bytes of the flood handed to the line
};

} // namespace devsim
