// The user channel definitions file: its records read back as written, the
// channel table built from it keeps the column rule, every formula is checked
// without harm, and a run processes with the channels active.
#include "FuzzSupport.h"

#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "processing/UserChannels.h"
#include "runfiles/LoadDataOps.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const std::vector<UserVarDefinition> defs = parseUserVars(input);
    const std::vector<UserVarDefinition> reread = parseUserVars(userVarsBytes(defs));
    fuzz::require(reread.size() == defs.size(), "definitions written back are not as many");
    for (size_t i = 0; i < defs.size(); ++i)
        fuzz::require(reread[i].Name == defs[i].Name &&
                          reread[i].Formula == (defs[i].Formula.isEmpty() ? QStringLiteral("0") : defs[i].Formula),
                      "a definition written back reads otherwise");

    fuzz::Context c(Family::TK40);
    AppContext &ctx = c.ctx();
    {
        QFile f(ctx.paths.UserVarsCfgPath);
        fuzz::require(f.open(QIODevice::WriteOnly) && f.write(input) == input.size(), "cannot write the definitions");
    }
    // The first few named channels made active, as the editor would.
    int active = 0;
    for (const UserVarDefinition &d : defs)
        if (!d.Name.isEmpty() && active++ < 4)
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("U:") + d.Name, -1);
    ClearCurrentRun(ctx, true);
    fuzz::requireSoundStore(ctx, "building the channel table");

    int checked = 0;
    for (const UserVarDefinition &d : defs) {
        if (d.Name.isEmpty() || checked++ >= 4)
            continue;
        std::vector<int32_t> inputs;
        FormulaConstants constants{};
        if (CheckInputsRequired(ctx, d.Formula, inputs, constants))
            for (int32_t channel : inputs)
                fuzz::require(channel >= 0 && channel < ch::Count, "a formula names a channel outside the table");
    }

    LoadDataFromFile(ctx, fuzz::writeFile(QStringLiteral("run.run"), fuzz::smallRawRun(Family::TK40)));
    fuzz::requireSoundStore(ctx, "processing a run with the user channels");
    return 0;
}
