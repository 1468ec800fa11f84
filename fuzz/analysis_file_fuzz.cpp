// Analysis files, loaded over the user's own run in the build of the file's
// device family. A file that is refused changes nothing; one that loads
// leaves a sound store, saves, and loads back to the same bytes.
#include "FuzzSupport.h"

#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const Family family = fuzz::familyOfFile(input, Family::TK40);
    fuzz::Context c(family);
    AppContext &ctx = c.ctx();
    c.prompts().defaultAnswer = Answer::No;
    LoadDataFromFile(ctx, fuzz::writeFile(QStringLiteral("own.run"), fuzz::smallRawRun(family)));
    c.prompts().defaultAnswer = Answer::Yes;
    fuzz::require(ctx.store.NumRuns == 1, "the user's own run did not load");
    const fuzz::StoreCopy before(ctx);
    const QByteArray configBefore = fuzz::readFile(ctx.paths.AnalysisCfgPath);

    const bool loaded = LoadProcessedDataFromFile(ctx, fuzz::writeFile(QStringLiteral("input.run"), input));
    fuzz::requireSoundStore(ctx, "loading the file");
    if (!loaded) {
        fuzz::require(fuzz::unchanged(before, ctx), "a file that did not load changed the store");
        fuzz::require(fuzz::readFile(ctx.paths.AnalysisCfgPath) == configBefore,
                      "a file that did not load changed the configuration");
        return 0;
    }

    const QString first = fuzz::writeFile(QStringLiteral("first.run"), {});
    fuzz::require(SaveAllDataToFile(ctx, first), "a loaded analysis does not save");
    fuzz::Context again(family);
    fuzz::require(LoadProcessedDataFromFile(again.ctx(), first), "a saved analysis does not load");
    fuzz::requireSoundStore(again.ctx(), "loading the saved file");
    const QString second = fuzz::writeFile(QStringLiteral("second.run"), {});
    fuzz::require(SaveAllDataToFile(again.ctx(), second), "a reloaded analysis does not save");
    fuzz::require(fuzz::readFile(first) == fuzz::readFile(second), "save, load and save again give other bytes");
    return 0;
}
