#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// A firmware image as the loaders send it: the record lines of an Intel HEX
// file (the lines whose first character is ":"), read once and checked whole
// before any byte goes to a device. Every other line (blank lines, comments)
// is skipped and never counted.
namespace reflash {

// One record line, as it stands in the file and as it reads.
struct HexRecord {
    int32_t lineNumber = 0; // in the file, from 1
    QByteArray text;        // the line without its line end, ":" included
    int32_t byteCount = 0;
    uint16_t offset = 0;    // the record's own 16-bit address
    uint8_t type = 0;       // 00 data, 01 end of file, 02 to 05 addresses
    uint32_t address = 0;   // offset with the extended address in force (02, 04)
    QByteArray data;
};

struct HexFile {
    bool readable = false;       // false: the file could not be opened or read
    int32_t damagedLine = 0;     // the first line that spoils the file; 0: sound
    QString damage;              // what is wrong there, in words (for hexcheck)
    std::vector<HexRecord> records; // every record line that reads, in file order

    bool sound() const { return readable && damagedLine == 0; }
};

// Reads and checks the file at path. A sound file has at least one record
// line; each holds hex digits only, a byte count that matches its length, a
// correct checksum and a type 00 to 05, and the data its type calls for: 2
// bytes in an extended address record (02, 04), 4 in a start address record
// (03, 05), none in the end-of-file record; no data record runs past the
// 32-bit address space; exactly one end-of-file record stands, as the last
// record line. Line ends may be CR LF, LF or a lone CR. A file holding no
// record line is damaged at line 1 (or the line after its last line).
HexFile readHexFile(const QString &path);
// The same over bytes already read.
HexFile parseHexText(const QByteArray &text);

// hexcheck's report: the verdict ("verdict: sound", or the loaders' message
// and what is wrong), then a line per record line that reads ("line 3 type
// 00 address 00010000 bytes 16", the extended address applied), then the
// totals ("records 5 data-bytes 64 lowest 00010000 highest 0001003F", over
// the data records; "-" for the addresses when there is no data).
QString hexCheckReport(const HexFile &file);

// "The hex file is damaged at line n".
QString damagedFileText(int32_t line);

} // namespace reflash
