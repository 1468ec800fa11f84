#pragma once

#include <QByteArray>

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
