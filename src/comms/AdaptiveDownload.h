#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class AppContext;
class SerialLink;
struct DirectoryRun;

// What a download shows while it runs: the download window, or nothing for
// the command-line tool.
class DownloadView {
public:
    virtual ~DownloadView() = default;
    virtual void setCaption(const QString &caption) = 0;
    // The progress line of the current run.
    virtual void setProgressText(const QString &text) = 0;
    // Lets the window's events run and tells whether Abort has been pressed.
    // Called once per packet.
    virtual bool abortRequested() = 0;
    // Whether Abort has been pressed, without letting events run: the waits
    // of the download look at it between their polls (which do let events
    // run), so an abort ends a wait at once.
    virtual bool abortPending() const { return false; }
};

// Why a download added no run.
enum class DownloadFailure {
    None,
    NoConnection, // the device did not answer at all (the connection has said why)
    Checksums,    // the device would not switch its check bytes on (told)
    NoSizeReply,  // the packet size command got no answer
    NoRoom,       // the store could not take the run (told)
    NoRecords,    // the device sent none of the run's records
    Aborted,      // the user pressed Abort before any record arrived
};

// What became of one run's download.
struct DownloadResult {
    bool appended = false; // a run was added to the store as run NumRuns (or its records taken aside)
    bool complete = false; // every record of the run arrived
    bool aborted = false;  // the user pressed Abort
    int32_t records = 0;   // records taken, the header record included
    int32_t expected = 0;  // records the directory gives the run
    DownloadFailure failure = DownloadFailure::None; // when no run was appended

    bool partial() const { return appended && !complete; }
};

// Packet sizes are counted in blocks of 32 bytes.
constexpr int32_t kBlockBytes = 32;
constexpr int32_t kMinPacketSize = 4;
constexpr int32_t kMaxPacketSize = 255;

// The size a download starts with from the stored PacketCount: rounded; 255
// when below 4 (a missing key reads 0) or above 255; and never a size whose
// byte is a command letter ("A", "O", "R"), as the adaptation keeps it.
int32_t startPacketSize(float stored);
// Whether a size byte would read as a command letter.
inline bool isCommandLetter(int32_t size) { return size == 'A' || size == 'O' || size == 'R'; }

// Takes one run from the device over a connection of its own, in packets of
// n blocks with an exclusive-or check byte, adapting n to the link: 10 blocks
// more after eleven intact packets in a row, 4 fewer after the third damaged
// packet in a row. A packet is taken only when exactly its bytes arrived
// (data, check byte and the byte after it) and nothing follows them. The
// records go straight into the store as a new run (the first record becomes
// its RawHeader; a run of that record alone keeps one zero row); its sample
// rows are not reserved here. A run that stops early keeps the records that
// arrived and no more raw rows than they fill. The size reached is kept in
// PacketCount when the run is complete. Every download that reached its
// packets ends by telling the device "A": once it has the whole run, on
// Abort (2 s after it is pressed, even in the middle of a wait), and when it
// gives up.
DownloadResult AdaptiveDownloadRun(SerialLink &link, const DirectoryRun &run, DownloadView &view);
// The same download with the run's records taken aside into `records` (8
// bytes each, record 0 first, as the device sent them; only those that
// arrived) and the run store left alone: how the meter's summary runs come
// in, which end in the summary run list, never as runs of the store.
DownloadResult AdaptiveDownloadRun(SerialLink &link, const DirectoryRun &run, DownloadView &view, QByteArray &records);

