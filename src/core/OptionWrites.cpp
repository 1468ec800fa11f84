/*
 * Two helpers for the option dialogs: a check that the analysis configuration file can be both
 * read and written before keys are stored, and the notice shown when they cannot be.
 */
#include "core/OptionWrites.h"

#include "core/AppContext.h"
#include "core/FileChecks.h"
#include "core/Notices.h"

bool ConfigWritesAllowed(const AppContext &ctx)
{
    return FileReadable(ctx, ctx.paths.AnalysisCfgPath) && FileWriteable(ctx, ctx.paths.AnalysisCfgPath);
}

void TellConfigNotWritten(const AppContext &ctx)
{
    NormOkOnly(ctx, QStringLiteral("The configuration files cannot be written, your changes have not been saved"));
}
