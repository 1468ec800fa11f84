/*
 * Keeps the progress window's caption, text and stopwatch in ctx.processProgress and pushes the
 * text to the window. Every call on the window goes through skipErrors, so a failing window never
 * stops the processing that reports to it. ShowNonModal clears the state, and DispProg with empty
 * text should follow it to set the stopwatch's start.
 */
#include "core/Progress.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"

#include <cmath>

QString progressLine(double seconds, const QString &text)
{
    // One decimal, halves rounded away from zero as the number format does.
    const double tenths = std::floor(std::fabs(seconds) * 10.0 + 0.5) / 10.0;
    // The sign is put back only when the rounded value is non-zero. For example, -0.04 gives "0.0"
    // rather than "-0.0", and 1.25 becomes floor(13.0) / 10 = 1.3, padded to "  1.3".
    const QString figure = QString::number(seconds < 0 && tenths > 0 ? -tenths : tenths, 'f', 1);
    return figure.rightJustified(5, QLatin1Char(' ')) + QStringLiteral("s  :  ") + text + QStringLiteral("\r\n");
}

void ShowNonModal(AppContext &ctx)
{
    ProcessProgressState &p = ctx.processProgress;
    p.text.clear();
    p.caption.clear();
    skipErrors([&] { ctx.progress().showProgress(); });
}

void SetProgressCaption(AppContext &ctx, const QString &caption)
{
    ctx.processProgress.caption = caption;
}

void DispProg(AppContext &ctx, const QString &text)
{
    ProcessProgressState &p = ctx.processProgress;
    if (text.isEmpty())
        p.startTime = ctx.clock().monotonic();
    else
        p.text.prepend(progressLine(ctx.clock().monotonic() - p.startTime, text));
    ctx.DebugLog(QStringLiteral("Process Progress string updated"));
    skipErrors([&] { ctx.progress().setProgressText(p.text); });
    // Runs the event loop once so the window can repaint during long work on this thread.
    ctx.events().yield();
}

void HideNonModal(AppContext &ctx)
{
    skipErrors([&] { ctx.progress().hideProgress(); });
}
