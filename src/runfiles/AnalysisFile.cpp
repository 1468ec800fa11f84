#include "runfiles/AnalysisFile.h"

#include "runfiles/FileOpSupport.h"

#include "common/BinaryIO.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/Refresh.h"
#include "runfiles/AnalysisWindows.h"
#include "runfiles/PackedRecords.h"
#include "runfiles/RunFileFormat.h"
#include "runfiles/SaveDataOps.h"
#include "runfiles/TaggedValue.h"
#include "runfiles/ViewBlocks.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace runfile;

namespace {

const QString kLoadError = QStringLiteral("There maybe an error loading the file");

constexpr int kPaddingTexts = 200;

// Writes the file in stages through QSaveFile: the small items gathered in a
// buffer, the raw data and the sample columns straight from the store. Any
// failed write cancels the whole file.
class FileSink {
public:
    explicit FileSink(const QString &path) : m_file(path) { m_ok = m_file.open(QIODevice::WriteOnly); }

    BinaryWriter &buffer() { return m_buffer; }

    void bulk(const void *data, int64_t n)
    {
        flush();
        put(static_cast<const char *>(data), n);
    }

    void zeros(int64_t n)
    {
        static const std::vector<char> kZeros(1 << 16, 0);
        flush();
        while (n > 0) {
            const int64_t step = std::min<int64_t>(n, int64_t(kZeros.size()));
            put(kZeros.data(), step);
            n -= step;
        }
    }

    bool commit()
    {
        flush();
        if (!m_ok) {
            m_file.cancelWriting();
            return false;
        }
        return m_file.commit();
    }

private:
    void flush()
    {
        if (m_buffer.size() == 0)
            return;
        const QByteArray bytes = m_buffer.take();
        put(bytes.constData(), bytes.size());
    }

    void put(const char *data, int64_t n)
    {
        while (m_ok && n > 0) {
            const qint64 done = m_file.write(data, n);
            if (done <= 0) {
                m_ok = false;
                return;
            }
            data += done;
            n -= done;
        }
    }

    QSaveFile m_file;
    BinaryWriter m_buffer;
    bool m_ok = false;
};

// Maps in the pages of a range with one call rather than one fault per page,
// which is far cheaper where faults are costly (under virtualisation). A
// kernel without it leaves the faults to do the same work.
void prefault(const void *data, int64_t n, bool forWrite)
{
#if defined(MADV_POPULATE_READ) && defined(MADV_POPULATE_WRITE)
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const size_t length = static_cast<size_t>(n) + (reinterpret_cast<uintptr_t>(data) - start);
    if (n > 0)
        madvise(reinterpret_cast<void *>(start), length, forWrite ? MADV_POPULATE_WRITE : MADV_POPULATE_READ);
#else
    (void)data; (void)n; (void)forWrite;
#endif
}

// A file's bytes for reading: mapped into memory when possible, so the large
// arrays are copied once, from the file into the store.
class FileBytes {
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = m_file.size();
        if (size > 0) {
            if (const uchar *p = m_file.map(0, size)) {
                prefault(p, size, false);
                m_bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(p), size);
                return true;
            }
        }
        m_bytes = m_file.readAll();
        return m_file.error() == QFileDevice::NoError;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QFile m_file;
    QByteArray m_bytes;
};

void writeBound(BinaryWriter &w, int64_t bound) { SaveValFile(TaggedValue::fromInt32(static_cast<int32_t>(bound)), w); }

// A bound or count stored as a TaggedValue; nothing when it is damaged.
std::optional<int32_t> readBound(BinaryReader &r)
{
    const auto v = LoadValFile(r);
    if (!v)
        return std::nullopt;
    std::optional<int32_t> out;
    skipErrors([&] { out = v->toInt32(); });
    return out;
}

// Columns of the stored sample matrix: one per active channel 1..201, and
// the no-data column.
int32_t storedColumns(const std::array<VarTableEntry, ch::Count> &table)
{
    return 1 + static_cast<int32_t>(std::count_if(table.begin() + 1, table.end(),
                                                  [](const VarTableEntry &e) { return e.Active; }));
}

void writeStore(const AppContext &ctx, FileSink &sink)
{
    const RunStore &s = ctx.store;
    BinaryWriter &w = sink.buffer();
    w.i32(kMagic);
    w.i32(analysisCodeFor(ctx.flags));
    w.i32(s.NumRuns);
    for (const RunRecord &run : s.RunInfo)
        writeRunRecord(w, run);

    const RawBytes &raw = s.RawData;
    const int64_t rawUpper = raw.upper();
    writeBound(w, rawUpper);
    if (raw.layout() == RawLayout::Records) {
        // Column k holds byte k of records 0..U.
        const int64_t rows = rawUpper + 1;
        QByteArray blocks(static_cast<qsizetype>(8 * rows), Qt::Uninitialized);
        char *columns[8];
        for (int k = 0; k < 8; ++k)
            columns[k] = blocks.data() + k * rows;
        rowsToColumns(reinterpret_cast<const char *>(raw.data()), rows, columns);
        sink.bulk(blocks.constData(), blocks.size());
    } else {
        sink.bulk(raw.data(), raw.byteCount());
    }

    for (const VarTableEntry &e : ctx.vars.VarTable)
        writeVarTableEntry(w, e);

    if (s.SummaryRunList.empty()) {
        writeBound(w, 0);
        writeSummaryRun(w, SummaryRun{});
    } else {
        writeBound(w, int64_t(s.SummaryRunList.size()) - 1);
        for (const SummaryRun &run : s.SummaryRunList)
            writeSummaryRun(w, run);
    }

    // Always as many columns as the reader will expect from the channel
    // table, whatever shape the matrix has while no run is loaded.
    const SampleMatrix &m = s.RunData;
    const int32_t lastRow = m.lastRow();
    const int64_t columnBytes = (int64_t(lastRow) + 1) * int64_t(sizeof(float));
    writeBound(w, lastRow);
    const int32_t columns = storedColumns(ctx.vars.VarTable);
    for (int32_t c = 0; c < columns; ++c) {
        if (c < m.columns())
            sink.bulk(m.column(c), columnBytes);
        else
            sink.zeros(columnBytes);
    }

    for (const TrackMarker &marker : s.TrackMarkers)
        writeTrackMarker(w, marker);
    for (size_t j = 0; j < 3; ++j)
        for (size_t i = 0; i < s.MeasurementSelections.size(); ++i)
            w.i32(s.MeasurementSelections[i][j]);
    for (const MeasurementDef &d : s.MeasurementDefs)
        writeMeasurementDef(w, d);
    for (const HighlightedSection &h : s.HighlightedSections)
        writeHighlightedSection(w, h);
    w.f64(s.GpsOrigin.Longitude);
    w.f64(s.GpsOrigin.Latitude);
}

void writeTail(BinaryWriter &w)
{
    const TaggedValue empty = TaggedValue::fromText(QString());
    for (int i = 0; i < kPaddingTexts; ++i)
        SaveValFile(empty, w);
    w.i32(kMagic);
}

// Reads the store section of the file into the store, which ClearCurrentRun has
// just emptied. The large arrays go straight into place; the small tables are
// kept aside until the whole section has been read and checked. False when a
// count, bound or record is damaged or the memory cannot be had; the caller
// then clears the store again.
bool readStore(AppContext &ctx, BinaryReader &r)
{
    RunStore &s = ctx.store;
    r.i32(); // magic and hardware code: checked by the caller
    r.i32();
    const int32_t numRuns = r.i32();
    if (numRuns < 0 || numRuns > kMaxRuns)
        return false;
    std::array<RunRecord, 12> runs;
    for (RunRecord &run : runs)
        run = readRunRecord(r);

    // Raw data: rows of 8 bytes or a byte stream, as this build keeps them.
    const RawLayout layout = ctx.flags.streamLayout() ? RawLayout::Stream : RawLayout::Records;
    const int64_t unit = layout == RawLayout::Records ? 8 : 1;
    const auto rawUpper = readBound(r);
    if (!rawUpper || *rawUpper < 0 || !r.fits(int64_t(*rawUpper) + 1, unit))
        return false;
    s.RawData.reset(layout);
    if (!PreserveRawData(ctx, *rawUpper))
        return false;
    const int64_t rawRows = int64_t(*rawUpper) + 1;
    if (layout == RawLayout::Records) {
        const char *blocks = r.data().constData() + r.pos();
        const char *columns[8];
        for (int k = 0; k < 8; ++k)
            columns[k] = blocks + k * rawRows;
        columnsToRows(columns, rawRows, reinterpret_cast<char *>(s.RawData.data()));
        r.skip(8 * rawRows);
    } else {
        r.read(s.RawData.data(), rawRows);
    }

    std::array<VarTableEntry, ch::Count> table;
    for (VarTableEntry &e : table)
        e = readVarTableEntry(r);
    const int32_t numVars = storedColumns(table);
    // Every channel's column is an index into the sample matrix.
    if (std::any_of(table.begin(), table.end(),
                    [numVars](const VarTableEntry &e) { return e.Column < 0 || e.Column >= numVars; }))
        return false;
    ctx.vars.VarTable = table;
    ctx.vars.NumVars = numVars;

    const auto summaryUpper = readBound(r);
    if (!summaryUpper || *summaryUpper < 0 || !r.fits(int64_t(*summaryUpper) + 1, kSummaryRunMinSize))
        return false;
    std::vector<SummaryRun> summaries;
    summaries.reserve(static_cast<size_t>(*summaryUpper) + 1);
    for (int32_t i = 0; i <= *summaryUpper; ++i) {
        auto run = readSummaryRun(r);
        if (!run)
            return false;
        summaries.push_back(std::move(*run));
    }

    const auto lastRow = readBound(r);
    const int64_t rows = lastRow ? int64_t(*lastRow) + 1 : 0;
    if (!lastRow || *lastRow < 0 || !r.fits(rows * numVars, sizeof(float)))
        return false;
    if (!PreserveRunData(ctx, *lastRow) || s.RunData.columns() != numVars)
        return false;
    for (int32_t c = 0; c < numVars; ++c) {
        prefault(s.RunData.column(c), rows * int64_t(sizeof(float)), true);
        r.readF32(s.RunData.column(c), rows);
    }

    std::array<TrackMarker, 101> markers;
    for (TrackMarker &marker : markers) {
        auto m = readTrackMarker(r);
        if (!m)
            return false;
        marker = std::move(*m);
    }
    std::array<std::array<int32_t, 3>, 7> selections{};
    for (size_t j = 0; j < 3; ++j)
        for (size_t i = 0; i < selections.size(); ++i)
            selections[i][j] = r.i32();
    std::array<MeasurementDef, 101> defs;
    for (MeasurementDef &d : defs)
        d = readMeasurementDef(r);
    std::array<HighlightedSection, 6> sections;
    for (HighlightedSection &h : sections)
        h = readHighlightedSection(r);
    GpsOriginPoint origin;
    origin.Longitude = r.f64();
    origin.Latitude = r.f64();
    if (r.truncated())
        return false;

    // The runs' rows and raw ranges must lie in the arrays just read.
    auto within = [](int32_t v, int64_t upper) { return v >= 0 && v <= upper; };
    for (int32_t i = 1; i <= numRuns; ++i) {
        const RunRecord &run = runs[static_cast<size_t>(i)];
        if (!within(run.RunStart, *lastRow) || !within(run.RunEnd, *lastRow) || !within(run.RawStart, *rawUpper) ||
            !within(run.RawEnd, *rawUpper))
            return false;
    }

    s.NumRuns = numRuns;
    s.RunInfo = std::move(runs);
    s.SummaryRunList = std::move(summaries);
    s.TrackMarkers = std::move(markers);
    s.MeasurementSelections = selections;
    s.MeasurementDefs = std::move(defs);
    s.HighlightedSections = sections;
    s.GpsOrigin = origin;
    return true;
}

// The stored activation of every channel becomes the program's setting, also
// after a restart. Unnamed channels have no key.
void writeActivationKeys(AppContext &ctx)
{
    for (int i = 1; i < ch::Count; ++i) {
        const VarTableEntry &e = ctx.vars.entry(i);
        if (!e.Name.isEmpty())
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, e.Name, e.Active ? -1.0f : 0.0f);
    }
}

// The padding and the end marker; false when either is not as written.
bool readTail(BinaryReader &r)
{
    for (int i = 0; i < kPaddingTexts; ++i)
        if (!LoadValFile(r))
            return false;
    return r.i32() == kMagic && !r.truncated();
}

} // namespace

bool SaveAllDataToFile(AppContext &ctx, const QString &FileName)
{
    bool saved = false;
    bool reported = false;
    trapErrors(ctx, "SaveAllDataToFile", [&] {
        if (!FileWriteable(ctx, FileName)) {
            NormOkOnly(ctx, kLocked);
            reported = true;
            return;
        }
        MainMenuLock lock(ctx);
        FileSink sink(FileName);
        writeStore(ctx, sink);
        writeAnalysisViews(sink.buffer(), collectAnalysisViews(ctx));
        writeTail(sink.buffer());
        saved = sink.commit();
    });
    if (!saved && !reported)
        NormOkOnly(ctx, kLocked);
    return saved;
}

bool LoadProcessedDataFromFile(AppContext &ctx, const QString &FileName)
{
    bool whole = false;
    trapErrors(ctx, "LoadProcessedDataFromFile", [&] {
        MainMenuLock lock(ctx);
        ctx.events().yield();
        FileBytes file;
        if (!file.open(FileName)) {
            NormOkOnly(ctx, kLoadError);
            return;
        }
        ClearCurrentRun(ctx, true);
        CheckInternalDataStillValid(ctx);

        BinaryReader r(file.bytes());
        bool storeRead = false;
        trapErrors(ctx, "LoadProcessedDataFromFile", [&] { storeRead = readStore(ctx, r); });
        if (!storeRead) {
            ClearCurrentRun(ctx, true);
            NormOkOnly(ctx, kLoadError);
            return;
        }
        writeActivationKeys(ctx);

        const AnalysisViewsRead views = readAnalysisViews(r);
        for (const QString &line : views.loadErrors)
            ctx.DebugLog(line);
        reopenAnalysisWindows(ctx, views.views);
        if (views.damaged || !readTail(r)) {
            NormOkOnly(ctx, kLoadError);
            return;
        }
        whole = true;
    });
    return whole;
}

void installAnalysisFileHooks(AppContext &ctx)
{
    ctx.hooks.SaveAnalysis = [](AppContext &c) { return SaveDataToFile(c, -1); };
    ctx.hooks.LoadAnalysisFile = LoadProcessedDataFromFile;
    ctx.hooks.SaveAnalysisFile = SaveAllDataToFile;
}
