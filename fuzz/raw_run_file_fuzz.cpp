// Raw run files (record and stream layouts), loaded as File > Load Run Data
// loads them: into the build of the file's own device family, processed, then
// loaded once more after themselves.
#include "FuzzSupport.h"

#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"
#include "runfiles/SaveDataOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace runfile;
    const QByteArray input = fuzz::bytes(data, size);
    fuzz::Context c(fuzz::familyOfFile(input, Family::TK40));
    AppContext &ctx = c.ctx();
    const QString path = fuzz::writeFile(QStringLiteral("input.run"), input);

    LoadDataFromFile(ctx, path);
    fuzz::requireSoundStore(ctx, "loading the file");
    if (ctx.store.NumRuns == 0)
        return 0; // refused, or a summary or analysis file
    const FileLayout layout = checkLayout(input.left(kLayoutProbeSize), input.size());
    fuzz::require(layout.ok() && (layout.header.kind == FileKind::RecordRaw || layout.header.kind == FileKind::StreamRaw),
                  "a run loaded from a file its layout check refuses");

    // The run saves back to the bytes it came from, less any after its data.
    const int64_t dataBytes =
        layout.header.kind == FileKind::RecordRaw ? kBodyOffset + 8 * (layout.count + 1) : input.size();
    const QByteArray saved = rawRunFileBytes(ctx, 1);
    fuzz::require(saved == input.left(dataBytes), "the run does not save back to its own bytes");

    // A second run goes after the first and leaves it whole.
    LoadDataFromFile(ctx, path);
    fuzz::requireSoundStore(ctx, "loading the file a second time");
    fuzz::require(ctx.store.NumRuns == 2, "the same file did not load twice");
    fuzz::require(rawRunFileBytes(ctx, 1) == saved && rawRunFileBytes(ctx, 2) == saved,
                  "appending a run changed the raw data of a run");
    return 0;
}
