#include "core/Notices.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"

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
    ctx.events().yield();
}

void CheckMemoryAvailable(const AppContext &ctx, int64_t need)
{
    const MemoryStatus m = ctx.system().memory();
    const int64_t p = m.availablePhysical;
    const int64_t v = m.availableVirtual;
    if (need > v)
        NormOkOnly(ctx, QStringLiteral("The memory required for the operation in more than that available, you may not be able to continue"));
    else if (need > v - 50000 && need > p)
        NormOkOnly(ctx, QStringLiteral("The memory required for the operation will use nearly all the virtual memory on the PC, the program may run excessively slowly"));
    else if (need > p)
        NormOkOnly(ctx, QStringLiteral("The memory required for the operation requires more memory than the PC has installed, the program may run excessively slowly"));
    else if (need > p - 20000)
        NormOkOnly(ctx, QStringLiteral("The memory requires nearly all the remaining physical memory on the PC, the program may start to run slowly"));
    if (need > p - 20000)
        NormOkOnly(ctx, QStringLiteral("To increase program performance, reduce the number of variables selected, trim the run length, reduce the number of runs loaded, close other Windows programs or upgrade the PCs memory"));
}
