#include "comms/LoggerSetup.h"

#include "comms/SerialLink.h"
#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kCommsError = QStringLiteral("There has been a communications error with the logger");

// A logger answers a toggle with one of two states; more toggles than this
// mean it is not answering the question asked.
constexpr int kMaxChecksumToggles = 4;

constexpr double kCommandGap = 0.04; // seconds between a letter and its argument

// The span character of a reply: channel 1 is the second, channel 2 the first.
char spanChar(const QByteArray &reply, int32_t channel)
{
    const qsizetype i = channel == 1 ? 1 : 0;
    return i < reply.size() ? reply[i] : '\0';
}

// The two writes of a span toggle: "S", then "2" (channel 1) or "0" (channel 2).
void spanToggle(SerialLink &link, char which)
{
    AppContext &ctx = link.ctx();
    link.command('S');
    Pause(ctx, kCommandGap);
    link.command(which);
    Pause(ctx, kCommandGap);
}

// "H" and its two-character reply; nullopt without a reply.
std::optional<QByteArray> autoStartToggle(SerialLink &link)
{
    link.sendByte('H');
    link.WaitForSerialInput(2);
    const QByteArray reply = link.read();
    if (reply.isEmpty())
        return std::nullopt;
    return reply;
}

uint8_t thresholdCount(float volts, int32_t fullScale)
{
    const double count = kv::RoundHalfEven(double(volts) / 12.0 * fullScale);
    return uint8_t(std::clamp(count, 0.0, 255.0));
}

} // namespace

ToggleResult SetChecksumMode(SerialLink &link, char mode)
{
    AppContext &ctx = link.ctx();
    ToggleResult result = ToggleResult::NoReply;
    trapErrors(ctx, "SetChecksumMode", [&] {
        if (ctx.flags.HardwareKM60) {
            result = ToggleResult::Done;
            return;
        }
        for (int toggles = 0; toggles < kMaxChecksumToggles; ++toggles) {
            link.command('c');
            Pause(ctx, kCommandGap);
            if (!link.WaitForSerialInput(2))
                return; // the mode stays whatever it was
            const QByteArray reply = link.read();
            if (!reply.isEmpty() && (reply[0] == 'Y') == (mode == 'Y')) {
                result = ToggleResult::Done;
                return;
            }
        }
        NormOkOnly(ctx, kCommsError);
        result = ToggleResult::GaveUp;
    });
    return result;
}

int32_t GetAnalSpan(SerialLink &link, int32_t channel)
{
    int32_t span = 0;
    trapErrors(link.ctx(), "GetAnalSpan", [&] {
        link.drop();
        // The channel-2 toggle, sent twice, leaves both spans as they were
        // and its second reply shows both.
        spanToggle(link, '0');
        if (!link.WaitForSerialInput(2))
            return;
        link.drop();
        spanToggle(link, '0');
        if (!link.WaitForSerialInput(2))
            return;
        const char c = spanChar(link.read(), channel);
        span = c == '2' ? 12 : c == '5' ? 5 : 0;
    });
    return span;
}

void SetAnalSpan(SerialLink &link, int32_t channel, int32_t span)
{
    trapErrors(link.ctx(), "SetAnalSpan", [&] {
        link.drop();
        if (GetAnalSpan(link, channel) == span)
            return;
        spanToggle(link, channel == 1 ? '2' : '0');
        if (!link.WaitForSerialInput(2))
            return;
        const char c = spanChar(link.read(), channel);
        if ((span == 12 && c != '2') || (span == 5 && c != '5'))
            NormOkOnly(link.ctx(), kCommsError);
    });
}

bool CheckForAutoStart(SerialLink &link)
{
    bool supported = false;
    trapErrors(link.ctx(), "CheckForAutoStart", [&] {
        link.drop();
        link.sendByte('h');
        Pause(link.ctx(), 0.1);
        if (link.buffered() == 0)
            return;
        // The logger takes the next byte as its trigger: give it its own back.
        link.send(link.read());
        supported = true;
    });
    return supported;
}

std::optional<float> GetAutoStartTrigger(SerialLink &link)
{
    std::optional<float> trigger;
    trapErrors(link.ctx(), "GetAutoStartTrigger", [&] {
        link.drop();
        link.sendByte('h');
        link.WaitForSerialInput(1);
        if (link.buffered() == 0)
            return;
        const uint8_t b = uint8_t(link.read()[0]);
        Pause(link.ctx(), kCommandGap);
        link.sendByte(b);
        trigger = float(b) / 255.0f;
    });
    return trigger;
}

std::optional<bool> GetAutoStartMode(SerialLink &link)
{
    std::optional<bool> on;
    trapErrors(link.ctx(), "GetAutoStartMode", [&] {
        link.drop();
        const std::optional<QByteArray> first = autoStartToggle(link);
        if (!first)
            return; // unknown: sending the second toggle blindly could leave it changed
        // The reply is the state after the toggle: it was on unless now "Y".
        const bool wasOn = (*first)[0] != 'Y';
        if (!autoStartToggle(link))
            return; // the state may not have been put back
        on = wasOn;
    });
    return on;
}

bool SetAutoStartMode(SerialLink &link, bool mode)
{
    bool ok = false;
    trapErrors(link.ctx(), "SetAutoStartMode", [&] {
        const std::optional<bool> now = GetAutoStartMode(link);
        if (!now)
            return;
        if (*now == mode) {
            ok = true;
            return;
        }
        link.drop();
        const std::optional<QByteArray> reply = autoStartToggle(link);
        ok = reply && ((*reply)[0] == 'Y') == mode;
    });
    return ok;
}

bool SetAutoStartTrigger(SerialLink &link, float trigger)
{
    AppContext &ctx = link.ctx();
    bool ok = false;
    trapErrors(ctx, "SetAutoStartTrigger", [&] {
        if (ctx.flags.HardwareKM60) {
            ok = true;
            return;
        }
        const float g = kv::FindClip(0.1f, trigger, 0.5f);
        link.drop();
        link.sendByte('h');
        link.WaitForSerialInput(1);
        if (link.buffered() == 0)
            return;
        link.drop(); // the logger's current trigger byte
        Pause(ctx, kCommandGap);
        link.sendByte(uint8_t(kv::Int(double(g) * 255.0)));
        ok = true;
    });
    return ok;
}

bool GetDigitalThresholds(SerialLink &link, float &lower, float &upper, int32_t &fullScale)
{
    bool ok = false;
    trapErrors(link.ctx(), "GetDigitalThresholds", [&] {
        lower = 0;
        upper = 0;
        link.drop();
        link.sendByte('l');
        Pause(link.ctx(), kCommandGap);
        link.sendByte('2');
        link.WaitForSerialInput(3);
        if (link.buffered() == 0)
            return;
        const QByteArray reply = link.read();
        if (reply.size() != 3)
            return;
        const uint8_t full = uint8_t(reply[2]);
        fullScale = full;
        if (full == 0)
            return; // no scale to turn counts into volts
        lower = float(uint8_t(reply[1])) / full * 12.0f;
        upper = float(uint8_t(reply[0])) / full * 12.0f;
        ok = true;
    });
    return ok;
}

bool SetDigitalThresholds(SerialLink &link, float lower, float upper)
{
    AppContext &ctx = link.ctx();
    bool ok = false;
    trapErrors(ctx, "SetDigitalThresholds", [&] {
        float oldLower = 0, oldUpper = 0;
        int32_t fullScale = 0;
        if (!GetDigitalThresholds(link, oldLower, oldUpper, fullScale) || fullScale == 0)
            return;
        const auto writeThreshold = [&](char which, float volts) {
            link.sendByte('l');
            Pause(ctx, kCommandGap);
            link.sendByte(uint8_t(which));
            Pause(ctx, kCommandGap);
            link.sendByte(thresholdCount(volts, fullScale));
            Pause(ctx, kCommandGap);
        };
        writeThreshold('0', lower);
        writeThreshold('1', upper);
        ok = true;
    });
    return ok;
}
