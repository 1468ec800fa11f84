/*
 * Moves the meter's set-up image between the program and the meter, each transfer opening its own
 * connection and closing it before returning. A read asks for the whole image at once and copies
 * it into the caller's dump only when it arrives at full length and every line sums correctly. A
 * write sends the image back line by line with a freshly computed check byte and stops at the
 * first line the meter does not accept. Both report a MeterTransfer code through an optional
 * pointer and return true only for Done.
 */
#include "comms/MeterMemory.h"

#include "comms/MeterMemoryMap.h"
#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

namespace {

constexpr char kDumpRequest = 'S';
constexpr char kLineWrite = 'F';
constexpr char kLineAccepted = 'Y';

// Upper-case hex with no padding, for the debug log: 10 gives "A", not "0A".
QString hex(uint32_t v) { return QString::number(v, 16).toUpper(); }

// A caller that does not want the code passes null, and nothing is written.
void setOutcome(MeterTransfer *outcome, MeterTransfer value)
{
    if (outcome)
        *outcome = value;
}

// Adds up each line's 17 bytes; true when every sum is 0 mod 256.
bool dumpLinesPass(const AppContext &ctx, const MemDump &dump)
{
    const bool logging = ctx.logging();
    bool pass = true;
    // Line n starts at index n x 17, so j from 0 to 16 covers the 16 data bytes and the check
    // byte; e.g. data summing to 0x3A5 needs a check byte of 0x5B to reach 0x400. Every line is
    // summed and logged even after one has failed.
    for (int32_t line = 0; line < kE2Lines; ++line) {
        uint32_t sum = 0;
        for (int32_t j = 0; j <= kE2LineBytes; ++j) {
            const uint8_t b = dump[size_t(line * (kE2LineBytes + 1) + j)];
            sum += b;
            if (logging)
                ctx.DebugLog(QStringLiteral("line: ") + QString::number(line) + QStringLiteral("   byte: ") +
                             QString::number(j) + QStringLiteral("     Value=") + hex(b));
        }
        if (sum % 256 != 0)
            pass = false;
    }
    return pass;
}

} // namespace

bool GetKm60MemDump(SerialLink &link, MemDump &dump, MeterTransfer *outcome)
{
    AppContext &ctx = link.ctx();
    // NoReply stays the result when the wait for the dump fails, or when an error is trapped
    // before any other code is set.
    MeterTransfer result = MeterTransfer::NoReply;
    const bool completed = trapErrors(ctx, "GetKm60MemDump", [&] {
        if (link.ConnectToLogger() != LinkStatus::Connected) {
            link.DisconnectFromLogger();
            result = MeterTransfer::NoConnection;
            return;
        }
        // Bytes left from earlier exchanges are discarded, so the read below holds only the reply
        // to "S".
        link.drop();
        ctx.DebugLog(QStringLiteral("Request a dump of the e2 memory"));
        link.sendByte(kDumpRequest);
        // If 272 bytes do not arrive within the wait, whatever partly came is discarded and the
        // result stays NoReply.
        if (!link.WaitForSerialInput(kMemDumpSize)) {
            link.drop();
            link.DisconnectFromLogger();
            return;
        }
        const QByteArray got = link.read();
        if (got.size() != kMemDumpSize) {
            // More than a dump at once: an echo or a stray reply before it.
            ctx.DebugLog(QStringLiteral("The meter sent ") + QString::number(got.size()) +
                         QStringLiteral(" bytes instead of ") + QString::number(kMemDumpSize));
            link.DisconnectFromLogger();
            result = MeterTransfer::BadDump;
            return;
        }
        // The bytes go into a local copy first, so the caller's dump changes only at the end,
        // after every line has passed.
        MemDump received{};
        std::copy(got.begin(), got.end(), received.begin());
        ctx.DebugLog(QStringLiteral("The correct amount of information has been received!"));
        link.DisconnectFromLogger(); // the port is closed before the lines are checked
        if (!dumpLinesPass(ctx, received)) {
            result = MeterTransfer::BadDump;
            return;
        }
        dump = received;
        result = MeterTransfer::Done;
    });
    // After a trapped error the port may still be open. It is closed here with any further error
    // ignored, and the result keeps whichever code was last set.
    if (!completed)
        skipErrors([&] {
            if (link.isOpen())
                link.DisconnectFromLogger();
        });
    setOutcome(outcome, result);
    return result == MeterTransfer::Done;
}

bool SetKm60MemDump(SerialLink &link, const MemDump &dump, MeterTransfer *outcome)
{
    AppContext &ctx = link.ctx();
    MeterTransfer result = MeterTransfer::NoReply;
    // Lets the error path hide the please-wait window only when it was actually shown.
    bool waitShown = false;
    const bool completed = trapErrors(ctx, "SetKm60MemDump", [&] {
        ctx.DebugLog(QStringLiteral("Start to set up meter e2"));
        if (link.ConnectToLogger() != LinkStatus::Connected) {
            // A device of another firmware leaves the port open; the meter's
            // memory is never written with the port left open after it.
            link.DisconnectFromLogger();
            result = MeterTransfer::NoConnection;
            return;
        }
        ctx.DebugLog(QStringLiteral("connected to meter"));
        ShowPleaseWait(ctx, QStringLiteral("Setting Meter Configuration"));
        waitShown = true;
        result = MeterTransfer::Done;
        for (int32_t line = 0; line < kE2Lines && result == MeterTransfer::Done; ++line) {
            // Lines are 16 data addresses apart, so the address runs 0, 16, ... 240 and fits in a
            // byte.
            const uint8_t address = uint8_t(line * kE2LineBytes);
            link.sendByte(uint8_t(kLineWrite));
            ctx.DebugLog(QStringLiteral("F command sent"));
            ctx.DebugLog(QStringLiteral("Line Count: ") + QString::number(line));
            link.sendByte(address);
            ctx.DebugLog(QStringLiteral("output address: ") + hex(address));
            // Unlike the dump's check byte, this one counts the address too.
            uint32_t sum = address;
            for (int32_t j = 0; j < kE2LineBytes; ++j) {
                const uint8_t b = ReadByte(dump, address + j);
                sum += b;
                link.sendByte(b);
                ctx.DebugLog(QStringLiteral("Tx byte: ") + QString::number(j) + QStringLiteral("  Value=") + hex(b));
            }
            const uint8_t check = uint8_t(sum % 256);
            ctx.DebugLog(QStringLiteral("Send Checksum = ") + hex(check));
            link.sendByte(check);
            if (!link.WaitForSerialInput(1)) {
                result = MeterTransfer::NoReply;
                break;
            }
            const QByteArray reply = link.read();
            if (reply.isEmpty() || reply[0] != kLineAccepted) {
                ctx.DebugLog(QStringLiteral("meter responded with something other than Y"));
                result = MeterTransfer::Refused;
                break;
            }
            ctx.DebugLog(QStringLiteral("Meter responded with Y"));
        }
        ctx.DebugLog(QStringLiteral("Disconnect from the meter"));
        link.DisconnectFromLogger();
        HidePleaseWait(ctx);
        waitShown = false;
    });
    if (!completed) {
        // A failure inside the exchange: the port and the window are not left behind.
        skipErrors([&] {
            if (link.isOpen())
                link.DisconnectFromLogger();
        });
        if (waitShown)
            skipErrors([&] { HidePleaseWait(ctx); });
        // An error trapped mid-loop leaves the Done set before the loop, so it becomes NoReply
        // here; a failure code that was already set is kept.
        if (result == MeterTransfer::Done)
            result = MeterTransfer::NoReply;
    }
    ctx.DebugLog(result == MeterTransfer::Done ? QStringLiteral("********Flashing succeeded")
                                               : QStringLiteral("********Flashing failed!"));
    setOutcome(outcome, result);
    return result == MeterTransfer::Done;
}
