/*
 * Turns run files into device runs and builds the directory reply the simulated device sends.
 * runFromFile reads a file once, classifies it and takes one of two paths by its code.
 * endAddresses gives each run a 24-bit end address, and encodeDirectory packs those addresses into
 * fixed 13-byte records with each run's number, type and GPS time.
 */
#include "Runs.h"

#include "runfiles/RunFileFormat.h"

#include <QFile>
#include <algorithm>

namespace devsim {

namespace {

// Stores the reason only when the caller gave somewhere to put it.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

std::optional<Run> runFromFile(const QString &path, Kind kind, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("%1: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    const runfile::FileClass cls = runfile::classifyRunFile(bytes);
    // The raw code expected depends on the device: the logger takes TK40 raw files, any other kind
    // KM60 raw files.
    const int32_t rawCode = kind == Kind::TK40Logger ? runfile::TK40Raw : runfile::KM60Raw;
    Run run;
    if (cls.known() && cls.code == rawCode) {
        const runfile::RecordRun rec = runfile::readRecordRun(bytes);
        if (!rec.ok()) {
            fail(error, path + QStringLiteral(": damaged run file"));
            return std::nullopt;
        }
        run.records.reserve(8 + rec.records.size());
        // The 8-byte header row goes first, so a file of n records gives n + 1 records of 8 bytes.
        run.records.append(reinterpret_cast<const char *>(rec.rawHeader.data()), 8);
        run.records.append(rec.records);
        return run;
    }
    if (kind == Kind::KM60Meter && cls.known() && cls.code == runfile::KM60Summary) {
        const runfile::SummaryRunFile sum = runfile::readSummaryRunFile(bytes);
        if (!sum.ok()) {
            fail(error, path + QStringLiteral(": damaged summary run file"));
            return std::nullopt;
        }
        // Always 128 zeroed records with the file's bytes over them: a shorter file leaves zeros
        // at the end, and a longer one is cut at 1024 bytes.
        run.records = QByteArray(8 * kSummaryRunRecords, '\0');
        const std::vector<uint8_t> &data = sum.run.Data.items;
        const size_t n = std::min(static_cast<size_t>(run.records.size()), data.size());
        std::copy_n(data.begin(), n, run.records.begin());
        run.type = static_cast<uint8_t>(run.records[0]);
        return run;
    }
    fail(error, path + (kind == Kind::TK40Logger ? QStringLiteral(": not a TK40 raw run file")
                                                  : QStringLiteral(": not a KM60 raw or summary run file")));
    return std::nullopt;
}

std::optional<std::vector<int64_t>> endAddresses(Kind kind, const std::vector<Run> &runs)
{
    std::vector<int64_t> out;
    out.reserve(runs.size());
    int64_t address = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int64_t length = runs[i].recordCount();
        if (kind == Kind::TK40Logger) {
            address += length;
        } else {
            // A run with a negative number takes its position instead. Meter example: lengths 10
            // and 20 with numbers 1 and 2 give 10, then 20 + 2 - 1 = 21; logger example: lengths 3
            // and 5 give 3 and 8.
            const int number = runs[i].number >= 0 ? runs[i].number : static_cast<int>(i);
            address = i == 0 ? length : length + number - 1;
        }
        if (address < 0 || address > 0xFFFFFF)
            return std::nullopt;
        out.push_back(address);
    }
    return out;
}

QByteArray encodeDirectory(Kind kind, const std::vector<Run> &runs)
{
    const auto ends = endAddresses(kind, runs);
    QByteArray out;
    out.reserve(13 * static_cast<qsizetype>(runs.size()) + 5);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run &r = runs[i];
        // When the addresses do not fit, each record carries end address 0 instead of the
        // directory failing here.
        const int64_t end = ends ? (*ends)[i] : 0;
        char rec[13] = {};
        rec[0] = static_cast<char>(r.number >= 0 ? r.number : static_cast<int>(i));
        rec[1] = static_cast<char>(end >> 16);
        rec[2] = static_cast<char>(end >> 8);
        rec[3] = static_cast<char>(end);
        rec[4] = static_cast<char>(r.type);
        if (r.gpsTime.isEmpty())
            rec[6] = '?';
        else
            for (int k = 0; k < 6 && k < r.gpsTime.size(); ++k)
                rec[6 + k] = r.gpsTime[k];
        out.append(rec, 13);
    }
    out.append(5, '\0');
    return out;
}

} // namespace devsim
