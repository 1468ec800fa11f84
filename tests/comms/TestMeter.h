#pragma once

#include "FakeTransport.h"
#include "LinkFixture.h"

#include <functional>
#include <vector>

// A KM60 meter's memory commands in a few lines: it answers "e" and "V",
// "S" with the dump it is given, and each "F" line (address, 16 bytes,
// check) with the reply chosen for that line, recording the lines.
struct TestMeter {
    QByteArray dump;                                       // sent for "S"
    std::function<QByteArray(int line)> lineReply = [](int) { return QByteArray("Y"); };
    double replyDelay = 0.002;
    std::vector<QByteArray> lines;                         // each "F" line's 18 bytes after the "F"

    void attach(FakeTransport &t)
    {
        t.device = [this](FakeTransport &port, const QByteArray &w) {
            for (char c : w)
                take(port, uint8_t(c));
        };
    }

private:
    void take(FakeTransport &t, uint8_t b)
    {
        if (m_inLine) {
            m_line.append(char(b));
            if (m_line.size() == 18) {
                lines.push_back(m_line);
                t.deliver(lineReply(uint8_t(m_line[0]) / 16), replyDelay);
                m_line.clear();
                m_inLine = false;
            }
            return;
        }
        if (b == 'e')
            t.deliver("e", replyDelay);
        else if (b == 'V')
            t.deliver(bytes({2, 0, 0, 60}), replyDelay);
        else if (b == 'S')
            t.deliver(dump, replyDelay);
        else if (b == 'F')
            m_inLine = true;
    }

    bool m_inLine = false; // an "F" came: its 18 bytes follow
    QByteArray m_line;
};

// The meter's dump of a 256-byte image: each line's 16 bytes and the check
// byte that makes the 17 sum to 0 mod 256.
inline QByteArray dumpOf(const QByteArray &image)
{
    QByteArray d;
    for (int line = 0; line < 16; ++line) {
        const QByteArray data = image.mid(line * 16, 16);
        int sum = 0;
        for (char c : data)
            sum += uint8_t(c);
        d += data + char((256 - sum % 256) % 256);
    }
    return d;
}

// A KM60 link to a test meter, with the debug log on.
struct MeterLink : LinkFixture {
    MeterLink() : LinkFixture(Family::KM60)
    {
        tc.setDebug(true);
        tc.services().progress.events.clear();
        meter.attach(port);
    }
    TestMeter meter;
};

// A meter image whose unnamed bytes all differ, with settings that a store
// keeps as they are (speeds 0 to 100, 1000, 0.1 g, 0.1 s, 10 minutes) and
// vehicles named "Car 1" to "Car 4".
inline QByteArray meterImage()
{
    QByteArray image(256, '\0');
    for (int i = 0; i < 256; ++i)
        image[i] = char(i * 37 + 11);
    const auto put = [&](int address, std::initializer_list<int> values) {
        for (int v : values)
            image[address++] = char(v);
    };
    put(14, {0x00, 0x00, 0x03, 0xE8, 0x03, 0xE8, 0x00, 0x0A});
    put(26, {0x0A});
    put(36, {0x0A});
    for (int v = 0; v < 4; ++v)
        put(128 + 28 * v, {'C', 'a', 'r', ' ', '1' + v, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
    return image;
}
