/*
 * Builds the program's notice, please-wait, memory-warning, pause and progress routines on the
 * prompts, progress windows, clock and event pump of the application context. NormOkOnly logs its
 * text and hides the please-wait window before showing the notice. The progress routines share
 * their text and stopwatch in ctx.processWindow: ShowNonModal opens the window, DispProg with an
 * empty text starts the stopwatch, each later DispProg call adds a line on top, and HideNonModal
 * clears the text and closes the window.
 */
#include "core/Notices.h"

#include <cmath>

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"

void NormOkOnly(const AppContext &ctx, const QString &text)
{
    ctx.DebugLog(QStringLiteral("User Message : ") + text);
    HidePleaseWait(ctx);
    ctx.prompts().notice(text);
}

void ShowPleaseWait(const AppContext &ctx, const QString &reason)
{
    ctx.DebugLog(QStringLiteral("Waittext: ") + reason);
    skipErrors([&] { ctx.progress().showPleaseWait(reason); });
}

void HidePleaseWait(const AppContext &ctx)
{
    ctx.progress().hidePleaseWait();
    // Lets the event loop handle the hide before the caller goes on to show anything else.
    ctx.events().yield();
}

void GetWindowsFreeMemory(const AppContext &ctx, int64_t &availablePhysical, int64_t &availableVirtual)
{
    const MemoryStatus m = ctx.system().memory();
    availablePhysical = m.availablePhysical;
    availableVirtual = m.availableVirtual;
}

void CheckMemoryAvailable(const AppContext &ctx, int64_t need)
{
    int64_t p = 0;
    int64_t v = 0;
    GetWindowsFreeMemory(ctx, p, v);
    // Each figure is in bytes. Example with v = 1,000,000, p = 500,000 and need = 960,000: need is
    // not above v, but it is above v - 50,000 = 950,000 and above p, so the second warning shows.
    if (need > v)
        NormOkOnly(ctx, QStringLiteral("The memory required for the operation in more than that available, you may not be able to continue"));
    else if (need > v - 50000 && need > p)
        NormOkOnly(ctx, QStringLiteral("The memory required for the operation will use nearly all the virtual memory on the PC, the program may run excessively slowly"));
    else if (need > p)
        NormOkOnly(ctx, QStringLiteral("The memory required for the operation requires more memory than the PC has installed, the program may run excessively slowly"));
    else if (need > p - 20000)
        NormOkOnly(ctx, QStringLiteral("The memory requires nearly all the remaining physical memory on the PC, the program may start to run slowly"));
    // This test stands apart from the chain above, so the advice follows as a second notice
    // whenever need exceeds p - 20,000 (in the example above as well).
    if (need > p - 20000)
        NormOkOnly(ctx, QStringLiteral("To increase program performance, reduce the number of variables selected, trim the run length, reduce the number of runs loaded, close other Windows programs or upgrade the PCs memory"));
}

bool ReprocessQuestion(const AppContext &ctx)
{
    return ctx.prompts().ask(QStringLiteral("Do you want to process data now ?"), QStringLiteral("Question"),
                             Buttons::YesNo, Icon::Question) == Answer::Yes;
}

void Pause(const AppContext &ctx, double seconds)
{
    Pause(ctx.clock(), ctx.events(), seconds);
}

void Pause(const Clock &clock, EventPump &events, double seconds)
{
    // The monotonic clock never restarts, so a pause across midnight ends on time.
    const double start = clock.monotonic();
    // A zero or negative number of seconds returns at once, without any idle call.
    while (clock.monotonic() - start < seconds)
        events.idle(5);
}

QString progressLine(double seconds, const QString &text)
{
    // One decimal, halves rounded away from zero as the number format does.
    const double tenths = std::floor(std::fabs(seconds) * 10.0 + 0.5) / 10.0;
    const QString figure = QString::number(seconds < 0 && tenths > 0 ? -tenths : tenths, 'f', 1);
    return figure.rightJustified(5, QLatin1Char(' ')) + QStringLiteral("s  :  ") + text + QStringLiteral("\r\n");
}

void ShowNonModal(AppContext &ctx)
{
    trapErrors(ctx, "ShowNonModal", [&] {
        const bool dev = ctx.flags.InterpMode;
        // A busy bar stands in for the clip, which is not shipped: it shows
        // wherever the clip would play, that is outside development mode.
        ctx.progress().setProgressStyle(!dev, !dev);
        ctx.progress().showProgress();
    });
}

void SetProgressCaption(AppContext &ctx, const QString &caption)
{
    skipErrors([&] { ctx.progress().setProgressCaption(caption); });
}

void DispProg(AppContext &ctx, const QString &text)
{
    trapErrors(ctx, "DispProg", [&] {
        auto &w = ctx.processWindow;
        if (text.isEmpty()) {
            // An empty text only restarts the stopwatch; the lines shown so far are left as they
            // are.
            w.ProcessStartTime = ctx.clock().monotonic();
        } else {
            // Prepending puts the newest step at the top; the seconds count from the last restart
            // of the stopwatch.
            w.text.prepend(progressLine(ctx.clock().monotonic() - w.ProcessStartTime, text));
            ctx.progress().setProgressText(w.text);
        }
        ctx.DebugLog(QStringLiteral("Process Progress string updated"));
        ctx.events().yield();
    });
}

void HideNonModal(AppContext &ctx)
{
    trapErrors(ctx, "HideNonModal", [&] {
        // Clearing the text makes the next ShowNonModal start with an empty window.
        ctx.processWindow.text.clear();
        ctx.progress().hideProgress();
    });
}
