#include "runfiles/AnalysisFile.h"

#include "runfiles/FileOpSupport.h"

#include "common/BinaryIO.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/MappedArray.h"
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
#include <cerrno>
#include <new>
#include <optional>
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
        // The tail may still sit in the file's own buffer, and commit() does
        // not see a failure to write it out.
        if (!m_ok || !m_file.flush()) {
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

// A file's bytes for reading. The check pass walks a mapping of the file,
// touching only the pages of the small tables it reads; the large arrays are
// then read with pread straight into the store's memory. So nothing holds
// the file's pages besides the page cache (the load's peak memory is about
// the store's), and no 4 KB page of the mapping is faulted in for them
// (tens of microseconds each under virtualisation).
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
                m_bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(p), size);
                return true;
            }
        }
        m_bytes = m_file.readAll();
        return m_file.error() == QFileDevice::NoError;
    }
    const QByteArray &bytes() const { return m_bytes; }

    // Reads n bytes at the given offset into `to` (pread: the position
    // stays); false when the file holds fewer (it changed since the check)
    // or cannot be read.
    bool readAt(int64_t offset, void *to, int64_t n)
    {
        char *out = static_cast<char *>(to);
        while (n > 0) {
            const ssize_t got = pread(m_file.handle(), out, static_cast<size_t>(n), static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            offset += got;
            n -= got;
        }
        return true;
    }

    // Reads the raw data's eight column blocks of the given rows, the first
    // at offset, into records (byte k of a record from block k), a stretch
    // of rows at a time through a buffer that stays in the processor's
    // cache, so the blocks are never held whole.
    bool readRecords(int64_t offset, int64_t rows, void *records)
    {
        constexpr int64_t kStretch = int64_t(1) << 15;
        MappedArray<char> buffer;
        if (!buffer.resize(static_cast<size_t>(8 * std::min(rows, kStretch))))
            throw std::bad_alloc();
        char *out = static_cast<char *>(records);
        for (int64_t first = 0; first < rows; first += kStretch) {
            const int64_t n = std::min(kStretch, rows - first);
            const char *columns[8];
            for (int k = 0; k < 8; ++k) {
                char *to = buffer.data() + k * n;
                if (!readAt(offset + k * rows + first, to, n))
                    return false;
                columns[k] = to;
            }
            columnsToRows(columns, n, out + 8 * first);
        }
        return true;
    }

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
        // Column k holds byte k of records 0..U. The blocks are built in
        // memory mapped the way the store's is, not page by page.
        const int64_t rows = rawUpper + 1;
        MappedArray<char> blocks;
        if (!blocks.resize(static_cast<size_t>(8 * rows)))
            throw std::bad_alloc();
        char *columns[8];
        for (int k = 0; k < 8; ++k)
            columns[k] = blocks.data() + k * rows;
        rowsToColumns(reinterpret_cast<const char *>(raw.data()), rows, columns);
        sink.bulk(blocks.data(), int64_t(blocks.size()));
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
// has just emptied: the large arrays read from the file straight into the
// store's own memory. False when their memory cannot be had or the file no
// longer holds them.
bool installStore(AppContext &ctx, const StoreSection &s, FileBytes &file)
{
    RunStore &st = ctx.store;
    const RawLayout layout = ctx.flags.streamLayout() ? RawLayout::Stream : RawLayout::Records;
    st.RawData.reset(layout);
    if (!PreserveRawData(ctx, s.rawUpper))
        return false;
    const int64_t rawRows = int64_t(s.rawUpper) + 1;
    char *raw = reinterpret_cast<char *>(st.RawData.data());
    if (layout == RawLayout::Records ? !file.readRecords(s.rawOffset, rawRows, raw)
                                     : !file.readAt(s.rawOffset, raw, rawRows))
        return false;

    ctx.vars.VarTable = s.table;
    ctx.vars.NumVars = s.numVars;
    if (!PreserveRunData(ctx, s.lastRow) || st.RunData.columns() != s.numVars)
        return false;
    const int64_t columnBytes = (int64_t(s.lastRow) + 1) * int64_t(sizeof(float));
    for (int32_t c = 0; c < s.numVars; ++c)
        if (!file.readAt(s.runDataOffset + c * columnBytes, st.RunData.column(c), columnBytes))
            return false;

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
        trapErrors(ctx, "LoadProcessedDataFromFile", [&] { installed = installStore(ctx, s, file); });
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
