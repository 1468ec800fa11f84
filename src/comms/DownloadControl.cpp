/*
 * Drives the download window. loadDirectory connects, reads the device's run directory under an
 * Abort interrupt and disconnects; download then takes the positions the user picked, through the
 * KM60 or TK40 path chosen by the HardwareKM60 flag. Each run passes through take, which calls
 * AdaptiveDownloadRun, records the result in results and allocates the run's array, or reports why
 * nothing was appended. After each run, abortSeen decides whether the new run is deleted and the
 * batch stops, tellPartial notes and reports a short run, and process converts it. Positions are
 * looked up in m_dir, so loadDirectory must have filled it.
 */
#include "comms/DownloadControl.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/MainWindow.h"
#include "core/Notices.h"
#include "runfiles/DeleteRun.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/SaveDataOps.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kNoData = QStringLiteral("The device apparently contains no data");
const QString kCorrupted = QStringLiteral(
    "The device may contain corrupted data, you are advised to clear it's memory and to check the signals going "
    "to the unit and it's power supply");
const QString kSelectRun = QStringLiteral("Please select a run");
const QString kMaxRunsLoaded = QStringLiteral("You have already loaded the maximum number of runs into memory");
const QString kAborted = QStringLiteral("Download aborted by user");
const QString kDiskProblem =
    QStringLiteral("There is a problem writing the runs to disk, please check the default run path is valid");

// Alternatives to a taken file name before giving up.
constexpr int32_t kMaxNameAlternatives = 100;

// Put at the front of a kept run's Notes, e.g. "Only 40 of 120 records were downloaded. ". process
// compares against the same text so that the note appears only once.
QString partialNote(const DownloadResult &r)
{
    return QStringLiteral("Only ") + QString::number(r.records) + QStringLiteral(" of ") +
           QString::number(r.expected) + QStringLiteral(" records were downloaded. ");
}

} // namespace

// Turns records taken aside into a summary list entry: a zero-filled byte array with lower bound 0
// that is one byte longer than the whole records.
SummaryRun meterSummaryRun(const QByteArray &records)
{
    // The last record gives only its first byte; the record keeps its size.
    const qsizetype L = records.size() / 8;
    SummaryRun run;
    run.Data.lowerBound = 0;
    run.Data.hasStorage = true;
    run.Data.items.assign(size_t(8 * L + 1), 0);
    // For 3 records (24 bytes): 25 items, of which the first 17 are copied and items 17 to 24 stay
    // zero. Bytes past the last whole 8 are dropped by the division, and no records gives a single
    // zero item.
    const qsizetype copied = L > 0 ? 8 * L - 7 : 0;
    std::copy_n(reinterpret_cast<const uint8_t *>(records.constData()), copied, run.Data.items.begin());
    return run;
}

// Day and month are not padded and the year is padded to four digits. The list position follows,
// and k above 0 adds a suffix: position 3 with k 2 ends in "_Run#3__2.run", and with k 0 in
// "_Run#3.run".
QString downloadFileName(const QDate &date, int32_t position, int32_t k)
{
    return QString::number(date.day()) + QLatin1Char('-') + QString::number(date.month()) + QLatin1Char('-') +
           QString::number(date.year()).rightJustified(4, QLatin1Char('0')) + QStringLiteral("_Run#") +
           QString::number(position) + (k > 0 ? QStringLiteral("__") + QString::number(k) : QString()) +
           QStringLiteral(".run");
}

DownloadControl::DownloadControl(SerialLink &link, DownloadWindow &window)
    : m_ctx(link.ctx()), m_link(link), m_window(window)
{
}

// True only when the directory lists at least one run; a negative RunCount is reported as corrupt
// data. m_dir is reset first, so a failed or aborted load leaves an empty directory and no
// position resolves later.
bool DownloadControl::loadDirectory()
{
    bool runs = false;
    trapErrors(m_ctx, "Form_Load", [&] {
        AbortRequested = false;
        m_dir = RunDirectory{};
        m_window.setCaption(QStringLiteral("Loading run information...."));
        if (m_link.ConnectToLogger() != LinkStatus::Connected) {
            m_link.DisconnectFromLogger();
            return;
        }
        {
            // Abort, shown while the directory is read, ends the read.
            WaitInterrupt interrupt(m_link, [this] { return abortPressed(); });
            m_dir = CheckRunsAvailable(m_link);
        }
        // The port is closed before the result is judged, and each run's download opens a
        // connection of its own.
        m_link.DisconnectFromLogger();
        // An abort discards whatever was read, even a whole directory, and shows no message.
        if (abortPressed()) {
            m_dir = RunDirectory{};
            return;
        }
        if (m_dir.RunCount == 0) {
            NormOkOnly(m_ctx, kNoData);
        } else if (m_dir.RunCount < 0) {
            NormOkOnly(m_ctx, kCorrupted);
        } else {
            m_window.setCaption(QStringLiteral("Select runs to download"));
            runs = true;
        }
    });
    return runs;
}

AfterDownload DownloadControl::download(const std::vector<int32_t> &positions)
{
    AfterDownload after = AfterDownload::StayOpen;
    // results lists only this call's runs, in the order they were taken, including the ones that
    // failed.
    results.clear();
    MainMenuLock lock(m_ctx);
    if (m_ctx.flags.HardwareKM60) {
        m_ctx.DebugLog(QStringLiteral("download with Km60 options set"));
        trapErrors(m_ctx, "DownloadKm60", [&] { after = DownloadKm60(positions); });
    } else {
        m_ctx.DebugLog(QStringLiteral("download with TK40 options set"));
        trapErrors(m_ctx, "DownloadTK40", [&] { after = DownloadTK40(positions); });
    }
    return after;
}

AfterDownload DownloadControl::DownloadTK40(const std::vector<int32_t> &positions)
{
    const auto S = static_cast<int32_t>(positions.size());
    m_ctx.DebugLog(QString::number(S) + QStringLiteral(" requested"));
    if (S == 0) {
        NormOkOnly(m_ctx, kSelectRun);
        return AfterDownload::StayOpen;
    }
    if (S == 1)
        return downloadOne(positions.front());

    DownloadMode = 0;
    DownloadMode = m_window.askDownloadMode();
    const int32_t loaded = m_ctx.store.NumRuns;
    // Mode 1 saves each run to a file, mode 2 loads every run, mode 3 loads and converts each run;
    // any other value is a cancel.
    switch (DownloadMode) {
    case 1:
        // Each run is saved and removed before the next, so one free slot does.
        if (loaded >= kMaxRuns) {
            NormOkOnly(m_ctx, kMaxRunsLoaded);
            return AfterDownload::StayOpen;
        }
        return downloadToFiles(positions);
    case 2:
        // Modes 2 and 3 keep every run, so all S runs need free slots at once.
        if (loaded + S > kMaxRuns) {
            NormOkOnly(m_ctx, QStringLiteral("There Is Already ") + QString::number(loaded) +
                                  QStringLiteral(" Loaded In Memory Out Of A Maximum of ") + QString::number(kMaxRuns) +
                                  QStringLiteral(", So There Is Not Enough Space To Load The Selected ") +
                                  QString::number(S) + QStringLiteral(" Runs"));
            return AfterDownload::StayOpen;
        }
        return downloadToMemory(positions, false);
    case 3:
        if (loaded + S > kMaxRuns) {
            NormOkOnly(m_ctx, kMaxRunsLoaded);
            return AfterDownload::StayOpen;
        }
        return downloadToMemory(positions, true);
    default: return AfterDownload::StayOpen; // cancelled
    }
}

// The meter's continuous runs stay in the store and are processed; its
// summary runs become entries of the summary run list. They are read aside
// and never pass through the store, so they need no room among the 10 runs
// and a window repainting meanwhile never meets an extra run.
AfterDownload DownloadControl::DownloadKm60(const std::vector<int32_t> &positions)
{
    m_ctx.DebugLog(QStringLiteral("Km60 download module"));
    const auto S = static_cast<int32_t>(positions.size());
    // C counts only directory entries of RunType 0; a position missing from the directory counts
    // for neither C nor the loop, but still counts in S.
    const auto C = static_cast<int32_t>(std::count_if(positions.begin(), positions.end(), [this](int32_t p) {
        const DirectoryRun *run = m_dir.at(p);
        return run && run->RunType == 0;
    }));
    m_ctx.DebugLog(QString::number(S) + QStringLiteral(" runs requested"));
    m_ctx.DebugLog(QString::number(C) + QStringLiteral(" continious runs requested"));
    if (S == 0) {
        NormOkOnly(m_ctx, kSelectRun);
        return AfterDownload::StayOpen;
    }
    // Only continuous runs need store slots.
    if (m_ctx.store.NumRuns + C > kMaxRuns) {
        NormOkOnly(m_ctx, kMaxRunsLoaded);
        return AfterDownload::StayOpen;
    }

    m_window.showDownloading();
    bool abortedByUser = false;
    for (int32_t position : positions) {
        const DirectoryRun *run = m_dir.at(position);
        if (!run)
            continue;
        // Logged as the list index less one, as the meter's download always was.
        m_ctx.DebugLog(QStringLiteral("Download data for run : ") + QString::number(position - 2));
        if (run->RunType != 0) {
            // false stops the batch: an abort, or a device that no longer answers.
            if (!takeSummaryRun(*run, abortedByUser))
                break;
            continue;
        }
        bool goOn = true;
        const std::optional<DownloadResult> r = take(position, goOn);
        if (!r) {
            // goOn false means an abort or no connection; abortEnded on the stored result tells
            // which, and only an abort skips the summary refresh.
            if (!goOn) {
                abortedByUser = abortEnded(results.back().second);
                break;
            }
            continue;
        }
        m_ctx.DebugLog(QStringLiteral("Allocate memory for continious run"));
        // A run appended before the abort is deleted, even when it is complete.
        if (abortSeen(*r)) {
            abortedByUser = true;
            aborted();
            break;
        }
        if (r->partial()) {
            // Kept with what arrived, and not processed.
            tellPartial(*r, position, PartialRun::Kept);
            continue;
        }
        m_ctx.DebugLog(QStringLiteral("Convert it in to real numbers"));
        process(*r);
    }
    // Every path reaching here closes the window, including after an abort.
    m_window.hideWindow();
    // The summary window follows the runs asked for, not those received.
    if (S > C && !abortedByUser) {
        m_ctx.DebugLog(QStringLiteral("There was some summary runs loaded, so refresh the sumaary table"));
        ShowSummaryRuns(m_ctx);
    }
    return AfterDownload::Close;
}

// Returns whether the batch goes on, and sets aborted when an abort ended it.
bool DownloadControl::takeSummaryRun(const DirectoryRun &run, bool &aborted)
{
    QByteArray records;
    const DownloadResult r = AdaptiveDownloadRun(m_link, run, m_window, records);
    // Kept in results even if the records are dropped below.
    results.emplace_back(run.position, r);
    if (!r.appended) {
        bool goOn = true;
        tellNotTaken(r, run.position, goOn);
        aborted = abortEnded(r);
        return goOn;
    }
    m_ctx.DebugLog(QStringLiteral("set up the storage for the summary run"));
    if (abortSeen(r)) {
        // What arrived of the run is dropped; nothing of it reached the store.
        NormOkOnly(m_ctx, kAborted);
        aborted = true;
        return false;
    }
    if (!r.complete) {
        tellPartial(r, run.position, PartialRun::Dropped);
        return true;
    }
    // The record's first byte is its test kind, which the directory gave as
    // the run's type. A record that names another kind came in out of place
    // (a packet that passed its check with its bytes shifted, say): none of
    // its bytes can be trusted, so it is dropped like a run that stopped
    // early, and no record of it is counted as arrived.
    if (records.isEmpty() || uint8_t(records[0]) != run.RunType) {
        m_ctx.DebugLog(QStringLiteral("summary run of type ") + QString::number(run.RunType) +
                       QStringLiteral(" arrived with test kind ") +
                       (records.isEmpty() ? QStringLiteral("-") : QString::number(uint8_t(records[0]))) +
                       QStringLiteral(": discarded"));
        // The stored result is changed rather than r, so results shows the run as dropped with
        // none taken. tellPartial then reports "0 of N ... discarded", since the run was appended
        // but is not complete.
        DownloadResult &damaged = results.back().second;
        damaged.complete = false;
        damaged.records = 0;
        tellPartial(damaged, run.position, PartialRun::Dropped);
        return true;
    }
    m_ctx.DebugLog(QStringLiteral("copy the data into the summary array"));
    // Only a complete run whose first byte matches its type reaches the list.
    m_ctx.store.SummaryRunList.push_back(meterSummaryRun(records));
    m_ctx.DebugLog(QStringLiteral("remove the redundant data"));
    return true;
}

// Returns nullopt when the position is not in the directory (goOn stays true) and when no run was
// appended (goOn set by tellNotTaken).
std::optional<DownloadResult> DownloadControl::take(int32_t position, bool &goOn)
{
    goOn = true;
    const DirectoryRun *run = m_dir.at(position);
    if (!run)
        return std::nullopt;
    m_ctx.DebugLog(QStringLiteral("download run: ") + QString::number(position));
    const DownloadResult r = AdaptiveDownloadRun(m_link, *run, m_window);
    results.emplace_back(position, r);
    if (!r.appended) {
        tellNotTaken(r, position, goOn);
        return std::nullopt;
    }
    m_ctx.DebugLog(QStringLiteral("allocate run: ") + QString::number(m_ctx.store.NumRuns));
    // The download appended at index NumRuns, so the array is allocated for that run.
    AllocateRunArray(m_ctx, m_ctx.store.NumRuns);
    return r;
}

// Abort and NoConnection set goOn false. NoSizeReply and NoRecords are reported and let the batch
// go on. Checksums and NoRoom get no message here, since the download has already told the user.
void DownloadControl::tellNotTaken(const DownloadResult &r, int32_t position, bool &goOn)
{
    const QString failed =
        QStringLiteral("Run ") + QString::number(shownNumber(position)) + QStringLiteral(" could not be downloaded: ");
    if (abortEnded(r)) {
        NormOkOnly(m_ctx, kAborted);
        goOn = false;
    } else if (r.failure == DownloadFailure::NoConnection) {
        goOn = false; // the device does not answer; the connection has said so
    } else if (r.failure == DownloadFailure::NoSizeReply) {
        NormOkOnly(m_ctx, failed + QStringLiteral("the device did not answer the packet size command"));
    } else if (r.failure == DownloadFailure::NoRecords) {
        NormOkOnly(m_ctx, failed + QStringLiteral("the device sent none of its records"));
    }
}

bool DownloadControl::abortSeen(const DownloadResult &r)
{
    // A press during the last packet is seen here, after the run.
    return r.aborted || m_window.abortRequested() || AbortRequested;
}

// Deletes the run just appended, so an aborted batch keeps only the runs finished before it.
void DownloadControl::aborted()
{
    NormOkOnly(m_ctx, kAborted);
    DeleteRun(m_ctx, m_ctx.store.NumRuns);
}

// Shown as RunNumber plus one, so directory RunNumber 4 appears as "Run 5"; a position missing
// from the directory is shown as it is.
int64_t DownloadControl::shownNumber(int32_t position) const
{
    const DirectoryRun *entry = m_dir.at(position);
    return entry ? int64_t(entry->RunNumber) + 1 : position;
}

// Only partial runs are reported. For Kept and Saved runs the note goes in front of the Notes of
// run NumRuns, which must still be the run just taken; Dropped runs never reached the store.
void DownloadControl::tellPartial(const DownloadResult &r, int32_t position, PartialRun what)
{
    if (!r.partial())
        return;
    if (what != PartialRun::Dropped) {
        RunRecord &run = m_ctx.store.run(m_ctx.store.NumRuns);
        run.Notes = partialNote(r) + run.Notes;
    }
    const QString fate = what == PartialRun::Saved  ? QStringLiteral(" records arrived and have been saved")
                         : what == PartialRun::Kept ? QStringLiteral(" records arrived and have been kept")
                                                    : QStringLiteral(" records arrived and have been discarded");
    NormOkOnly(m_ctx, QStringLiteral("Run ") + QString::number(shownNumber(position)) +
                          QStringLiteral(" could not be downloaded whole: ") + QString::number(r.records) +
                          QStringLiteral(" of its ") + QString::number(r.expected) + fate);
}

void DownloadControl::process(const DownloadResult &r)
{
    const int32_t run = m_ctx.store.NumRuns;
    m_ctx.DebugLog(QStringLiteral("Convert run: ") + QString::number(run));
    if (m_ctx.hooks.ConvertRawToRunData)
        m_ctx.hooks.ConvertRawToRunData(m_ctx, run);
    // Processing writes the run's notes afresh.
    if (r.partial() && run >= 1 && run <= m_ctx.store.NumRuns) {
        RunRecord &rec = m_ctx.store.run(run);
        if (!rec.Notes.startsWith(partialNote(r)))
            rec.Notes = partialNote(r) + rec.Notes;
    }
}

// Needs one free slot. An abort deletes the run; otherwise the run stays loaded and is converted
// only if the user agrees to reprocess.
AfterDownload DownloadControl::downloadOne(int32_t position)
{
    if (m_ctx.store.NumRuns >= kMaxRuns) {
        NormOkOnly(m_ctx, kMaxRunsLoaded);
        return AfterDownload::StayOpen;
    }
    m_window.showDownloading();
    bool goOn = true;
    const std::optional<DownloadResult> r = take(position, goOn);
    // A failed download still closes the window; the user has been told why.
    if (!r)
        return AfterDownload::Close;
    if (abortSeen(*r)) {
        aborted();
        return AfterDownload::Close;
    }
    tellPartial(*r, position, PartialRun::Kept);
    if (ReprocessQuestion(m_ctx)) {
        m_window.hideWindow();
        process(*r);
    }
    return AfterDownload::Close;
}

AfterDownload DownloadControl::downloadToMemory(const std::vector<int32_t> &positions, bool processEach)
{
    m_window.showDownloading();
    for (int32_t position : positions) {
        bool goOn = true;
        const std::optional<DownloadResult> r = take(position, goOn);
        if (!r) {
            if (!goOn)
                break;
            continue; // the user has been told; the device still answers
        }
        if (abortSeen(*r)) {
            aborted();
            break;
        }
        tellPartial(*r, position, PartialRun::Kept);
        // Mode 3 converts each run as it arrives; mode 2 leaves runs raw.
        if (processEach)
            process(*r);
    }
    return AfterDownload::Close;
}

AfterDownload DownloadControl::downloadToFiles(const std::vector<int32_t> &positions)
{
    m_window.showDownloading();
    for (int32_t position : positions) {
        bool goOn = true;
        const std::optional<DownloadResult> r = take(position, goOn);
        if (!r) {
            if (!goOn)
                break;
            continue;
        }
        if (abortSeen(*r)) {
            aborted();
            break;
        }
        const QString file = fileFor(position);
        // Empty means every candidate name was taken.
        if (file.isEmpty()) {
            tellPartial(*r, position, PartialRun::Kept);
            NormOkOnly(m_ctx, kDiskProblem);
            break; // the run stays in memory
        }
        // A run leaves memory only once its file is written; a failed save
        // (already told) ends the batch with the run kept.
        if (!SaveRawDataToFile(m_ctx, m_ctx.store.NumRuns, file)) {
            tellPartial(*r, position, PartialRun::Kept);
            break;
        }
        tellPartial(*r, position, PartialRun::Saved);
        // Deleting run NumRuns frees the slot the next run takes, which is why mode 1 needs only
        // one free slot.
        DeleteRun(m_ctx, m_ctx.store.NumRuns);
    }
    return AfterDownload::Close;
}

// Tries the plain name and then the k = 1 to 100 variants, returning the first that does not
// exist, or empty when all 101 exist.
QString DownloadControl::fileFor(int32_t position)
{
    const QString cfg = m_ctx.paths.AnalysisCfgPath;
    QString folder = GetConfigString(m_ctx, cfg, QStringLiteral("RunPath")).trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // Never the root of the file system: the user's own folder, named.
        folder = QDir::homePath();
        NormOkOnly(m_ctx, QStringLiteral("The default run path does not exist, files will be saved to ") +
                              QDir::toNativeSeparators(folder));
        // The home folder is written as RunPath, so later downloads go there without the notice
        // while it remains a folder.
        SetConfigString(m_ctx, cfg, QStringLiteral("RunPath"), folder);
    }
    const QDate today = m_ctx.clock().now().date();
    const QDir dir(folder);
    for (int32_t k = 0; k <= kMaxNameAlternatives; ++k) {
        const QString path = dir.filePath(downloadFileName(today, position, k));
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}
