#pragma once

#include <QByteArray>
#include <cstdint>

// Frames written out by hand for the monitor's tests: the layout's bytes
// set one by one, every other byte filler ("?").
namespace testframes {

// A frame of filler whose flags and data bytes (0 to 7) spell k, never "?".
inline QByteArray numbered(int k)
{
    QByteArray f(16, '?');
    for (int i = 0; i < 8; ++i)
        f[i] = char(0x40 + (k * 8 + i) % 0x3F);
    return f;
}

// A frame of the given flags (byte 0), lateral and longitudinal fractions
// (3, 4), digital input (bit 7 of 5) and analogue bytes (6: channel 2, 7:
// channel 1); both timer captures 0 and no NMEA characters.
inline QByteArray values(uint8_t flags, uint8_t lateral, uint8_t longitudinal, uint8_t analogue2, uint8_t analogue1,
                         bool digital)
{
    QByteArray f(16, '?');
    f[0] = char(flags);
    f[1] = f[2] = 0;
    f[3] = char(lateral);
    f[4] = char(longitudinal);
    f[5] = char(digital ? 0x80 : 0);
    f[6] = char(analogue2);
    f[7] = char(analogue1);
    return f;
}

// A frame carrying NMEA characters from byte 8.
inline QByteArray withNmea(QByteArray frame, const QByteArray &text)
{
    for (int i = 0; i < 8 && i < text.size(); ++i)
        frame[8 + i] = text[i];
    return frame;
}
inline QByteArray withNmea(int k, const QByteArray &text) { return withNmea(numbered(k), text); }

// The frames that carry a text, perFrame characters each, then a frame of
// filler that ends the burst; each frame is `base` otherwise.
inline QByteArray burst(const QByteArray &text, const QByteArray &base = numbered(0), int perFrame = 5)
{
    QByteArray out;
    for (qsizetype at = 0; at < text.size(); at += perFrame)
        out += withNmea(base, text.mid(at, perFrame));
    out += base;
    return out;
}

} // namespace testframes
