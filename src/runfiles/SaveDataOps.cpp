/*
 * Builds the bytes of one run's raw run file from the store and writes them, or asks for a file
 * name and picks between a raw run file and an analysis file. SaveDataToFile loops on the save
 * dialog and hands a run number above 0 to SaveRawDataToFile, which builds the file with
 * rawRunFileBytes and writes it in one call. Run numbers 0 and below go to saveAnalysisFile. Each
 * public entry does its work inside trapErrors, and errors are raised as KvError.
 */
#include "runfiles/SaveDataOps.h"

#include "common/KvError.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/RunStore.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/RunFileFormat.h"

#include <QFile>
#include <QFileInfo>

namespace {


[[noreturn]] void noSuchRun()
{
    throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

// Uses the context's hook when one is set; without it the user is told and nothing is written.
bool saveAnalysisFile(AppContext &ctx, const QString &path)
{
    if (ctx.hooks.SaveAnalysisFile)
        return ctx.hooks.SaveAnalysisFile(ctx, path);
    NormOkOnly(ctx, QStringLiteral("This version of Analysis cannot save analysis files yet, save each run from the "
                                   "run manager as a raw data file"));
    return false;
}

} // namespace

QByteArray rawRunFileBytes(const AppContext &ctx, int32_t Run)
{
    const RunStore &s = ctx.store;
    if (Run < 1 || Run > s.NumRuns)
        noSuchRun();
    const RunRecord &run = s.run(Run);
    const RawBytes &raw = s.RawData;
    // The file code comes from the build's flags. A code with no entry means the build has no
    // device family.
    const int32_t code = runfile::rawCodeFor(ctx.flags);
    const std::optional<runfile::CodeInfo> info = runfile::codeInfo(code);
    if (!info)
        throw KvError(KvError::InvalidProcedureCall, QStringLiteral("No hardware defined"));
    if (info->kind == runfile::FileKind::RecordRaw) {
        // Both ends count: RawStart 100 and RawEnd 149 give 50 records.
        const int64_t n = int64_t(run.RawEnd) - run.RawStart + 1;
        if (n < 1)
            noSuchRun();
        raw.record(run.RawEnd); // both ends are checked before the copy
        return runfile::encodeRecordRun(code, run.RawHeader, raw.record(run.RawStart), static_cast<int32_t>(n));
    }
    // The 0 byte at RawEnd was added by the loader and is not the device's.
    const int64_t m = int64_t(run.RawEnd) - run.RawStart;
    // For example, RawStart 10 and RawEnd 14 copy the 4 bytes 10..13. Byte 14 is the loader's 0,
    // so m = -1 would mean the run has no byte at all.
    if (m < 0 || raw.layout() != RawLayout::Stream)
        noSuchRun();
    // Reading the stretch's first and last byte puts both ends through the array's index check
    // before the raw pointer is used; an empty stretch reads nothing.
    if (m > 0) {
        raw.byte(run.RawStart);
        raw.byte(run.RawEnd - 1);
    }
    // fromRawData wraps the store's bytes without copying them.
    return runfile::encodeStreamRun(
        code, QByteArray::fromRawData(reinterpret_cast<const char *>(raw.data()) + run.RawStart, m));
}

bool SaveRawDataToFile(AppContext &ctx, int32_t Run, const QString &FileName)
{
    bool saved = false;
    trapErrors(ctx, "SaveRawDataToFile", [&] {
        // Checked before the main menu is locked, so a locked file is reported without building
        // any bytes.
        if (!FileWriteable(ctx, FileName)) {
            NormOkOnly(ctx, kLocked);
            return;
        }
        // Held until the lambda returns or throws, covering both the build and the write.
        MainMenuLock lock(ctx);
        const QByteArray file = rawRunFileBytes(ctx, Run);
        if (!kv::writeFileWhole(FileName, file).ok) {
            NormOkOnly(ctx, kLocked);
            return;
        }
        saved = true;
    });
    return saved;
}

bool SaveDataToFile(AppContext &ctx, int32_t Run)
{
    bool saved = false;
    trapErrors(ctx, "SaveDataToFile", [&] {
        // Only too-high numbers stop here; 0 and below still open the dialog for an analysis file.
        if (Run > ctx.store.NumRuns)
            return;
        const FileDialogSpec dialog = runFileDialog(ctx, QStringLiteral("Save Run Data"),
                                                  QStringLiteral("Run Data Files (*.run);;Show All Files (*.*)"));
        // An empty name is a cancel. A name that can't be written is reported and the dialog is
        // asked again.
        for (;;) {
            const QString name = ctx.prompts().saveFile(dialog);
            if (name.isEmpty())
                return;
            if (FileWriteable(ctx, name)) {
                saved = Run > 0 ? SaveRawDataToFile(ctx, Run, name) : saveAnalysisFile(ctx, name);
                return;
            }
            NormOkOnly(ctx, kLocked);
        }
    });
    return saved;
}
