#include "comms/AdaptiveDownload.h"

#include "comms/LoggerSetup.h"
#include "comms/RunDirectory.h"
#include "comms/SerialLink.h"
#include "comms/SerialTransport.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "runfiles/DeleteRun.h"
#include "runfiles/StoreMoves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QString kCommsProblem = QStringLiteral(
    "There has been a communications problem that has prevented the whole run being downloaded");

// Intact packets in a row before the size grows, and the growth; damaged
// packets in a row before it shrinks, and the cut.
constexpr int32_t kGrowAfter = 10;
constexpr int32_t kGrowBy = 10;
constexpr int32_t kGrowBelow = 244; // 243 + 10 is the largest size reached by growing
constexpr int32_t kShrinkAfter = 3;
constexpr int32_t kShrinkBy = 4;
constexpr int32_t kMaxEmptyWaits = 4;
// The quiet that ends a damaged packet's bytes, and the longest wait for it.
constexpr double kSettleQuiet = 0.1;
constexpr double kSettleLimit = 3.0;
constexpr int kSettlePollMs = 20;
// How long a whole packet must be followed by quiet to count as read in
// step: a byte within this time (a USB adapter hands bytes on in batches up
// to 16 ms apart) belongs to the same burst, so the packet was read out of
// step. The device sends nothing more until the packet is answered.
constexpr int kAfterPacketQuietMs = 20;

// Where the records of a download go: the run store as its newest run, or
// bytes taken aside.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // Room for the run's L records; false, nothing changed, when there is none.
    virtual bool open(int32_t L) = 0;
    // Record k of the run (8 bytes), 0 <= k < L.
    virtual void put(int32_t k, const uint8_t *record) = 0;
    // The download is over with `received` records: a run that stopped early
    // keeps those and no more room; one without any is taken out again.
    virtual void close(int32_t received, bool complete) = 0;
};

// The run store: the run is appended as run NumRuns, laid out as a run file
// of the same records loads (the first record is its RawHeader, record k
// row RawStart + k - 1).
class StoreSink : public RecordSink {
public:
    explicit StoreSink(AppContext &ctx) : m_ctx(ctx) {}
    bool open(int32_t L) override;
    void put(int32_t k, const uint8_t *record) override;
    void close(int32_t received, bool complete) override;

private:
    AppContext &m_ctx;
    int32_t m_run = 0;
    int32_t m_rawStart = 0;
    int64_t m_rawBefore = 0; // the raw store's last row before the run
};

// The records as the device sent them, 8 bytes each, record 0 first.
class AsideSink : public RecordSink {
public:
    explicit AsideSink(QByteArray &records) : m_records(records) {}
    bool open(int32_t L) override
    {
        m_records = QByteArray(qsizetype(L) * 8, '\0');
        return m_records.size() == qsizetype(L) * 8;
    }
    void put(int32_t k, const uint8_t *record) override { std::memcpy(m_records.data() + qsizetype(k) * 8, record, 8); }
    void close(int32_t received, bool) override { m_records.truncate(qsizetype(received) * 8); }

private:
    QByteArray &m_records;
};

bool StoreSink::open(int32_t L)
{
    RunStore &s = m_ctx.store;
    if (s.NumRuns >= kMaxRuns)
        return false;
    // The run lies right after the previous one, one row per record after
    // the header, as a run file of the same records loads. A run of its
    // header alone keeps one zero row: no run is without rows.
    const int64_t start = s.NumRuns == 0 ? 0 : int64_t(s.run(s.NumRuns).RawEnd) + 1;
    const int64_t end = start + std::max(L - 1, 1) - 1;
    if (end > INT32_MAX - 1)
        return false;
    m_rawBefore = s.RawData.upper();
    // Grows only: rows beyond the last run are never cut away here. The
    // rows added read as zero and take memory only as packets fill them.
    if (end > m_rawBefore && !PreserveRawData(m_ctx, static_cast<int32_t>(end)))
        return false;
    m_run = ++s.NumRuns;
    RunRecord &run = s.run(m_run);
    run = RunRecord{};
    run.RawStart = static_cast<int32_t>(start);
    run.RawEnd = static_cast<int32_t>(end);
    m_rawStart = run.RawStart;
    run.Name = QStringLiteral("Run #") + QString::number(m_run);
    if (m_ctx.logging()) {
        m_ctx.DebugLog(QStringLiteral("Raw data will be put between ") + QString::number(run.RawStart) +
                       QStringLiteral(" and ") + QString::number(run.RawEnd));
        m_ctx.DebugLog(QStringLiteral("Run named: ") + run.Name);
    }
    // Every row the run keeps is written by its packet, except the one row
    // of a run that ends with its header: a row left over from an earlier,
    // larger store must not show through there.
    std::memset(s.RawData.record(start), 0, 8);
    regrowCrossingLists(s);
    return true;
}

void StoreSink::put(int32_t k, const uint8_t *record)
{
    if (k == 0)
        std::memcpy(m_ctx.store.run(m_run).RawHeader.data(), record, 8);
    else
        std::memcpy(m_ctx.store.RawData.record(int64_t(m_rawStart) + k - 1), record, 8);
}

// A run that stopped early keeps the records that arrived and no rows
// beyond them, and gives back the memory of the rest; a run of which not
// even the header arrived is not kept.
void StoreSink::close(int32_t received, bool complete)
{
    if (received < 1) {
        DeleteRun(m_ctx, m_ctx.store.NumRuns);
        return;
    }
    if (complete)
        return;
    RunStore &s = m_ctx.store;
    RunRecord &run = s.run(m_run);
    run.RawEnd = m_rawStart + std::max(received - 1, 1) - 1;
    const int64_t keep = std::max<int64_t>(m_rawBefore, run.RawEnd);
    if (s.RawData.upper() > keep)
        s.RawData.resize(keep);
}

// One download in progress: the connection is open and the device has
// answered the size command.
class PacketLoop {
public:
    PacketLoop(SerialLink &link, const DirectoryRun &run, DownloadView &view, RecordSink &sink, int32_t size)
        : m_link(link), m_ctx(link.ctx()), m_view(view), m_sink(sink), m_L(run.RunLength), m_n(size)
    {
    }

    // Makes room for the run's records; false (nothing changed) when the
    // memory cannot be had.
    bool appendRun();
    DownloadResult receive();

private:
    void meterPause() const
    {
        if (m_ctx.flags.HardwareKM60)
            Pause(m_ctx, 0.1);
    }
    void log(const QString &text) const
    {
        if (m_ctx.logging())
            m_ctx.DebugLog(text);
    }
    void sendSize(const char *form);
    void showProgress();
    // The packet's bytes, or nothing when it is missing, short, or has more
    // bytes than a packet (the read is out of step).
    std::optional<QByteArray> takePacket();
    // Drops what is still arriving of a damaged packet (its late tail, or
    // the rest of a packet read out of step), so that the packet asked for
    // next is read from its first byte.
    void settle();
    void damaged();
    // True when the size grew and the packet is to come again.
    bool grew();
    void store(const QByteArray &packet);
    void abort(DownloadResult &result);
    void finish(DownloadResult &result);

    SerialLink &m_link;
    AppContext &m_ctx;
    DownloadView &m_view;
    RecordSink &m_sink;
    const int32_t m_L;
    int32_t m_n;
    int32_t m_received = 0;
    int32_t m_good = 0;
    int32_t m_bad = 0;
    int32_t m_emptyWaits = 0;
    double m_started = 0;
};

bool PacketLoop::appendRun()
{
    if (!m_sink.open(m_L))
        return false;
    // The meter's pauses while the host sets the run up.
    meterPause();
    meterPause();
    meterPause();
    return true;
}

void PacketLoop::sendSize(const char *form)
{
    m_link.sendByte(uint8_t(m_n));
    log(QStringLiteral("Serial: ") + QLatin1String(form) + QString::number(m_n) + QStringLiteral(")"));
    meterPause();
}

void PacketLoop::showProgress()
{
    const float p = float(m_received) / float(int64_t(m_L) + 1) * 100.0f;
    log(QStringLiteral("Progress: ") + QString::number(p));
    meterPause();
    QString text = QString::number(p, 'f', 1);
    if (p > 1) {
        const double elapsed = m_ctx.clock().monotonic() - m_started;
        const double left = elapsed * 100.0 / p - elapsed;
        text += QStringLiteral("% downloaded. Approximately ") + QString::number(std::max(left, 0.0), 'f', 0) +
                QStringLiteral(" seconds left. (");
    } else {
        text += QStringLiteral("% downloaded. (");
    }
    m_view.setProgressText(text + QString::number(m_n) + QStringLiteral(" ppt)"));
}

std::optional<QByteArray> PacketLoop::takePacket()
{
    const int32_t bytes = m_n * kBlockBytes;
    log(QStringLiteral("Wait for ") + QString::number(bytes + 2) + QStringLiteral(" packets"));
    if (m_ctx.flags.HardwareKM60) {
        Pause(m_ctx, 0.1);
        m_link.WaitForSerialInputLong(bytes + 2);
    } else {
        m_link.WaitForSerialInput(bytes + 2);
    }
    if (m_view.abortPending())
        return std::nullopt; // the wait was cut short: nothing to judge
    // What is buffered decides, not the wait: the packet is its data, its
    // check byte and one byte that is not read, and nothing more.
    const qint64 whole = bytes + 2;
    const qint64 got = m_link.buffered();
    if (got == 0) {
        ++m_emptyWaits;
        log(m_emptyWaits > kMaxEmptyWaits ? QStringLiteral("Still no data, so giving up")
                                          : QStringLiteral("No data recieved at all"));
        return std::nullopt;
    }
    if (got < whole) {
        m_link.drop();
        log(QStringLiteral("there wasn't enought data :("));
        meterPause();
        return std::nullopt;
    }
    // Bytes behind a whole packet (a late tail of an earlier one ahead of
    // it, or anything else the device slipped in) mean that what was read
    // as this packet is shifted: its check byte proves nothing.
    if (got == whole)
        m_link.port().waitForBytes(whole + 1, kAfterPacketQuietMs);
    if (m_link.buffered() > whole) {
        log(QStringLiteral("more data than a packet, out of step"));
        return std::nullopt; // damaged; settle() drains the rest
    }
    return m_link.read();
}

void PacketLoop::settle()
{
    SerialTransport &port = m_link.port();
    const Clock &clock = m_ctx.clock();
    const double start = clock.monotonic();
    double last = start;
    qint64 seen = port.buffered();
    while (clock.monotonic() - last < kSettleQuiet && clock.monotonic() - start < kSettleLimit &&
           !m_view.abortPending()) {
        port.waitForBytes(seen + 1, kSettlePollMs);
        const qint64 n = port.buffered();
        if (n > seen) {
            seen = n;
            last = clock.monotonic();
        }
        m_ctx.events().yield();
    }
    m_link.drop();
}

void PacketLoop::damaged()
{
    m_good = 0;
    ++m_bad;
    settle();
    if (m_view.abortPending())
        return; // the abort answers the device, not a resend
    if (m_bad < kShrinkAfter) {
        m_link.sendByte(uint8_t(m_n));
        log(QStringLiteral("Serial: chr(") + QString::number(m_n) + QStringLiteral(")"));
        meterPause();
        return;
    }
    m_n -= kShrinkBy;
    log(QStringLiteral("reduce packet size ") + QString::number(m_n));
    if (m_n < kMinPacketSize)
        return;
    if (isCommandLetter(m_n))
        --m_n;
    m_link.sendByte(uint8_t(m_n));
    log(QStringLiteral("Serial: Chr") + QString::number(m_n) + QStringLiteral(")"));
    meterPause();
    m_bad = 0;
}

bool PacketLoop::grew()
{
    m_bad = 0;
    ++m_good;
    if (m_good <= kGrowAfter || m_n >= kGrowBelow)
        return false;
    m_good = 0;
    m_n += kGrowBy;
    meterPause();
    if (isCommandLetter(m_n))
        ++m_n;
    log(QStringLiteral("increase packet size ") + QString::number(m_n));
    sendSize("Chr(");
    return true;
}

void PacketLoop::store(const QByteArray &packet)
{
    log(QStringLiteral("data okay.. loading into results!"));
    const auto *data = reinterpret_cast<const uint8_t *>(packet.constData());
    const int32_t records = std::min(m_n * kBlockBytes / 8, m_L - m_received);
    for (int32_t i = 0; i < records; ++i)
        m_sink.put(m_received + i, data + size_t(i) * 8);
    m_received += records;
    if (m_received >= m_L) {
        log(QStringLiteral("I've finished!!"));
        meterPause();
        m_link.command('A');
    } else {
        m_link.command('O');
    }
    meterPause();
}

void PacketLoop::abort(DownloadResult &result)
{
    m_view.setProgressText(QStringLiteral("User aborted download.. please wait."));
    Pause(m_ctx, 2.0);
    m_link.command('A');
    Pause(m_ctx, 0.1);
    result.aborted = true;
}

DownloadResult PacketLoop::receive()
{
    DownloadResult result;
    result.appended = true;
    result.expected = m_L;
    m_started = m_ctx.clock().monotonic();
    // Abort ends any wait of the loop at once; the abort itself follows.
    WaitInterrupt interrupt(m_link, [this] { return m_view.abortPending(); });
    for (;;) {
        if (m_received >= m_L) {
            SetConfig(m_ctx, m_ctx.paths.AnalysisCfgPath, QStringLiteral("PacketCount"), float(m_n));
            result.complete = true;
            break;
        }
        if (m_view.abortRequested()) {
            abort(result);
            break;
        }
        showProgress();
        const std::optional<QByteArray> packet = takePacket();
        if (m_view.abortPending()) {
            abort(result);
            break;
        }
        if (!packet && m_emptyWaits > kMaxEmptyWaits)
            break;
        const int32_t bytes = m_n * kBlockBytes;
        bool intact = false;
        if (packet) {
            const auto *p = reinterpret_cast<const uint8_t *>(packet->constData());
            uint8_t x = 0;
            for (int32_t j = 0; j < bytes; ++j)
                x ^= p[j];
            intact = x == p[bytes];
            if (!intact && m_ctx.logging()) {
                log(QStringLiteral("Checksum error ... checksum= ") + QString::number(x) +
                    QStringLiteral("   checksum recieved= ") + QString::number(p[bytes]));
                log(QStringLiteral("data dump of receieved follows:"));
                for (int32_t j = 0; j < bytes; ++j)
                    log(QStringLiteral("byte: ") + QString::number(j + 1) + QStringLiteral("   data: ") +
                        QString::number(p[j]));
            }
        }
        if (!intact) {
            damaged();
            if (m_view.abortPending()) {
                abort(result);
                break;
            }
            if (m_n < kMinPacketSize) {
                NormOkOnly(m_ctx, kCommsProblem);
                break;
            }
            continue;
        }
        log(QStringLiteral("Data recieved and checksum okay"));
        if (grew())
            continue; // the same records come again at the new size
        meterPause();
        store(*packet);
    }
    // A download given up is ended too, so the device takes commands again
    // at once rather than reading the next connection's bytes as packet answers.
    if (!result.complete && !result.aborted)
        m_link.command('A');
    finish(result);
    return result;
}

void PacketLoop::finish(DownloadResult &result)
{
    result.records = m_received;
    m_sink.close(m_received, result.complete);
    if (m_received < 1) {
        result.appended = false;
        result.failure = result.aborted ? DownloadFailure::Aborted : DownloadFailure::NoRecords;
    }
}

DownloadResult downloadInto(SerialLink &link, const DirectoryRun &run, DownloadView &view, RecordSink &sink,
                            bool needsSlot)
{
    DownloadResult result;
    AppContext &ctx = link.ctx();
    trapErrors(ctx, "AdaptiveDownloadRun", [&] {
        result.expected = run.RunLength;
        result.failure = DownloadFailure::NoRoom;
        if (run.RunLength <= 0 || run.RunLength > kMaxRunRecords || (needsSlot && ctx.store.NumRuns >= kMaxRuns) ||
            run.position < 1 || run.position > kMaxDirectoryRuns)
            return;
        result.failure = DownloadFailure::NoConnection;
        if (link.ConnectToLogger() != LinkStatus::Connected)
            return;
        result.failure = DownloadFailure::Checksums;
        if (SetChecksumMode(link, 'Y') == ToggleResult::GaveUp) {
            link.DisconnectFromLogger();
            return;
        }
        if (ctx.flags.HardwareKM60)
            Pause(ctx, 0.2);
        view.setCaption(QStringLiteral("Downloading Run: ") + QString::number(run.position));
        const int32_t n = startPacketSize(GetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("PacketCount")));
        PacketLoop loop(link, run, view, sink, n);

        link.drop();
        link.command('s');
        if (ctx.flags.HardwareKM60)
            Pause(ctx, 0.1);
        link.sendByte(uint8_t(n));
        if (ctx.logging())
            ctx.DebugLog(QStringLiteral("Serial: Chr(") + QString::number(n) + QStringLiteral(")"));
        if (ctx.flags.HardwareKM60)
            Pause(ctx, 0.1);
        result.failure = DownloadFailure::NoSizeReply;
        if (!link.WaitForSerialInput(1)) {
            link.DisconnectFromLogger();
            return;
        }
        link.drop();
        result.failure = DownloadFailure::NoRoom;
        if (!loop.appendRun()) {
            link.DisconnectFromLogger();
            return;
        }
        link.command('M');
        if (ctx.flags.HardwareKM60)
            Pause(ctx, 0.1);
        link.sendByte(uint8_t(run.position - 1));
        if (ctx.logging())
            ctx.DebugLog(QStringLiteral("Serial: chr(") + QString::number(run.position - 1) + QStringLiteral(")"));
        if (ctx.flags.HardwareKM60)
            Pause(ctx, 0.1);
        result = loop.receive();
        link.DisconnectFromLogger();
    });
    return result;
}

} // namespace

int32_t startPacketSize(float stored)
{
    const double n = std::isfinite(stored) ? kv::RoundHalfEven(stored) : 0;
    if (n < kMinPacketSize || n > kMaxPacketSize)
        return kMaxPacketSize;
    const auto size = static_cast<int32_t>(n);
    return isCommandLetter(size) ? size - 1 : size;
}

DownloadResult AdaptiveDownloadRun(SerialLink &link, const DirectoryRun &run, DownloadView &view)
{
    StoreSink sink(link.ctx());
    return downloadInto(link, run, view, sink, true);
}

DownloadResult AdaptiveDownloadRun(SerialLink &link, const DirectoryRun &run, DownloadView &view, QByteArray &records)
{
    records.clear();
    AsideSink sink(records);
    return downloadInto(link, run, view, sink, false);
}
