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
#include <cstring>
#include <optional>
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

// The store section of an analysis file as the check pass finds it: the
// small tables read aside, the two large arrays only located in the file.
struct StoreSection {
    int32_t numRuns = 0;
    std::array<RunRecord, 12> runs;
    int32_t rawUpper = 0;
    int64_t rawOffset = 0; // the raw block
    std::array<VarTableEntry, ch::Count> table;
    int32_t numVars = 0;
    std::vector<SummaryRun> summaries;
    int32_t lastRow = 0;
    int64_t runDataOffset = 0; // the sample matrix, column by column
    std::array<TrackMarker, 101> markers;
    std::array<std::array<int32_t, 3>, 7> selections{};
    std::array<MeasurementDef, 101> defs;
    std::array<HighlightedSection, 6> sections;
    GpsOriginPoint origin;
};

// The whole file, checked: the store section, the window blocks, the padding
// and the end marker.
struct AnalysisContents {
    StoreSection store;
    AnalysisViewsRead views;
};

int64_t rawUnit(RawLayout layout) { return layout == RawLayout::Records ? 8 : 1; }

// Walks the store section: every count and bound against the bytes left, the
// channel columns against the matrix, the run table against the arrays. The
// large arrays are stepped over, not read, so nothing large is allocated.
bool walkStore(BinaryReader &r, RawLayout layout, StoreSection &s)
{
    r.i32(); // magic and hardware code: checked by the caller
    r.i32();
    s.numRuns = r.i32();
    if (s.numRuns < 0 || s.numRuns > kMaxRuns)
        return false;
    for (RunRecord &run : s.runs)
        run = readRunRecord(r);

    const int64_t unit = rawUnit(layout);
    const auto rawUpper = readBound(r);
    if (!rawUpper || *rawUpper < 0 || !r.fits(int64_t(*rawUpper) + 1, unit))
        return false;
    s.rawUpper = *rawUpper;
    s.rawOffset = r.pos();
    r.skip((int64_t(*rawUpper) + 1) * unit);

    for (VarTableEntry &e : s.table)
        e = readVarTableEntry(r);
    s.numVars = storedColumns(s.table);
    // Every channel's column is an index into the sample matrix, and the
    // columns follow the column rule, so no two channels write one column.
    ChannelTable stored;
    stored.VarTable = s.table;
    stored.NumVars = s.numVars;
    if (std::any_of(s.table.begin(), s.table.end(),
                    [&s](const VarTableEntry &e) { return e.Column < 0 || e.Column >= s.numVars; }) ||
        !stored.columnsAssigned())
        return false;

    const auto summaryUpper = readBound(r);
    if (!summaryUpper || *summaryUpper < 0 || !r.fits(int64_t(*summaryUpper) + 1, kSummaryRunMinSize))
        return false;
    s.summaries.reserve(static_cast<size_t>(*summaryUpper) + 1);
    for (int32_t i = 0; i <= *summaryUpper; ++i) {
        auto run = readSummaryRun(r);
        if (!run)
            return false;
        s.summaries.push_back(std::move(*run));
    }

    const auto lastRow = readBound(r);
    const int64_t rows = lastRow ? int64_t(*lastRow) + 1 : 0;
    if (!lastRow || *lastRow < 0 || !r.fits(rows * s.numVars, sizeof(float)))
        return false;
    s.lastRow = *lastRow;
    s.runDataOffset = r.pos();
    r.skip(rows * s.numVars * int64_t(sizeof(float)));

    for (TrackMarker &marker : s.markers) {
        auto m = readTrackMarker(r);
        if (!m)
            return false;
        marker = std::move(*m);
    }
    for (size_t j = 0; j < 3; ++j)
        for (size_t i = 0; i < s.selections.size(); ++i)
            s.selections[i][j] = r.i32();
    for (MeasurementDef &d : s.defs)
        d = readMeasurementDef(r);
    for (HighlightedSection &h : s.sections)
        h = readHighlightedSection(r);
    s.origin.Longitude = r.f64();
    s.origin.Latitude = r.f64();
    if (r.truncated())
        return false;

    // A run table out of order, overlapping or inconsistent would let the
    // next run appended overwrite the rows and raw data of another.
    if (!runTableLaidOut(s.runs, s.numRuns, s.lastRow, s.rawUpper))
        return false;
    // The slots after the last run carry nothing into a run appended later.
    for (size_t i = static_cast<size_t>(s.numRuns) + 1; i < s.runs.size(); ++i)
        s.runs[i] = RunRecord{};
    return true;
}

// The padding and the end marker; false when either is not as written.
bool readTail(BinaryReader &r)
{
    for (int i = 0; i < kPaddingTexts; ++i)
        if (!LoadValFile(r))
            return false;
    return r.i32() == kMagic && !r.truncated();
}

// The check pass over a whole file; nothing when any part of it is damaged.
std::optional<AnalysisContents> checkAnalysisFile(const QByteArray &bytes, RawLayout layout)
{
    BinaryReader r(bytes);
    AnalysisContents c;
    if (!walkStore(r, layout, c.store))
        return std::nullopt;
    c.views = readAnalysisViews(r);
    if (c.views.damaged || !readTail(r))
        return std::nullopt;
    return c;
}

// Puts a checked store section in place of the store, which ClearCurrentRun
// has just emptied: the large arrays straight from the file's bytes into the
// store's own memory. False when their memory cannot be had.
bool installStore(AppContext &ctx, const StoreSection &s, const QByteArray &bytes)
{
    RunStore &st = ctx.store;
    const RawLayout layout = ctx.flags.streamLayout() ? RawLayout::Stream : RawLayout::Records;
    st.RawData.reset(layout);
    if (!PreserveRawData(ctx, s.rawUpper))
        return false;
    const int64_t rawRows = int64_t(s.rawUpper) + 1;
    const char *raw = bytes.constData() + s.rawOffset;
    if (layout == RawLayout::Records) {
        const char *columns[8];
        for (int k = 0; k < 8; ++k)
            columns[k] = raw + k * rawRows;
        columnsToRows(columns, rawRows, reinterpret_cast<char *>(st.RawData.data()));
    } else {
        std::memcpy(st.RawData.data(), raw, static_cast<size_t>(rawRows));
    }

    ctx.vars.VarTable = s.table;
    ctx.vars.NumVars = s.numVars;
    if (!PreserveRunData(ctx, s.lastRow) || st.RunData.columns() != s.numVars)
        return false;
    const int64_t columnBytes = (int64_t(s.lastRow) + 1) * int64_t(sizeof(float));
    for (int32_t c = 0; c < s.numVars; ++c) {
        float *column = st.RunData.column(c);
        prefault(column, columnBytes, true);
        std::memcpy(column, bytes.constData() + s.runDataOffset + c * columnBytes, static_cast<size_t>(columnBytes));
    }

    st.NumRuns = s.numRuns;
    st.RunInfo = s.runs;
    st.SummaryRunList = s.summaries;
    st.TrackMarkers = s.markers;
    st.MeasurementSelections = s.selections;
    st.MeasurementDefs = s.defs;
    st.HighlightedSections = s.sections;
    st.GpsOrigin = s.origin;
    return true;
}

// The stored activation of every channel becomes the program's setting, also
// after a restart. Unnamed channels have no key. One rewrite of the file
// gives what a SetConfig per channel would.
void writeActivationKeys(AppContext &ctx)
{
    std::vector<ConfigSetting> keys;
    for (int i = 1; i < ch::Count; ++i) {
        const VarTableEntry &e = ctx.vars.entry(i);
        if (!e.Name.isEmpty())
            keys.push_back({e.Name, e.Active ? -1.0f : 0.0f});
    }
    SetConfigs(ctx, ctx.paths.AnalysisCfgPath, keys);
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
        // The whole file is checked before anything in memory changes, so a
        // damaged file leaves the user's runs as they were.
        FileBytes file;
        const RawLayout layout = ctx.flags.streamLayout() ? RawLayout::Stream : RawLayout::Records;
        std::optional<AnalysisContents> contents;
        if (file.open(FileName))
            trapErrors(ctx, "LoadProcessedDataFromFile", [&] { contents = checkAnalysisFile(file.bytes(), layout); });
        if (!contents) {
            NormOkOnly(ctx, kLoadError);
            return;
        }
        const StoreSection &s = contents->store;
        if (!storeCanGrowBy(ctx, (int64_t(s.rawUpper) + 1) * rawUnit(layout) +
                                     SampleMatrix::bytesFor(s.lastRow, s.numVars)))
            return;

        ClearCurrentRun(ctx, true);
        CheckInternalDataStillValid(ctx);
        bool installed = false;
        trapErrors(ctx, "LoadProcessedDataFromFile", [&] { installed = installStore(ctx, s, file.bytes()); });
        if (!installed) {
            ClearCurrentRun(ctx, true);
            NormOkOnly(ctx, kLoadError);
            return;
        }
        writeActivationKeys(ctx);
        for (const QString &line : contents->views.loadErrors)
            ctx.DebugLog(line);
        reopenAnalysisWindows(ctx, contents->views.views);
        whole = true;
    });
    return whole;
}

bool isWholeAnalysisFile(const QString &path, RawLayout layout)
{
    FileBytes file;
    bool whole = false;
    skipErrors([&] { whole = file.open(path) && checkAnalysisFile(file.bytes(), layout).has_value(); });
    return whole;
}

void installAnalysisFileHooks(AppContext &ctx)
{
    ctx.hooks.SaveAnalysis = [](AppContext &c) { return SaveDataToFile(c, -1); };
    ctx.hooks.LoadAnalysisFile = LoadProcessedDataFromFile;
    ctx.hooks.SaveAnalysisFile = SaveAllDataToFile;
}
