#pragma once

#include "PtyClient.h"
#include "Simulator.h"

// A started simulator with a host on its port.
struct Link {
    devsim::Simulator sim;
    PtyClient host;

    explicit Link(devsim::Options o) : sim(std::move(o)), host(sim.start()) {}
};

inline devsim::Options tk40()
{
    return {};
}

inline devsim::Options km60()
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    return o;
}

// The meter's wake-up: seven 254s and a 253.
inline const QByteArray kWakeUp = bytes({254, 254, 254, 254, 254, 254, 254, 253});

// A run of `records` records whose bytes count up from `first` (so packets
// can be checked by eye), record 0 included.
inline devsim::Run countingRun(int records, int first = 0)
{
    devsim::Run r;
    r.records.resize(8 * qsizetype(records));
    for (qsizetype i = 0; i < r.records.size(); ++i)
        r.records[i] = char(first + i);
    return r;
}

// The bytes first to last, counting up.
inline QByteArray counting(int first, int last)
{
    QByteArray out;
    for (int v = first; v <= last; ++v)
        out.append(char(v));
    return out;
}
