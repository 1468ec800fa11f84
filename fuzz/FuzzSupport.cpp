/*
 * Keeps one temporary program tree per process, holding programs/Analysis with its Configuration
 * folder and a scratch folder, and writes inputs there as files, stopping the process if a write
 * fails. Each Context builds an AppContext over scripted services and points its paths into that
 * tree. It creates the family's configuration files empty, then installs the hooks and clears the
 * store. The other helpers give a run file's family, build a small raw run, and abort with a
 * message when a condition, the store's invariants or an unchanged store fails to hold.
 */
#include "FuzzSupport.h"

#include "core/ChannelTable.h"
#include "processing/ProcessDriver.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"
#include "track/TrackHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

namespace {

// <tree>/programs/Analysis with its Configuration folder, and a scratch folder.
const QTemporaryDir &tree()
{
    // The static local is built on the first call and shared by every input and every Context
    // until the process exits, when QTemporaryDir removes the folder.
    static const QTemporaryDir dir = [] {
        // In memory where the system has a place for it: every input writes
        // and rewrites files, and a disk's syncs would set the pace.
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        // QTemporaryDir replaces the trailing XXXXXX with random characters, so separate fuzz
        // processes get separate trees.
        QTemporaryDir d(shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/velmora-fuzz-XXXXXX")
                                                        : QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
        QDir().mkpath(d.filePath(QStringLiteral("programs/Analysis/Configuration")));
        QDir().mkpath(d.filePath(QStringLiteral("scratch")));
        return d;
    }();
    return dir;
}

// A short write counts as a failure too; aborting keeps a fuzz run from going on over files it
// could not lay down.
void writeOrStop(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    // WriteOnly truncates, so writing a name again, such as input.run for each input, replaces the
    // earlier file.
    const QString path = tree().filePath(QStringLiteral("scratch/") + name);
    writeOrStop(path, bytes);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Context::Context(Family family)
{
    m_services.prompts.defaultAnswer = Answer::Yes;
    m_services.system.mem.availableVirtual = int64_t(1) << 30;
    m_ctx = std::make_unique<AppContext>(m_services.services());
    AppContext &ctx = *m_ctx;
    setProgramPaths(ctx.paths, tree().filePath(QStringLiteral("programs/Analysis")));
    ctx.flags.setFamily(family);
    ctx.flags.setVehicle(Vehicle::Car);
    setFamilyPaths(ctx.paths, ctx.flags);
    // These files are rewritten empty by each Context, so edits made under an earlier Context do
    // not carry over.
    for (const QString &p : {ctx.paths.AnalysisCfgPath, ctx.paths.CarCfgPath, ctx.paths.GraphDefsPath,
                             ctx.paths.UserVarsCfgPath})
        writeOrStop(p, {});
    installRunFileHooks(ctx);
    installAnalysisFileHooks(ctx);
    installProcessingHooks(ctx);
    installTrackHooks(ctx);
    ClearCurrentRun(ctx, true);
}

Family familyOfFile(const QByteArray &file, Family otherwise)
{
    // Only the first kHeaderSize bytes are classified; a shorter file passes what it has.
    const runfile::FileClass c = runfile::classifyRunFile(file.left(runfile::kHeaderSize));
    return c.known() ? c.family : otherwise;
}

QByteArray smallRawRun(Family family)
{
    BuildFlags flags;
    flags.setFamily(family);
    const int32_t code = runfile::rawCodeFor(flags);
    // A stream-layout family gets 64 bytes of 0x11; any other gets 40 records of 8 bytes where
    // byte i is i*7 mod 256, e.g. byte 40 is 280 mod 256 = 24.
    if (flags.streamLayout())
        return runfile::encodeStreamRun(code, QByteArray(64, '\x11'));
    std::vector<uint8_t> records(8 * 40);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<uint8_t>(i * 7);
    return runfile::encodeRecordRun(code, {1, 0, 0, 0, 0, 0, 0, 0}, records.data(), 40);
}

void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

void requireSoundStore(const AppContext &ctx, const char *after)
{
    // An empty fault text means the invariants hold.
    const QString fault = storeFault(ctx);
    if (fault.isEmpty())
        return;
    std::fprintf(stderr, "fuzz: after %s: %s\n", after, qPrintable(fault));
    std::abort();
}

bool unchanged(const StoreCopy &before, const AppContext &ctx)
{
    const RunStore &x = before.store, &y = ctx.store;
    // Compares the store field by field, then the raw bytes by layout, size and content, then the
    // run data.
    if (x.NumRuns != y.NumRuns || x.RunInfo != y.RunInfo || x.SummaryRunList != y.SummaryRunList ||
        x.TrackMarkers != y.TrackMarkers || x.MeasurementDefs != y.MeasurementDefs ||
        x.MeasurementSelections != y.MeasurementSelections || x.HighlightedSections != y.HighlightedSections ||
        x.GpsOrigin != y.GpsOrigin || before.vars.VarTable != ctx.vars.VarTable ||
        before.vars.NumVars != ctx.vars.NumVars)
        return false;
    if (x.RawData.layout() != y.RawData.layout() || x.RawData.byteCount() != y.RawData.byteCount() ||
        std::memcmp(x.RawData.data(), y.RawData.data(), size_t(x.RawData.byteCount())) != 0)
        return false;
    if (x.RunData.lastRow() != y.RunData.lastRow() || x.RunData.columns() != y.RunData.columns())
        return false;
    // Each column is compared as 4 bytes per row over rows 0 through lastRow, so values past the
    // last row are ignored.
    for (int32_t c = 0; c < x.RunData.columns(); ++c)
        if (std::memcmp(x.RunData.column(c), y.RunData.column(c), size_t(x.RunData.lastRow() + 1) * 4) != 0)
            return false;
    return true;
}

} // namespace fuzz
