#pragma once

// Small TK7 streams for the processing tests, written packet by packet.

#include "core/AppContext.h"
#include "core/RunStore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes &operator<<(Bytes &to, const Bytes &more)
{
    to.insert(to.end(), more.begin(), more.end());
    return to;
}
inline Bytes operator<<(Bytes &&to, const Bytes &more)
{
    to << more;
    return std::move(to);
}

// A packet: the id, the payload and the check byte (their sum modulo 256).
inline Bytes packet(uint8_t id, const Bytes &payload)
{
    Bytes p{id};
    p << payload;
    uint32_t sum = 0;
    for (uint8_t b : p)
        sum += b;
    p.push_back(uint8_t(sum));
    return p;
}

inline Bytes be(uint32_t v, int bytes)
{
    Bytes b;
    for (int k = bytes - 1; k >= 0; --k)
        b.push_back(uint8_t(v >> (8 * k)));
    return b;
}

inline Bytes stamp(uint32_t t) { return packet(9, be(t, 3)); }
inline Bytes u24Packet(uint8_t id, uint32_t v) { return packet(id, be(v, 3)); }
inline Bytes millivolts(uint8_t id, uint16_t mv) { return packet(id, be(mv, 2)); }
inline Bytes state(uint8_t id, uint8_t on) { return packet(id, {on}); }

// Position: degrees in 1e-7 steps, accuracy in 1/100 m.
inline Bytes position(double lon, double lat, uint32_t accuracy)
{
    Bytes payload = be(uint32_t(int32_t(std::llround(lon * 1e7))), 4);
    payload << be(uint32_t(int32_t(std::llround(lat * 1e7))), 4) << be(accuracy, 4);
    return packet(10, payload);
}

// Speed and its accuracy in 1/100 m/s.
inline Bytes gpsSpeed(uint32_t speed, uint32_t accuracy)
{
    Bytes payload = be(speed, 4);
    payload << be(accuracy, 4);
    return packet(11, payload);
}

// Appends a stream run with the 0 byte the loader adds after it, and
// reserves its rows through the context's row-count hook.
inline void appendStream(AppContext &ctx, const Bytes &stream)
{
    RunStore &s = ctx.store;
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    run.Name = QStringLiteral("Run %1").arg(r);
    run.RawStart = r == 1 ? 0 : s.run(r - 1).RawEnd + 1;
    run.RawEnd = run.RawStart + int32_t(stream.size());
    ASSERT_TRUE(PreserveRawData(ctx, run.RawEnd));
    std::copy(stream.begin(), stream.end(), s.RawData.data() + run.RawStart);
    s.RawData.byte(run.RawEnd) = 0;
    ASSERT_TRUE(AllocateRunArray(ctx, r));
}
