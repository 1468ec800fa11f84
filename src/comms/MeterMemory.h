#pragma once

#include <array>
#include <cstdint>

class SerialLink;

// The KM60 meter's set-up memory: 256 data bytes in 16 lines of 16. The
// program keeps it as the meter dumps it, 272 bytes: each line's 16 data
// bytes followed by the line's check byte (the 17 bytes sum to 0 mod 256).
// Data address a lies at index a + a / 16; the check bytes are never sent back.
constexpr int32_t kE2Lines = 16;
constexpr int32_t kE2LineBytes = 16;
constexpr int32_t kE2ImageSize = kE2Lines * kE2LineBytes;
constexpr int32_t kMemDumpSize = kE2Lines * (kE2LineBytes + 1);
using MemDump = std::array<uint8_t, kMemDumpSize>;

// Why a transfer failed.
enum class MeterTransfer {
    Done,
    NoConnection, // ConnectToLogger failed and has told the user why
    NoReply,      // the meter went quiet: a dump cut short, a line not answered
    BadDump,      // a dump of another length, or a line that fails its check
    Refused,      // a line answered with something other than "Y"
};

// Reads the whole image ("S", 272 bytes back) over a connection of its own.
// True when all 272 bytes came and every line passed its check; dump is then
// the meter's, otherwise it is not to be used. Shows nothing itself: only a
// failed connection has been reported (by ConnectToLogger).
bool GetKm60MemDump(SerialLink &link, MemDump &dump, MeterTransfer *outcome = nullptr);

// Writes the image line by line ("F", the line's address, 16 data bytes,
// address + sum mod 256), each line answered "Y", under the please-wait
// window, over a connection of its own. True when the meter took all 16
// lines. A failure stops at the line that failed: the lines before it are
// in the meter, the lines after it were not sent.
bool SetKm60MemDump(SerialLink &link, const MemDump &dump, MeterTransfer *outcome = nullptr);
