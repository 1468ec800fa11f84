/*
 * Asks the device for its run directory, collects the reply until it is whole, and decodes it into
 * runs and list lines. CheckRunsAvailable pauses, drops stale input, sends 'N', and reads until
 * runDirectoryComplete accepts the bytes or a size or time bound ends the wait. decodeRunDirectory
 * turns each 13-byte record into a DirectoryRun, working out its end address, length, type and
 * optional GPS time. It then builds one list line per run that runLine can describe. Any reply
 * that is cut short or holds an impossible length yields RunCount -1.
 */
#include "comms/RunDirectory.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/GpsTimeText.h"
#include "core/Notices.h"

namespace {

QString runLine(const AppContext &ctx, const DirectoryRun &run)
{
    const QString n = QString::number(int64_t(run.RunNumber) + 1);
    const QString &t = run.timeText;
    const bool timed = !t.isEmpty();
    if (!ctx.flags.HardwareKM60) {
        // A TK40 run length is shown divided by 100 with two decimals: a RunLength of 250 reads
        // "2.50".
        const QString seconds = QString::number(run.RunLength / 100.0, 'f', 2);
        return QStringLiteral("Run: ") + n + QStringLiteral("  Duration: ") + seconds +
               (timed ? QStringLiteral(" seconds @ ") + t : QStringLiteral(" seconds.  "));
    }
    const auto summary = [&](const char *kind) {
        return QStringLiteral("Run: ") + n + QStringLiteral(" '") + QLatin1String(kind) +
               (timed ? QStringLiteral("' Run @") + t : QStringLiteral("' Run "));
    };
    // KM60 type 0 shows its record count, and types 3, 5 and 7 show a name. Any other type gives
    // an empty line, which decodeRunDirectory leaves out of the list.
    switch (run.RunType) {
    case 0:
        return QStringLiteral("Run: ") + n + QStringLiteral("  Continuous Run, ") + QString::number(run.RunLength) +
               (timed ? QStringLiteral(" samples @ ") + t : QStringLiteral(" samples"));
    case 3: return summary("Quarter Mile");
    case 5: return summary("Time Between Speeds");
    case 7: return summary("Time Over Distance");
    default: return {};
    }
}

} // namespace

const DirectoryRun *RunDirectory::at(int32_t position) const
{
    if (position < 1 || position > static_cast<int32_t>(runs.size()))
        return nullptr;
    return &runs[size_t(position - 1)];
}

bool runDirectoryComplete(const QByteArray &reply)
{
    const qsizetype b = reply.size();
    // A reply of 31 bytes is 2 × 13 + 5, so it is whole if its last 5 bytes are zero. A reply of
    // exactly 5 zero bytes is whole and holds no runs.
    if (b < kDirectoryEndSize || (b - kDirectoryEndSize) % kDirectoryRecordSize != 0)
        return false;
    for (qsizetype i = b - kDirectoryEndSize; i < b; ++i)
        if (reply[i] != 0)
            return false;
    return true;
}

RunDirectory decodeRunDirectory(const AppContext &ctx, const QByteArray &reply)
{
    RunDirectory dir;
    if (!runDirectoryComplete(reply)) {
        dir.RunCount = -1;
        return dir;
    }
    const bool meter = ctx.flags.HardwareKM60;
    // For 31 bytes this gives (31 − 5) / 13 = 2 runs.
    const int32_t count = int32_t((reply.size() - kDirectoryEndSize) / kDirectoryRecordSize);
    ctx.DebugLog(QString::number(count) + QStringLiteral(" found"));
    const auto *bytes = reinterpret_cast<const uint8_t *>(reply.constData());
    int32_t previousEnd = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const uint8_t *r = bytes + size_t(i - 1) * kDirectoryRecordSize;
        DirectoryRun run;
        run.position = i;
        run.RunType = meter ? r[4] : 0;
        run.RunNumber = r[0];
        // Bytes 1 to 3 are read high byte first: 0x01 0x02 0x03 gives 66051.
        run.EndAddress = (int32_t(r[1]) << 16) | (int32_t(r[2]) << 8) | r[3];
        // The first run's length is its end address. A later TK40 run gets the difference from the
        // previous end, so ends of 100 and 250 give lengths 100 and 150. A later KM60 run gets
        // EndAddress − RunNumber + 1.
        if (i == 1)
            run.RunLength = run.EndAddress;
        else if (meter)
            run.RunLength = run.EndAddress - run.RunNumber + 1;
        else
            run.RunLength = run.EndAddress - previousEnd;
        previousEnd = run.EndAddress;
        ctx.DebugLog(QStringLiteral("run ") + QString::number(i) + QStringLiteral(" type ") +
                     QString::number(run.RunType) + QStringLiteral(" byte 0 ") + QString::number(run.RunNumber) +
                     QStringLiteral(" end address ") + QString::number(run.EndAddress));
        // A nonzero type can only come from a KM60 record. Its length is fixed before the range
        // check, so it always passes.
        if (run.RunType != 0) {
            run.RunLength = 128;
            ctx.DebugLog(QStringLiteral("Non continious run, so length fixed to: 128"));
        }
        ctx.DebugLog(QStringLiteral("length ") + QString::number(run.RunLength));
        // One impossible run discards the whole directory, not just that record.
        if (run.RunLength <= 0 || run.RunLength > kMaxRunRecords) {
            // No run can be that long, or have no records: the addresses are damaged.
            ctx.DebugLog(QStringLiteral("run ") + QString::number(i) + QStringLiteral(" has an impossible length"));
            return RunDirectory{-1, {}, {}};
        }
        // A '?' at byte 6 marks a run without GPS time. Otherwise bytes 6 to 11 are read as
        // Latin-1 text and passed to ExtractGPSTime.
        if (r[6] != '?') {
            ctx.DebugLog(QStringLiteral("GPS time information found"));
            run.timeText = ExtractGPSTime(ctx, QString::fromLatin1(reinterpret_cast<const char *>(r + 6), 6));
        }
        dir.runs.push_back(run);
    }
    dir.RunCount = count;
    // Runs past position 255 stay in runs and in RunCount but get no list line.
    for (const DirectoryRun &run : dir.runs) {
        if (run.position > kMaxDirectoryRuns)
            break;
        const QString line = runLine(ctx, run);
        if (line.isEmpty())
            continue;
        ctx.DebugLog(QStringLiteral("add to list: ") + line);
        dir.lines.push_back(RunListLine{run.position, line});
    }
    return dir;
}

RunDirectory CheckRunsAvailable(SerialLink &link)
{
    // This -1 result stands if trapErrors catches a failure inside the lambda or any wait gives
    // up.
    RunDirectory dir{-1, {}, {}};
    AppContext &ctx = link.ctx();
    trapErrors(ctx, "CheckRunsAvailable", [&] {
        // Pausing and then dropping what is buffered keeps leftover bytes from an earlier exchange
        // out of the reply.
        Pause(ctx, 0.5);
        link.drop();
        link.command('N');
        // The reply is read in as many waits as it takes, and the whole of
        // it may take no longer than a wait for all its bytes would.
        const double asked = ctx.clock().monotonic();
        // The reply is at least the 5-byte end, so that many bytes are waited for first. The
        // ceiling counts from when 'N' was sent.
        if (!link.WaitForSerialInputUntil(kDirectoryEndSize, SerialLink::replyCeiling(asked, kDirectoryEndSize)))
            return;
        QByteArray reply = link.read();
        while (!runDirectoryComplete(reply)) {
            // Run numbers are one byte, so a longer reply is noise, not a directory.
            if (reply.size() > kMaxDirectoryReply ||
                !link.WaitForSerialInputUntil(1, SerialLink::replyCeiling(asked, reply.size() + 1)))
                return;
            reply += link.read();
        }
        dir = decodeRunDirectory(ctx, reply);
    });
    return dir;
}
