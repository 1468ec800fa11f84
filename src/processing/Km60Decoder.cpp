#include "processing/Decoders.h"

#include "core/AppContext.h"

// Not written yet: the run keeps the rows WipeRunData left.
void ConvertRawToRunData_KM60(AppContext &ctx, int32_t run)
{
    ctx.DebugLog(QStringLiteral("No KM60 decoder in this build, run ") + QString::number(run) +
                 QStringLiteral(" is left empty"));
}
