#pragma once

#include "comms/AdaptiveDownload.h"
#include "comms/RunDirectory.h"
#include "core/StoreTypes.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

class AppContext;
class SerialLink;

// What the download procedures need of the download window beyond the
// progress of one run.
class DownloadWindow : public DownloadView {
public:
    // The downloading state: the list and its buttons hidden, the animation,
    // the progress line and Abort shown.
    virtual void showDownloading() = 0;
    // The options dialog: 0 cancel, 1 save each run to a file, 2 keep the
    // runs in memory, 3 keep and process them.
    virtual int32_t askDownloadMode() = 0;
    // Takes the window off the screen before a run is processed.
    virtual void hideWindow() = 0;
};

enum class AfterDownload { StayOpen, Close };

// The logic of the download window: the run directory, the choice of runs
// and the download of each, with the run limit, the three download modes,
// the file names of saved runs and the abort; in the KM60 build the meter's
// continuous runs into the store and its summary runs into the summary run
// list.
class DownloadControl {
public:
    DownloadControl(SerialLink &link, DownloadWindow &window);

    // The load: connects, reads the run directory and disconnects. True when
    // the device holds runs to choose from; false when the window is to
    // close (the user has been told why, or pressed Abort during the read).
    bool loadDirectory();
    const RunDirectory &directory() const { return m_dir; }
    // Download: the runs at these directory positions, in list order.
    AfterDownload download(const std::vector<int32_t> &positions);

    // Set by Abort; the run in progress sees it in its wait or at its next
    // packet, the procedure after that run.
    bool AbortRequested = false;
    // The options dialog's answer for the last choice of several runs.
    int32_t DownloadMode = 0;
    // Each download of the last choice: its position and what became of it.
    std::vector<std::pair<int32_t, DownloadResult>> results;

private:
    // What became of a run that stopped early.
    enum class PartialRun { Kept, Saved, Dropped };

    AfterDownload DownloadTK40(const std::vector<int32_t> &positions);
    AfterDownload DownloadKm60(const std::vector<int32_t> &positions);
    // One summary run taken aside and added to the summary run list when it
    // arrived whole and its record's test kind is the run type the directory
    // gave. False when the choice ends here (Abort, or the device no longer
    // answers); aborted says which.
    bool takeSummaryRun(const DirectoryRun &run, bool &aborted);
    AfterDownload downloadOne(int32_t position);
    AfterDownload downloadToFiles(const std::vector<int32_t> &positions);
    AfterDownload downloadToMemory(const std::vector<int32_t> &positions, bool process);
    // One run taken and its rows reserved; nullopt when no run was appended,
    // the user then told why. goOn: whether the later runs of the choice are
    // still to be asked for (the device answers and no abort).
    std::optional<DownloadResult> take(int32_t position, bool &goOn);
    // A download that added no run: the user told why; goOn as for take().
    void tellNotTaken(const DownloadResult &r, int32_t position, bool &goOn);
    bool abortPressed() const { return AbortRequested || m_window.abortPending(); }
    bool abortSeen(const DownloadResult &r);
    // Whether Abort ended a download that added no run.
    bool abortEnded(const DownloadResult &r) const { return r.aborted || abortPressed(); }
    // The run in progress is dropped after an abort.
    void aborted();
    // The run's number as the list shows it.
    int64_t shownNumber(int32_t position) const;
    // A run that stopped early: a notice that says whether what arrived was
    // kept in memory, saved to its file or dropped, and for a run kept or
    // saved its note.
    void tellPartial(const DownloadResult &r, int32_t position, PartialRun what);
    void process(const DownloadResult &r);
    // The file for the run at that position; empty when no free name was found.
    QString fileFor(int32_t position);

    AppContext &m_ctx;
    SerialLink &m_link;
    DownloadWindow &m_window;
    RunDirectory m_dir;
};

// The name of a saved run: day-month-year (no leading zeros) "_Run#" and the
// directory position, "__k" before ".run" for the k-th alternative.
QString downloadFileName(const QDate &date, int32_t position, int32_t k);

// The summary run list's entry of a summary run of L records taken from the
// meter: no name, and Data of 8L + 1 bytes, the run's bytes as the meter
// sent them up to the first byte of its last record, then 8 zeros. (Saved
// summary run files carry the same 8L + 1 bytes.)
SummaryRun meterSummaryRun(const QByteArray &records);
