/*
 * Decodes the TK40's 16-byte monitor frames: pulse counts and timer captures become engine rpm and
 * wheel rate through per-channel state carried from frame to frame, flag and fraction bytes become
 * clamped g values, and collected NMEA text is parsed into time, position, speed, satellites and
 * dilution, which texts() formats for display.
 */
#include "monitors/MonitorFrame.h"

#include "common/NumberText.h"
#include "common/SupportFunctions.h"

#include <QStringView>
#include <cmath>

namespace monitors {

namespace {

// One knot in metres per second, as the monitor takes it.
constexpr double kKnotMetresPerSecond = 0.5144444;

template <typename Number>
float pulseRate(const PulseInput in, PulseTimingState<Number> &s, double perPulse)
{
    Number count = Number(in.count);
    Number sinceStart = 0;
    Number remainder = 0;
    // A capture below kCaptureFirst has no timing, so the frame counts as pulseless: its count
    // becomes 0 and the next frame adds a whole frame of ticks.
    if (in.capture < kCaptureFirst) {
        count = 0;
    } else {
        sinceStart = Number(in.capture - kCaptureFirst);
        remainder = Number(kCaptureLast - in.capture);
    }
    if (s.PreviousCount > 0)
        s.TicksSincePulse = s.LastRemainder;
    else
        s.TicksSincePulse = s.TicksSincePulse + Number(kFrameTicks);

    // The ticks run from the last pulse before this frame to this frame's last pulse. Example:
    // capture 30000, two pulses, and 10000 ticks left over from a frame with pulses give 10513 +
    // 10000 = 20513 ticks, about 2.226 ms a pulse, or about 449 wheel pulses a second.
    const Number ticks = sinceStart + s.TicksSincePulse;
    if (count > 0) {
        s.Seen = true;
        const double period = double(ticks) / double(count) * kTickSeconds;
        s.Rate = float(1 / period * perPulse);
    } else {
        // With no pulse, the rate that a pulse arriving now would give is an upper bound; it only
        // lowers the rate, and only once a pulse has been seen.
        const float bound = ticks > 0 ? float(1 / (double(ticks) * kTickSeconds) * perPulse) : 0.0f;
        if (bound < s.Rate && s.Seen)
            s.Rate = bound;
    }
    s.LastRemainder = remainder;
    s.PreviousCount = count;
    return s.Rate;
}

float signedG(uint8_t fraction, bool whole, bool positive)
{
    float g = float(fraction) / 256.0f + (whole ? 1.0f : 0.0f);
    if (!positive)
        g = -g;
    return kv::Clamp(-1.0f, g, 1.0f);
}

// A number as plain text (at most seven significant digits, no exponent),
// with the locale's decimal point.
QString plainNumber(double v, const QLocale &locale)
{
    QString t = kv::configNumber(float(v));
    return t.replace(QLatin1Char('.'), locale.decimalPoint());
}

QStringList fieldsOf(const QStringList &sentences, QLatin1String kind)
{
    for (const QString &s : sentences)
        if (s.startsWith(kind))
            return s.split(QLatin1Char(','));
    return {};
}

std::optional<double> numberField(const QStringList &fields, int k)
{
    if (k >= fields.size())
        return std::nullopt;
    return kv::ParseDecimalText(fields[k]);
}

bool fieldIs(const QStringList &fields, int k, QChar c)
{
    return k < fields.size() && fields[k].toUpper() == QString(c);
}

} // namespace

PulseInput enginePulses(const uint8_t *frame)
{
    // Byte 5's bits 3..1 times 16 land on capture bits 7..5, so byte 1 at 0x80 and byte 5 at 0x0E
    // give 32768 + 224 = 32992.
    return {int32_t(frame[1]) * 256 + int32_t(frame[5] & 0x0E) * 16, (frame[0] >> 2) & 3};
}

PulseInput wheelPulses(const uint8_t *frame)
{
    return {int32_t(frame[2]) * 256 + int32_t(frame[5] & 0x70) * 2, frame[0] & 3};
}

float CalcEngineRpm(const uint8_t *frame, EngineTiming &state, float pulsesPerRev)
{
    return pulseRate(enginePulses(frame), state, 60.0 / pulsesPerRev);
}

float CalcWheelRate(const uint8_t *frame, WheelTiming &state) { return pulseRate(wheelPulses(frame), state, 1.0); }

Accelerations CalcAccelerations(const uint8_t *frame)
{
    const uint8_t flags = frame[0];
    // Longitudinal reads byte 4 with flag bits 4 and 5; lateral reads byte 3 with bits 6 and 7.
    return {signedG(frame[4], flags & 0x10, flags & 0x20), signedG(frame[3], flags & 0x40, flags & 0x80)};
}

Analogues CalcAnalogues(const uint8_t *frame) { return {float(frame[7]) / 256.0f, float(frame[6]) / 256.0f}; }

bool digitalInput(const uint8_t *frame) { return frame[5] & 0x80; }

bool nmeaIdle(const uint8_t *frame)
{
    for (int i = 8; i < kFrameBytes; ++i)
        if (frame[i] != uint8_t(kNoNmea))
            return false;
    return true;
}

NmeaReadout ParseNmeaGps(const QString &text)
{
    NmeaReadout r;
    const QStringList sentences = text.split(QLatin1Char('$'));
    const QStringList rmc = fieldsOf(sentences, QLatin1String("GPRMC"));
    if (!rmc.isEmpty()) {
        if (const auto t = numberField(rmc, 1))
            r.time = std::trunc(*t);
        if (const auto lat = numberField(rmc, 3)) {
            const double d = kv::NmeaToDegrees(*lat);
            r.latitude = fieldIs(rmc, 4, QLatin1Char('S')) ? -d : d;
        }
        if (const auto lon = numberField(rmc, 5)) {
            const double d = kv::NmeaToDegrees(*lon);
            r.longitude = fieldIs(rmc, 6, QLatin1Char('W')) ? -d : d;
        }
        // 10 knots gives 10 x 0.5144444 x 3.6 = 18.52 km/h.
        if (const auto knots = numberField(rmc, 7))
            r.speedKph = *knots * kKnotMetresPerSecond * 3600 / 1000;
    }
    const QStringList gga = fieldsOf(sentences, QLatin1String("GPGGA"));
    if (!gga.isEmpty()) {
        if (gga.size() > 7)
            r.satellites = kv::TextToNumber(gga[7]);
        r.dilution = numberField(gga, 8);
    }
    return r;
}

QString timeText(double hhmmss)
{
    // A value that is not finite, or is too large to convert to a long long, gives an empty text.
    if (!std::isfinite(hhmmss) || std::fabs(hhmmss) >= 1e15)
        return QString();
    const long long v = std::llabs((long long)hhmmss);
    // 123519 becomes "12 35 19", 1234567 becomes "123 45 67", and 5 is padded to "00 00 05".
    QString digits = QString::number(v).rightJustified(6, QLatin1Char('0'));
    digits.insert(digits.size() - 2, QLatin1Char(' '));
    digits.insert(digits.size() - 5, QLatin1Char(' '));
    return hhmmss < 0 ? QLatin1Char('-') + digits : digits;
}

QStringList NmeaReadout::texts(const QLocale &locale) const
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    const auto fixed = [&](const std::optional<double> &v, int decimals) {
        return v && std::isfinite(*v) ? plain.toString(*v, 'f', decimals) : QString();
    };
    return {time ? timeText(*time) : QString(),
            fixed(longitude, 4),
            fixed(latitude, 4),
            fixed(speedKph, 1),
            satellites ? plainNumber(*satellites, plain) : QString(),
            fixed(dilution, 1)};
}

} // namespace monitors
