#include "core/GpsTimeText.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"

namespace {

// At least two digits, the sign in front of them: -5 gives "-05".
QString twoDigits(int32_t v)
{
    const QString digits = QStringLiteral("%1").arg(v < 0 ? -static_cast<int64_t>(v) : v, 2, 10, QLatin1Char('0'));
    return v < 0 ? QStringLiteral("-") + digits : digits;
}

int32_t field(const QString &text, int from)
{
    QString piece = text.mid(from, 2);
    return kv::CLng(kv::GetVal(piece));
}

} // namespace

QString ExtractGPSTime(const AppContext &ctx, const QString &gmtTime)
{
    ctx.DebugLog(QStringLiteral("calculating local time from GMT"));
    const int32_t hh = field(gmtTime, 0);
    const int32_t mm = field(gmtTime, 2);
    const int32_t ss = field(gmtTime, 4);

    // local time = GMT - bias; C++ division and remainder both keep the
    // dividend's sign, which is the split into hours and minutes wanted here.
    const int32_t bias = ctx.system().timeZoneBiasMinutes();
    int32_t hour = (hh - bias / 60) % 24;
    if (hour < 0)
        hour += 24;
    const int32_t minute = mm - bias % 60;

    const QString text = twoDigits(hour) + QLatin1Char(':') + twoDigits(minute) + QLatin1Char(':') +
                         twoDigits(ss) + QStringLiteral(" local time (") + twoDigits(hh) +
                         QLatin1Char(':') + twoDigits(mm) + QLatin1Char(':') + twoDigits(ss) +
                         QStringLiteral(" gmt) ");
    ctx.DebugLog(text);
    return text;
}
