#pragma once

#include "common/Numeric.h"
#include "core/Notices.h"

#include <algorithm>
#include <cstdint>

// The progress marks of the decoders: "1%" at a hundredth of the run's rows,
// "5%" at a twentieth, then "10%", "20%", ... at every tenth.
class DecodeProgress {
public:
    explicit DecodeProgress(int32_t length)
        : one(static_cast<int64_t>(kv::Int(length / 100.0))), five(static_cast<int64_t>(kv::Int(length / 20.0))),
          tenth(std::max<int64_t>(1, static_cast<int64_t>(kv::Int(length / 10.0))))
    {
    }

    // n counts records or rows from the run's first.
    void show(AppContext &ctx, int64_t n) const
    {
        if (n == one)
            DispProg(ctx, QStringLiteral("1%"));
        else if (n == five)
            DispProg(ctx, QStringLiteral("5%"));
        else if (n % tenth == 0)
            DispProg(ctx, QString::number(n / tenth * 10) + QLatin1Char('%'));
    }

private:
    int64_t one, five, tenth;
};
