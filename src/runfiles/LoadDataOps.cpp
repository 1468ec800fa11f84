#include "runfiles/LoadDataOps.h"

#include "common/KvError.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/MappedArray.h"
#include "core/FileChecks.h"
#include "core/MainWindow.h"
#include "core/Notices.h"
#include "core/Refresh.h"
#include "core/RunStore.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/RunFileFormat.h"
#include "runfiles/StoreMoves.h"

#include <QFile>
#include <QStringList>

#include <cstring>
#include <new>
#include <optional>

using runfile::FileKind;
using runfile::FileLayout;

namespace {

const QString kRunLimit =
    QStringLiteral("You cannot load all these runs, it would exceed the maximum number of runs allowed");

QString notRecognised(const QString &path)
{
    return ExtractFileName(path) + QStringLiteral(" is not a recognised run file");
}

// The first bytes and the length of a file, from one open closed at once. A
// file that cannot be opened gives no bytes, which is not a run file.
FileLayout layoutOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return runfile::checkLayout({}, 0);
    return runfile::checkLayout(f.read(runfile::kLayoutProbeSize), f.size());
}

// Opens a raw run file and checks its layout before anything is allocated.
// The file stays open, unbuffered, for its body to be read in one go.
std::optional<FileLayout> openRawFile(QFile &f, FileKind kind)
{
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const FileLayout layout = runfile::checkLayout(f.read(runfile::kLayoutProbeSize), f.size());
    if (!layout.ok() || layout.header.kind != kind)
        return std::nullopt;
    return layout;
}

// Reads n bytes from the file's current position.
bool readFully(QFile &f, char *dst, int64_t n)
{
    while (n > 0) {
        const qint64 got = f.read(dst, n);
        if (got <= 0)
            return false;
        dst += got;
        n -= got;
    }
    return true;
}

// The store as it was before a run was appended, put back unless the append
// is committed: NumRuns, the new run's slot, the raw data (its size and the
// bytes from the new run's start, which may overlap rows that belong to no
// run) and the track markers' crossing lists.
class AppendGuard {
public:
    explicit AppendGuard(AppContext &ctx)
        : m_store(ctx.store), m_numRuns(m_store.NumRuns), m_rawUpper(m_store.RawData.upper()),
          m_markers(m_store.TrackMarkers)
    {
        if (m_numRuns + 1 < static_cast<int32_t>(m_store.RunInfo.size()))
            m_slot = m_store.run(m_numRuns + 1);
        const int64_t unit = m_store.RawData.layout() == RawLayout::Records ? 8 : 1;
        m_tailFrom = std::min(nextRawStart() * unit, m_store.RawData.byteCount());
        m_tail = QByteArray(reinterpret_cast<const char *>(m_store.RawData.data()) + m_tailFrom,
                            static_cast<qsizetype>(m_store.RawData.byteCount() - m_tailFrom));
    }
    ~AppendGuard()
    {
        if (m_committed)
            return;
        m_store.NumRuns = m_numRuns;
        if (m_slot)
            m_store.run(m_numRuns + 1) = *m_slot;
        m_store.RawData.resize(m_rawUpper); // never grows, so it cannot fail
        std::memcpy(m_store.RawData.data() + m_tailFrom, m_tail.constData(), static_cast<size_t>(m_tail.size()));
        m_store.TrackMarkers = m_markers;
    }
    AppendGuard(const AppendGuard &) = delete;
    AppendGuard &operator=(const AppendGuard &) = delete;

    void commit() { m_committed = true; }

private:
    int64_t nextRawStart() const { return m_numRuns == 0 ? 0 : int64_t(m_store.run(m_numRuns).RawEnd) + 1; }

    RunStore &m_store;
    int32_t m_numRuns;
    int64_t m_rawUpper;
    std::array<TrackMarker, 101> m_markers;
    std::optional<RunRecord> m_slot;
    int64_t m_tailFrom = 0;
    QByteArray m_tail;
    bool m_committed = false;
};

// The new run's slot with its name and raw range; the raw data grown to hold
// it. rawCount is the records (record layout) or bytes, the added 0 byte
// included (stream layout). Nothing when the run does not fit.
RunRecord *beginRun(AppContext &ctx, const QString &path, int64_t rawCount)
{
    RunStore &s = ctx.store;
    if (s.NumRuns >= kMaxRuns) {
        NormOkOnly(ctx, kRunLimit);
        return nullptr;
    }
    const int64_t start = s.NumRuns == 0 ? 0 : int64_t(s.run(s.NumRuns).RawEnd) + 1;
    const int64_t end = start + rawCount - 1;
    if (end > INT32_MAX - 1) { // raw indices are 32-bit
        NormOkOnly(ctx, notRecognised(path));
        return nullptr;
    }
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    run.RawStart = static_cast<int32_t>(start);
    run.RawEnd = static_cast<int32_t>(end);
    run.Name = ExtractFileName(path);
    if (!PreserveRawData(ctx, run.RawEnd))
        return nullptr;
    return &run;
}

void requireLayout(const AppContext &ctx, RawLayout layout)
{
    if (ctx.store.RawData.layout() != layout)
        throw KvError(KvError::InvalidProcedureCall,
                      QStringLiteral("The raw data of this build cannot hold a run of this layout"));
}

// Runs one step of a raw reader: the store is put back unless it succeeds.
template <class Step>
bool appendAtomically(AppContext &ctx, const char *procedure, Step &&step)
{
    AppendGuard guard(ctx);
    bool ok = false;
    trapErrors(ctx, procedure, [&] { ok = step(); });
    if (ok)
        guard.commit();
    return ok;
}

// The frame of both raw readers: the please-wait window and the menu lock
// for their whole work, the file opened and its layout checked before
// anything is allocated. body(file, count) appends the run and shows its
// own notices.
template <class Body>
bool appendRawRun(AppContext &ctx, const QString &path, FileKind kind, const QString &reason, Body &&body)
{
    PleaseWaitScope wait(ctx, reason);
    MainMenuLock lock(ctx);
    requireLayout(ctx, kind == FileKind::RecordRaw ? RawLayout::Records : RawLayout::Stream);
    QFile f(path);
    const std::optional<FileLayout> layout = openRawFile(f, kind);
    if (!layout) {
        NormOkOnly(ctx, notRecognised(path));
        return false;
    }
    if (!body(f, layout->count))
        return false;
    regrowCrossingLists(ctx.store);
    return true;
}

bool appendRecordRun(AppContext &ctx, const QString &path)
{
    return appendRawRun(ctx, path, FileKind::RecordRaw, QStringLiteral("Loading Raw Data File From Disk"),
                        [&](QFile &f, int64_t n) {
        RunRecord *run = beginRun(ctx, path, n);
        if (!run)
            return false;
        // The whole body in one read, then turned into rows straight into
        // the store: the column blocks lie far apart, so reading them
        // piecemeal costs more than holding the file for a moment. It is
        // held in memory that is mapped the way the store's is, so reading
        // it does not cost a page fault every 4 KB. (Its length was checked
        // against its count; a file changed since fails the read or the
        // decode's own check. Bytes after the body are not read.)
        MappedArray<char> buffer;
        if (!buffer.resize(static_cast<size_t>(runfile::kBodyOffset + 8 * (n + 1))))
            throw std::bad_alloc();
        const QByteArray bytes = QByteArray::fromRawData(buffer.data(), static_cast<qsizetype>(buffer.size()));
        std::array<uint8_t, 8> header{};
        if (!f.seek(0) || !readFully(f, buffer.data(), bytes.size()) ||
            !runfile::decodeRecordBody(bytes, static_cast<int32_t>(n), header,
                                       ctx.store.RawData.record(run->RawStart))) {
            NormOkOnly(ctx, notRecognised(path));
            return false;
        }
        run->RawHeader = header;
        return true;
    });
}

bool appendStreamRun(AppContext &ctx, const QString &path)
{
    return appendRawRun(ctx, path, FileKind::StreamRaw, QStringLiteral("Loading Raw Data File"),
                        [&](QFile &f, int64_t m) {
        CheckMemoryAvailable(ctx, m);
        RunRecord *run = beginRun(ctx, path, m + 1);
        if (!run)
            return false;
        RawBytes &raw = ctx.store.RawData;
        // The stream goes straight into the store, which already holds the
        // room and the 0 byte after it, so the three phases are one read.
        {
            PleaseWaitScope phase(ctx, QStringLiteral("Allocate Memory For File"));
            raw.byte(run->RawEnd) = 0;
        }
        bool read = false;
        {
            PleaseWaitScope phase(ctx, QStringLiteral("Load File"));
            char *into = reinterpret_cast<char *>(&raw.byte(run->RawStart));
            read = f.seek(runfile::kHeaderSize) && readFully(f, into, m);
        }
        if (!read) {
            NormOkOnly(ctx, notRecognised(path));
            return false;
        }
        { PleaseWaitScope phase(ctx, QStringLiteral("Copy Data To Memory")); }
        return true;
    });
}

// The raw data layout of a device family's files.
RawLayout rawLayoutOf(Family f)
{
    return f == Family::TK7 || f == Family::KW60 ? RawLayout::Stream : RawLayout::Records;
}

// The check pass: the type code shared by every chosen file, or nothing
// (after the notice) when the choice is refused. Nothing is changed.
std::optional<int32_t> checkChoice(AppContext &ctx, const QStringList &files)
{
    if (ctx.store.NumRuns + files.size() > kMaxRuns) {
        NormOkOnly(ctx, kRunLimit);
        return std::nullopt;
    }
    int32_t firstType = -1;
    for (const QString &path : files) {
        const FileLayout layout = layoutOf(path);
        switch (layout.header.status) {
        case runfile::FileClass::NotRunFile:
            NormOkOnly(ctx, notRecognised(path));
            return std::nullopt;
        case runfile::FileClass::UnknownCode:
            NormOkOnly(ctx, ExtractFileName(path) +
                                QStringLiteral(" cannot be loaded, possibly because it is from an old version of "
                                               "the software. To load a run from a different version of the "
                                               "software, ensure it is saved as a raw data file without any "
                                               "analysis."));
            return std::nullopt;
        case runfile::FileClass::Known:
            break;
        }
        if (firstType == -1)
            firstType = layout.header.code;
        if (layout.header.code != firstType) {
            NormOkOnly(ctx, QStringLiteral("Not all the runs are of the same type"));
            return std::nullopt;
        }
        // A body that disagrees with its counts is damage, refused before
        // anything is allocated for it. An analysis file is checked whole.
        if (!layout.ok() || (layout.header.kind == FileKind::Analysis &&
                             !isWholeAnalysisFile(path, rawLayoutOf(layout.header.family)))) {
            NormOkOnly(ctx, notRecognised(path));
            return std::nullopt;
        }
    }
    return firstType;
}

bool isRaw(FileKind k) { return k == FileKind::RecordRaw || k == FileKind::StreamRaw; }

void loadAnalysisFile(AppContext &ctx, const QString &path)
{
    if (ctx.hooks.LoadAnalysisFile) {
        ctx.hooks.LoadAnalysisFile(ctx, path);
        return;
    }
    NormOkOnly(ctx, ExtractFileName(path) +
                        QStringLiteral(" is an analysis file, which this version of Analysis cannot load yet"));
}

// Appends a raw run and reserves its rows; the store is put back when either
// is refused. Then processes it unless the user said No.
void loadRawRun(AppContext &ctx, const QString &path, FileKind kind, bool process)
{
    AppendGuard guard(ctx);
    const bool appended =
        kind == FileKind::RecordRaw ? LoadRawDataFromFileTK40(ctx, path) : LoadRawDataFromFileTK7(ctx, path);
    if (!appended || !AllocateRunArray(ctx, ctx.store.NumRuns))
        return;
    guard.commit();
    if (process && ctx.hooks.ConvertRawToRunData)
        ctx.hooks.ConvertRawToRunData(ctx, ctx.store.NumRuns);
}

void loadFile(AppContext &ctx, const QString &path, bool process)
{
    const FileLayout layout = layoutOf(path);
    if (!layout.header.known()) { // changed since the check pass
        NormOkOnly(ctx, notRecognised(path));
        return;
    }
    if (!CheckFileHarwardwareCompatibility(ctx, layout.header.code))
        return;
    switch (layout.header.kind) {
    case FileKind::RecordRaw:
    case FileKind::StreamRaw:
        loadRawRun(ctx, path, layout.header.kind, process);
        break;
    case FileKind::Analysis:
        loadAnalysisFile(ctx, path);
        break;
    case FileKind::Summary:
        LoadSummaryRunDataFromFile(ctx, path);
        break;
    }
}

} // namespace

bool CheckFileHarwardwareCompatibility(const AppContext &ctx, int32_t code)
{
    const std::optional<runfile::CodeInfo> info = runfile::codeInfo(code);
    if (!info)
        return false;
    const Family build = runfile::writerFamily(ctx.flags);
    if (info->family == build)
        return true;
    if (build == Family::KM60 && (code == runfile::TK40Raw || code == runfile::TK40Analysis)) {
        NormOkOnly(ctx, QStringLiteral(
                            "This file is from an old version of the software and is supported for backward "
                            "compatibility with the beta test version of the KM60 software, to ensure future "
                            "compatibility please save the run from this version of the software"));
        return true;
    }
    NormOkOnly(ctx, QStringLiteral("This version of the Analysis software and the Run file are incompatible. "
                                   "This version of Analysis if for the ") +
                        familyPrefix(build) + QStringLiteral(", but the run is from a ") +
                        familyPrefix(info->family) + QStringLiteral(". Loading will be terminated."));
    return false;
}

bool LoadRawDataFromFileTK40(AppContext &ctx, const QString &path)
{
    return appendAtomically(ctx, "LoadRawDataFromFileTK40", [&] { return appendRecordRun(ctx, path); });
}

bool LoadRawDataFromFileTK7(AppContext &ctx, const QString &path)
{
    return appendAtomically(ctx, "LoadRawDataFromFileTK7", [&] { return appendStreamRun(ctx, path); });
}

bool LoadSummaryRunDataFromFile(AppContext &ctx, const QString &path)
{
    bool ok = false;
    trapErrors(ctx, "LoadSummaryRunDataFromFile", [&] {
        PleaseWaitScope wait(ctx, QStringLiteral("Loading Raw Data File From Disk"));
        QByteArray bytes;
        kv::readFileWhole(path, bytes);
        runfile::SummaryRunFile file = runfile::readSummaryRunFile(bytes);
        if (!file.ok()) {
            NormOkOnly(ctx, notRecognised(path));
            return;
        }
        ctx.store.SummaryRunList.push_back(std::move(file.run));
        ok = true;
        ShowSummaryRuns(ctx);
    });
    return ok;
}

void LoadDataFromFile(AppContext &ctx, const QString &FileName)
{
    trapErrors(ctx, "LoadDataFromFile", [&] {
        QString given = FileName;
        for (;;) {
            QStringList files;
            if (given.isEmpty()) {
                FileDialogSpec dialog = runFileDialog(ctx, QStringLiteral("Load A Run From Disk"),
                                                    QStringLiteral("Run Data Files (*.run );;Show All Files (*.*)"));
                dialog.multiSelect = true;
                files = ctx.prompts().openFiles(dialog);
                files.removeAll(QString());
                if (files.isEmpty())
                    return;
            } else {
                files << given;
            }
            given.clear(); // a refused choice reopens the dialog, after a command-line start too

            const std::optional<int32_t> type = checkChoice(ctx, files);
            if (!type)
                continue;
            bool process = false;
            if (isRaw(runfile::codeInfo(*type)->kind)) {
                const bool one = files.size() == 1;
                const QString question =
                    one ? QStringLiteral("Do you want to process the raw file automatically once it is loaded?")
                        : QStringLiteral("Do you want to process raw files as they are loaded?");
                const QString title = one ? QStringLiteral("Process File") : QStringLiteral("Process Files");
                process = ctx.prompts().ask(question, title, Buttons::YesNo, Icon::Question) != Answer::No;
            } else if (ctx.store.NumRuns > 0) {
                const Answer a = ctx.prompts().ask(QStringLiteral("Loading ") + ExtractFileName(files.last()) +
                                                       QStringLiteral(" will overwrite all the existing data and "
                                                                      "analysis do you wish to continue?"),
                                                   QStringLiteral("Continue Load"), Buttons::YesNo, Icon::Question);
                if (a == Answer::No)
                    continue;
            }
            // One file's failure does not keep the next from loading.
            for (const QString &path : files)
                trapErrors(ctx, "LoadDataFromFile", [&] { loadFile(ctx, path, process); });
            return;
        }
    });
}

void loadRunDataCommand(AppContext &ctx)
{
    LoadDataFromFile(ctx, QString());
    CheckInternalDataStillValid(ctx);
}

void installRunFileHooks(AppContext &ctx)
{
    ctx.hooks.LoadDataFromFile = [](AppContext &c, const QString &file) { LoadDataFromFile(c, file); };
}
