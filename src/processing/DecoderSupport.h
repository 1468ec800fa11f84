#pragma once

#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/Notices.h"

#include <algorithm>
#include <cstdint>

// What the device decoders share.

// The progress marks of the decoders: "1%" at a hundredth of the run's rows,
// "5%" at a twentieth, then "10%", "20%", ... at every tenth.
class DecodeProgress {
public:
    explicit DecodeProgress(int32_t length)
        : one(static_cast<int64_t>(kv::Int(length / 100.0))), five(static_cast<int64_t>(kv::Int(length / 20.0))),
          tenth(std::max<int64_t>(1, static_cast<int64_t>(kv::Int(length / 10.0))))
    {
    }

    // n counts records or rows from the run's first. Each mark shows once:
    // a stream whose stamps repeat or jump back comes to the same row again
    // and again, and each line is put in front of all the text before it.
    void show(AppContext &ctx, int64_t n) const
    {
        if (n <= shownUpTo)
            return;
        if (n == one || n == five || n % tenth == 0)
            shownUpTo = n;
        if (n == one)
            DispProg(ctx, QStringLiteral("1%"));
        else if (n == five)
            DispProg(ctx, QStringLiteral("5%"));
        else if (n % tenth == 0)
            DispProg(ctx, QString::number(n / tenth * 10) + QLatin1Char('%'));
    }

private:
    int64_t one, five, tenth;
    mutable int64_t shownUpTo = -1;
};

// A channel's column as a decoder writes it, from a given row on; an
// inactive channel's column is the shared no-data column.
struct ChannelOut {
    float *col = nullptr;
    bool active = false;

    static ChannelOut bind(AppContext &ctx, int channel, int32_t fromRow = 0)
    {
        return {ctx.store.RunData.column(ctx.vars.column(channel)) + fromRow, ctx.vars.active(channel)};
    }
    void putIfActive(int64_t row, float v) const
    {
        if (active)
            col[row] = v;
    }
};

// The channels of a GPS fix: speed and position, each written only when
// its channel is active.
struct FixChannels {
    ChannelOut kph, mph, x, y;

    FixChannels() = default;
    FixChannels(AppContext &ctx, int32_t fromRow)
        : kph(ChannelOut::bind(ctx, ch::SpeedKph, fromRow)), mph(ChannelOut::bind(ctx, ch::SpeedMph, fromRow)),
          x(ChannelOut::bind(ctx, ch::PositionX, fromRow)), y(ChannelOut::bind(ctx, ch::PositionY, fromRow))
    {
    }
    // Both speed channels take km/h: the GPS speed step fills the rows
    // between fixes and writes mph afterwards.
    void putSpeed(int64_t row, float kmh) const
    {
        kph.putIfActive(row, kmh);
        mph.putIfActive(row, kmh);
    }
    void putPosition(int64_t row, double east, double north) const
    {
        x.putIfActive(row, static_cast<float>(east));
        y.putIfActive(row, static_cast<float>(north));
    }
};
