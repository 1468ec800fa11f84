#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace devsim {

// The KM60 meter's set-up memory: 256 bytes in 16 lines of 16.
constexpr int kMeterImageBytes = 256;
constexpr int kMeterLineBytes = 16;
// "S" is answered with each line's 16 bytes and a check byte that makes
// the 17 bytes sum to 0 mod 256.
constexpr int kMeterDumpBytes = 272;
// "F" is followed by the line's address (16 x line), its 16 bytes and a
// check byte, (address + the 16 bytes) mod 256.
constexpr int kLineWriteArguments = 18;

// Faults of the memory commands.
enum class MemoryFault {
    RefuseLine,   // the write of line `line` answered "N" and not stored
    BadDumpCheck, // line `line` of the dump carries a wrong check byte
    CutDump,      // the dump stops after `bytes` bytes
    Silence,      // "S" and "F" get no answer; nothing is stored
};

struct MemoryFaultRule {
    MemoryFault fault = MemoryFault::Silence;
    int line = 0;  // RefuseLine, BadDumpCheck: 0 to 15
    int bytes = 0; // CutDump: bytes sent, 0 to 271
};

// The image of a meter as it leaves the factory (docs/devsim.md).
QByteArray factoryMeterImage();

// The image a meter of these options holds: the bytes given, or the file's,
// or the factory image. Nothing, with a reason in error, for an image that
// is not 256 bytes or a file that cannot be read.
std::optional<QByteArray> meterImageFrom(const QByteArray &bytes, const QString &file, QString *error);

// A memory fault from its text on the devsim command line: "refuse,line=K",
// "check,line=K", "cut,bytes=N" or "silence".
std::optional<MemoryFaultRule> parseMemoryFault(const QString &text, QString *error);

// The memory and its two commands, without I/O.
class MeterImage {
public:
    MeterImage(QByteArray image, std::vector<MemoryFaultRule> faults);

    const QByteArray &image() const { return m_image; }
    // The answer to "S".
    QByteArray dump() const;
    // The answer to "F" and its 18 argument bytes: "Y" and the line stored,
    // "N" for a wrong check, an address that is not a line's, or a refused
    // line; nothing while silent.
    QByteArray writeLine(const QByteArray &arguments);

private:
    // The first rule of the kind (for line `line` when it is not negative).
    const MemoryFaultRule *rule(MemoryFault fault, int line = -1) const;

    QByteArray m_image;
    std::vector<MemoryFaultRule> m_faults;
};

} // namespace devsim
