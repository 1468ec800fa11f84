#pragma once

#include <QString>
#include <cstdint>

class AppContext;
class RawBytes;

// The GPS text blocks of TK40 raw data, as the decoder and the time of day
// of the channel export both read them. A block is seven records of text
// announced by bit 0 of byte 2 of the record before it (RunStore.h:
// tk40GpsBlockStartsAt); the fix it carries belongs 0.9 s before the row
// read after the block.
namespace tk40 {

constexpr int kGpsRecords = 7; // records of one GPS text block
constexpr int kFixLag = 90;    // rows a fix lies before the row read after its block

// The 56 characters of the GPS block in records i to i + 6: the last record
// first, each record from offset 0 to 7.
constexpr int kGpsTextBytes = 8 * kGpsRecords;
void gpsBlockBytes(const RawBytes &raw, int64_t i, char (&text)[kGpsTextBytes]);
QString gpsBlockText(const RawBytes &raw, int64_t i);

// One field of the GPS sentence: bytes between commas, read where they lie.
struct GpsField {
    const char *text = nullptr;
    int size = 0;

    bool is(char c) const { return size == 1 && text[0] == c; }
    bool isOneOf(char a, char b) const { return is(a) || is(b); }
    // Only digits, '-' and '.' (an empty field too), as kv::ValidNumber.
    bool isNumber() const;
    // The number as kv::GetVal_NI reads the same text, to the last bit.
    double value() const;
    QString toString() const;
};

// The sentence split at its commas as QString::split would split it: count
// fields, of which the first nine are kept (the rest are never read).
struct GpsFields {
    static constexpr int kKept = 9;
    GpsField fields[kKept];
    int count = 0;

    GpsFields(const char *text, int n);
    GpsField operator[](int k) const { return k < count && k < kKept ? fields[k] : GpsField{}; }
};

// Whether a sentence that passed the checks holds a fix as the receiver
// writes one: time (hhmmss, a fraction allowed), latitude (ddmm.mmmm),
// longitude (dddmm.mmmm) and speed made of digits and at most one point, a
// time of day, minutes below 60, at most 90 degrees of latitude and 180 of
// longitude. A sentence damaged on the way can pass the checks and still put
// the car hundreds of degrees away.
bool isWellFormedFix(const GpsFields &f);

// The satellite field read as ExtractSatCount reads it (with its debug log
// line): the count, -1 when unknown; marked when its first byte is 129 or more.
int32_t satelliteCount(const AppContext &ctx, GpsField field, bool &marked);

} // namespace tk40
