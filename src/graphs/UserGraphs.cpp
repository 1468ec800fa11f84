/*
 * Keeps user-defined graphs in one file of fixed-size records and lists them in a menu of the main
 * window. Each graph is a marker text record, a kind record and a name record, then the window's
 * view block, one value per record, up to the next marker; a scan walks the markers to list graphs
 * or to find one by its CP1252 name bytes. Adding reads the whole file, refuses a duplicate name,
 * too many graphs or a text no record can hold, and writes the file back with the graph appended.
 * Deleting writes it back with the graph cut out, and generating opens a window of the stored kind
 * and applies its block. The public entry points run under trapErrors and are installed as
 * AppContext hooks.
 */
#include "graphs/UserGraphs.h"

#include "common/BinaryIO.h"
#include "common/Cp1252.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/MainWindow.h"
#include "core/MenuModel.h"
#include "core/Notices.h"
#include "runfiles/ViewBlocks.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace graphs {

using runfile::TaggedValue;

namespace {

const QString kMenu = QStringLiteral("mnuUserGraphs");

// One record, zero-filled past the end of the file.
QByteArray recordAt(const QByteArray &file, int32_t record)
{
    // Zero-filled, so a negative index, a record past the end or the missing tail of a short last
    // record all read as zero bytes.
    QByteArray rec(kGraphDefRecordBytes, '\0');
    const qsizetype at = static_cast<qsizetype>(record) * kGraphDefRecordBytes;
    if (record >= 0 && at < file.size())
        std::memcpy(rec.data(), file.constData() + at,
                    static_cast<size_t>(std::min<qsizetype>(kGraphDefRecordBytes, file.size() - at)));
    return rec;
}

// The text bytes of a text record, its length cut to the record.
std::optional<QByteArray> recordTextBytes(const QByteArray &rec)
{
    BinaryReader r(rec);
    // A record opens with the value's 16-bit type tag; only text records have bytes to compare.
    if (r.i16() != TaggedValue::Text)
        return std::nullopt;
    // The stored length is cut to the text field, so a damaged length cannot read past it.
    const int n = std::min<int>(r.u16(), kGraphDefTextBytes);
    return r.bytes(n);
}

bool isMarkerRecord(const QByteArray &rec)
{
    // Compared as Latin-1 bytes in full, so a text that merely begins with the marker is no
    // marker.
    static const QByteArray marker = kGraphStartMarker.toLatin1();
    const std::optional<QByteArray> text = recordTextBytes(rec);
    return text && *text == marker;
}

bool isMarker(const QByteArray &file, int32_t record) { return isMarkerRecord(recordAt(file, record)); }

// Names and texts are stored, measured and compared in these CP1252 bytes.
QByteArray stored(const QString &text) { return cp1252::encode(text); }

// The value a record holds; a text's length is cut to the record.
std::optional<TaggedValue> recordValue(const QByteArray &rec)
{
    // Text records go through the length cut; any other value through LoadValFile, which may give
    // nothing.
    if (const std::optional<QByteArray> text = recordTextBytes(rec))
        return TaggedValue::fromText(cp1252::decode(*text));
    BinaryReader r(rec);
    return runfile::LoadValFile(r);
}

// The file's bytes in memory as the scan reads them.
class BytesRecords {
public:
    explicit BytesRecords(const QByteArray &file) : m_file(file) {}
    // A short last record counts as a whole one.
    int32_t recordCount() const { return graphDefRecordCount(m_file); }
    QByteArray record(int32_t index) const { return recordAt(m_file, index); }

private:
    const QByteArray &m_file;
};

// The marker scan over records from either source; it stops at the graph
// of the wanted name, or once maxGraphs graphs are found.
template <class Records>
GraphScan scanRecords(Records &records, const std::optional<QByteArray> &wanted, size_t maxGraphs)
{
    GraphScan scan;
    const int32_t count = records.recordCount();
    int32_t next = 0;
    int32_t counter = 0;
    // counter limits the records inspected while looking for markers over the whole scan, so a
    // large file without markers stops after kMarkerScanLimit reads; the kind and name reads are
    // not counted.
    while (next < count && counter < kMarkerScanLimit && scan.graphs.size() < maxGraphs) {
        bool found = false;
        while (!found && next < count && counter < kMarkerScanLimit) {
            found = isMarkerRecord(records.record(next));
            ++next;
            ++counter;
        }
        if (!found) {
            // Graphs found so far stay in the scan when no further marker turns up before the end
            // or the limit.
            scan.ranOut = true;
            break;
        }
        StoredGraph g;
        // next has moved one past the marker, so the kind is at next and the name at next + 1.
        g.markerRecord = next - 1;
        g.type = recordValue(records.record(next));
        const QByteArray nameRec = records.record(next + 1);
        // A text name is kept as its raw stored bytes; a name of another type is its value as
        // CP1252 text, and a failed conversion leaves the name empty.
        if (const std::optional<QByteArray> text = recordTextBytes(nameRec)) {
            g.name = *text;
        } else if (const std::optional<TaggedValue> v = recordValue(nameRec)) {
            skipErrors([&] { g.name = stored(v->toText()); });
        }
        // next now points at the first block record, which the following marker search reads
        // through.
        next += 2;
        scan.graphs.push_back(std::move(g));
        // A match is always the last graph of the scan, which callers take with graphs.back().
        if (wanted && scan.graphs.back().name == *wanted) {
            scan.found = true;
            break;
        }
    }
    return scan;
}

// The definitions file as read now. A file that exists but cannot be read is
// never written over: it may hold every graph the user kept.
struct DefsFile {
    bool exists = false;
    bool readable = false;
    QByteArray bytes;
};

// A missing file and an unreadable one both leave bytes empty; only readable tells them apart.
DefsFile readDefs(const AppContext &ctx)
{
    DefsFile f;
    f.exists = QFileInfo::exists(ctx.paths.GraphDefsPath);
    if (f.exists)
        f.readable = kv::readFileWhole(ctx.paths.GraphDefsPath, f.bytes).ok;
    return f;
}

bool writeDefs(const AppContext &ctx, const QByteArray &bytes)
{
    if (kv::writeFileWhole(ctx.paths.GraphDefsPath, bytes).ok)
        return true;
    // The notice is the only report of a failed write.
    NormOkOnly(ctx, kGraphsNotSavedNotice);
    return false;
}

struct GraphKind {
    const char *className;
    const char *kindLog;   // logged when a stored graph of this kind opens
    const char *saveLog;   // logged with the slot as the block is written
    const char *loadLog;   // logged as the block is read
    const char *loadError; // logged per padding value that is not the padding
};

const GraphKind *kindOf(int16_t kind)
{
    // Log texts and window class per kind; kind codes other than the two give nullptr and end the
    // caller.
    static const GraphKind xy{"frmGraphXY", "Graph was type xy graph", "Save XY Graph #", "loading xy graph data",
                              "Load error in LoadXYGraph"};
    static const GraphKind bar{"frmHistoGraph", "Graph was type histogram", "Save histogram #",
                               "loading histogram data", "Load error in LoadHistogram"};
    if (kind == kUserGraphXY)
        return &xy;
    if (kind == kUserGraphBarChart)
        return &bar;
    return nullptr;
}

WindowSlotList &listOf(AppContext &ctx, int16_t kind)
{
    return kind == kUserGraphXY ? ctx.windows.GraphWindows : ctx.windows.BarChartWindows;
}

// The view block of the window in that slot, nothing when none is there.
std::optional<std::vector<TaggedValue>> windowBlock(AppContext &ctx, int32_t slot, int16_t kind)
{
    const WindowSlotList &list = listOf(ctx, kind);
    if (slot < 1 || slot > list.count() || !list.slot(slot).Form)
        return std::nullopt;
    // The window hands its state as std::any; a state of another type than the kind expects gives
    // nothing.
    const std::any state = list.slot(slot).Form->viewState();
    if (kind == kUserGraphXY) {
        if (const auto *s = std::any_cast<runfile::GraphViewState>(&state))
            return runfile::graphBlockValues(*s);
    } else if (const auto *s = std::any_cast<runfile::BarChartViewState>(&state)) {
        return runfile::barChartBlockValues(*s);
    }
    return std::nullopt;
}

template <class State, class Read>
int applyBlock(ManagedWindow &win, const std::vector<TaggedValue> &values, Read read)
{
    // A value the window cannot take leaves its control as the window opened.
    State into;
    const std::any current = win.viewState();
    // Starts from the window's own state, so values the block reader cannot use keep the window's
    // current settings.
    if (const auto *s = std::any_cast<State>(&current))
        into = *s;
    auto block = read(values, into);
    win.applyViewState(block.state);
    // The count of padding values that were not the padding, logged by the caller.
    return block.badPadding;
}

void addUserGraph(AppContext &ctx, int32_t slot, int16_t kind)
{
    // A cancelled prompt reads as an empty name, which ends the add.
    const QString name = ctx.prompts()
                             .input(QStringLiteral("Please Enter A Name For This Graph"), QStringLiteral("Graph Name"),
                                    QString())
                             .value_or(QString());
    ctx.DebugLog(QStringLiteral("Adding User Graph : ") + name);
    if (name.isEmpty())
        return;
    // -1 means the name is stored already.
    if (CheckGraphExists(ctx, name) < 0) {
        NormOkOnly(ctx, kGraphExistsNotice);
        return;
    }
    // Without a match the count is graphs plus one, so kMaxUserGraphs stored graphs give one more
    // and are refused; with no file it is 0.
    if (CheckGraphExists(ctx, name) > kMaxUserGraphs) {
        NormOkOnly(ctx, maximumGraphsNotice());
        return;
    }
    const GraphKind *k = kindOf(kind);
    const std::optional<std::vector<TaggedValue>> block = windowBlock(ctx, slot, kind);
    // An unknown kind or a slot without a window or with a state of the wrong type ends the add
    // silently.
    if (!k || !block)
        return;
    // Checked before the file is read, so a refused graph writes nothing.
    if (const QString refusal = storeRefusal(name, *block); !refusal.isEmpty()) {
        NormOkOnly(ctx, refusal);
        return;
    }

    ctx.DebugLog(QStringLiteral("Open Graph Def Files"));
    const DefsFile file = readDefs(ctx);
    // An existing file that cannot be read is never replaced by one holding only the new graph.
    if (file.exists && !file.readable) {
        NormOkOnly(ctx, kGraphsNotSavedNotice);
        return;
    }
    ctx.DebugLog(QStringLiteral("Scan to end of file"));
    ctx.DebugLog(QStringLiteral("save the graph header"));
    ctx.DebugLog(QStringLiteral("save the graph data"));
    ctx.DebugLog(QString::fromLatin1(k->saveLog) + QString::number(slot));
    const QByteArray records = graphRecords(kind, name, *block);
    ctx.DebugLog(QStringLiteral("close the graph file and swap"));
    // The whole file is rewritten; with no file the new one holds just this graph.
    writeDefs(ctx, withGraphAppended(file.bytes, records));
}

void generateUserGraph(AppContext &ctx, const QString &name)
{
    ctx.DebugLog(QStringLiteral("Generate a user graph : ") + name);
    const DefsFile file = readDefs(ctx);
    ctx.DebugLog(QStringLiteral("search for graph name"));
    // The scan stops at the first graph of that name, so a later one with the same name is never
    // opened.
    const GraphScan scan = scanGraphDefs(file.bytes, stored(name));
    if (!scan.found) {
        ctx.DebugLog(QStringLiteral("Couldn't find a match for the desired graph name in the definition file"));
        return;
    }
    ctx.DebugLog(QStringLiteral("Graph information found!"));
    const StoredGraph &graph = scan.graphs.back();
    const GraphKind *k = kindOf(graph.kind());
    if (!k) {
        ctx.DebugLog(QStringLiteral("Couldn't find a match for the desired graph type in the definition file"));
        return;
    }
    ctx.DebugLog(QString::fromLatin1(k->kindLog));
    // One unreadable value anywhere in the block ends the open before any window is made.
    const std::optional<std::vector<TaggedValue>> block = graphBlock(file.bytes, graph);
    if (!block) {
        ctx.DebugLog(QStringLiteral("The stored block of the graph cannot be read"));
        return;
    }

    WindowSlotList &list = listOf(ctx, graph.kind());
    int32_t free = 0;
    // The free slot found here feeds only the log lines; the window's slot is taken by
    // OpenWindowInSlot.
    for (int32_t s = 1; s <= list.count() && free == 0; ++s)
        if (list.slot(s).Free)
            free = s;
    if (free > 0) {
        ctx.DebugLog(QStringLiteral("free graph element available: %1 : %2").arg(free).arg(list.count()));
        if (graph.kind() == kUserGraphXY)
            ctx.DebugLog(QStringLiteral("open new graph"));
    } else {
        ctx.DebugLog(QStringLiteral("new graph element created"));
    }
    const QString className = QString::fromLatin1(k->className);
    ManagedWindow *win = nullptr;
    // Made through the openWindow hook by class name; with no hook, or nullptr from it, win stays
    // null and nothing opens.
    OpenWindowInSlot(ctx, list, [&]() -> ManagedWindow * {
        if (ctx.hooks.openWindow)
            win = ctx.hooks.openWindow(ctx, className, ctx.windows.NewWindowIndex);
        return win;
    });
    if (!win)
        return;

    ctx.DebugLog(QString::fromLatin1(k->loadLog));
    const int bad = graph.kind() == kUserGraphXY
                        ? applyBlock<runfile::GraphViewState>(*win, *block, runfile::graphFromBlockValues)
                        : applyBlock<runfile::BarChartViewState>(*win, *block, runfile::barChartFromBlockValues);
    for (int i = 0; i < bad; ++i)
        ctx.DebugLog(QString::fromLatin1(k->loadError));
    // Redrawn only after the whole block has been applied.
    win->refresh();
}

} // namespace

QString maximumGraphsNotice()
{
    return QStringLiteral("The maximum number of ") + QString::number(kMaxUserGraphs) +
           QStringLiteral(" user defined graphs has aleady been reached");
}

// ---- The file as bytes ----

int32_t graphDefRecordCount(const QByteArray &file)
{
    // Rounds up: with records of R bytes, a file of 2R+1 bytes counts 3 records, the third read
    // zero-padded.
    return static_cast<int32_t>((file.size() + kGraphDefRecordBytes - 1) / kGraphDefRecordBytes);
}

std::optional<TaggedValue> graphDefValue(const QByteArray &file, int32_t record)
{
    return recordValue(recordAt(file, record));
}

QByteArray graphDefRecord(const TaggedValue &value)
{
    BinaryWriter w(kGraphDefRecordBytes);
    runfile::SaveValFile(value, w);
    QByteArray rec = w.take();
    // Pads with zeros to the record size, or cuts a longer encoding to it; storeRefusal keeps
    // texts within the text field.
    rec.resize(kGraphDefRecordBytes, '\0');
    return rec;
}

QString StoredGraph::nameText() const { return cp1252::decode(name); }

int16_t StoredGraph::kind() const
{
    // A missing kind, a failed conversion or an unknown code gives 0, which kindOf rejects.
    if (!type)
        return 0;
    int16_t k = 0;
    skipErrors([&] { k = type->toInt16(); });
    return k == kUserGraphXY || k == kUserGraphBarChart ? k : 0;
}

GraphScan scanGraphDefs(const QByteArray &file, const std::optional<QByteArray> &wanted)
{
    BytesRecords records(file);
    // No cap on graphs: the scan ends at the wanted name, at the file's end or at the scan limit.
    return scanRecords(records, wanted, SIZE_MAX);
}

GraphDefFile::GraphDefFile(const QString &path) : m_file(path)
{
    // Unbuffered, each record costs one seek and one read, and only the records the scan asks for
    // are read; a failed open skips the counting.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    const qint64 records = (m_file.size() + kGraphDefRecordBytes - 1) / kGraphDefRecordBytes;
    // Capped to the int32 range the scan's record indices use.
    m_records = static_cast<int32_t>(std::min<qint64>(records, INT32_MAX));
}

QByteArray GraphDefFile::record(int32_t index)
{
    QByteArray rec(kGraphDefRecordBytes, '\0');
    // Outside the counted records, zeros come back without touching the file or the read count.
    if (index < 0 || index >= m_records)
        return rec;
    ++m_recordsRead;
    // What a failed read or the file's end leaves of the record stays zero.
    if (m_file.seek(qint64(index) * kGraphDefRecordBytes))
        m_file.read(rec.data(), kGraphDefRecordBytes);
    return rec;
}

GraphScan scanGraphDefs(GraphDefFile &file, int32_t maxGraphs)
{
    // A negative maximum is 0, and the scan then returns empty without reading a record.
    return scanRecords(file, std::nullopt, size_t(std::max(maxGraphs, 0)));
}

int32_t graphEndRecord(const QByteArray &file, int32_t markerRecord)
{
    const int32_t records = graphDefRecordCount(file);
    int32_t r = markerRecord + 3; // the kind and name records are never taken for a marker
    // A graph ends at the next marker or at the file's end.
    while (r < records && !isMarker(file, r))
        ++r;
    return r;
}

std::optional<std::vector<TaggedValue>> graphBlock(const QByteArray &file, const StoredGraph &graph)
{
    const int32_t first = graph.markerRecord + 3;
    // Records past kGraphDefBlockValues before the next marker are not read into the block.
    const int32_t end = std::min(graphEndRecord(file, graph.markerRecord), first + kGraphDefBlockValues);
    std::vector<TaggedValue> values;
    for (int32_t r = first; r < end; ++r) {
        std::optional<TaggedValue> v = graphDefValue(file, r);
        // One value that cannot be read fails the whole block.
        if (!v)
            return std::nullopt;
        values.push_back(std::move(*v));
    }
    return values;
}

QString storeRefusal(const QString &name, const std::vector<TaggedValue> &block)
{
    // Measured in stored CP1252 bytes, the unit the record's text field holds.
    if (stored(name).size() > kGraphDefTextBytes)
        return kGraphTextTooLongNotice;
    bool marker = false;
    for (const TaggedValue &v : block) {
        if (v.type() != TaggedValue::Text)
            continue;
        const QByteArray text = stored(v.toText());
        if (text.size() > kGraphDefTextBytes)
            return kGraphTextTooLongNotice;
        // A text equal to the marker would start a new graph on reading and cut this block short;
        // a text that is too long is refused before this check.
        marker = marker || text == kGraphStartMarker.toLatin1();
    }
    return marker ? kGraphTitleIsMarkerNotice : QString();
}

QByteArray graphRecords(int16_t kind, const QString &name, const std::vector<TaggedValue> &block)
{
    QByteArray out;
    // Three header records plus one per value.
    out.reserve(static_cast<qsizetype>(3 + block.size()) * kGraphDefRecordBytes);
    out += graphDefRecord(TaggedValue::fromText(kGraphStartMarker));
    out += graphDefRecord(TaggedValue::fromInt16(kind));
    out += graphDefRecord(TaggedValue::fromText(name));
    for (const TaggedValue &v : block)
        out += graphDefRecord(v);
    return out;
}

QByteArray withGraphAppended(const QByteArray &file, const QByteArray &graph)
{
    QByteArray out = file;
    // Pads a short last record so the new marker starts on a record boundary: 2R+1 bytes become 3R
    // before the graph is added.
    out.resize(static_cast<qsizetype>(graphDefRecordCount(file)) * kGraphDefRecordBytes, '\0');
    out += graph;
    return out;
}

std::optional<QByteArray> withGraphRemoved(const QByteArray &file, const QByteArray &name)
{
    const GraphScan scan = scanGraphDefs(file, name);
    if (!scan.found)
        return std::nullopt;
    const int32_t marker = scan.graphs.back().markerRecord;
    // Cuts from the marker record to the next marker or the file's end; the graphs after it move
    // up by whole records.
    const qsizetype from = static_cast<qsizetype>(marker) * kGraphDefRecordBytes;
    const qsizetype to =
        std::min<qsizetype>(static_cast<qsizetype>(graphEndRecord(file, marker)) * kGraphDefRecordBytes, file.size());
    return file.left(from) + file.mid(to);
}

// ---- The module ----

int32_t CheckGraphExists(AppContext &ctx, const QString &name)
{
    ctx.DebugLog(QStringLiteral(" check tfor graph : ") + name);
    int32_t count = 0;
    bool found = false;
    if (FileExists(ctx, ctx.paths.GraphDefsPath)) {
        const GraphScan scan = scanGraphDefs(readDefs(ctx).bytes, stored(name));
        found = scan.found;
        // Meaningful only without a match, since a found scan stops early.
        count = static_cast<int32_t>(scan.graphs.size()) + 1;
    }
    if (found) {
        ctx.DebugLog(QStringLiteral("graph found!"));
        return -1;
    }
    ctx.DebugLog(QStringLiteral("graph couldn't be found"));
    return count;
}

void AddUserGraph(AppContext &ctx, int32_t slot, int16_t kind)
{
    // The menu list is rebuilt however the add ended, a failure let through
    // in development mode included.
    struct RefreshAtEnd {
        AppContext &ctx;
        // Runs when trapErrors returns or throws; a failure of the refresh itself is swallowed.
        ~RefreshAtEnd()
        {
            skipErrors([&] { RefreshUserGraphMenus(ctx); });
        }
    } refresh{ctx};
    trapErrors(ctx, "AddUserGraph", [&] { addUserGraph(ctx, slot, kind); });
}

void RefreshUserGraphMenus(AppContext &ctx, MenuControls &menus)
{
    trapErrors(ctx, "RefreshUserGraphMenus", [&] {
        ctx.DebugLog(QStringLiteral("Refresh user graph menu"));
        ctx.DebugLog(QStringLiteral("remove all graphs"));
        // Elements 1 to 25, and any more that may have been made.
        for (int k = 1;; ++k)
            if (!menus.removeElement(kMenu, k) && k >= kMaxUserGraphs)
                break;
        ctx.DebugLog(QStringLiteral("open the graph definition file"));
        // The menu lists the first graphs only, and reads no further than
        // they reach, whatever the size of the file.
        GraphDefFile file(ctx.paths.GraphDefsPath);
        // At most kMaxUserGraphs graphs, and only the records reaching them are read from disk.
        const GraphScan scan = scanGraphDefs(file, kMaxUserGraphs);
        ctx.DebugLog(QStringLiteral("start search of graph def file"));
        int k = 0;
        for (const StoredGraph &g : scan.graphs) {
            ++k;
            ctx.DebugLog(QStringLiteral("search def file for graph header"));
            ctx.DebugLog(QStringLiteral("read in graph information"));
            ctx.DebugLog(QStringLiteral("Add user graph ") + g.nameText() + QStringLiteral(" to menu"));
            // Element k is the kth graph in file order, counting from 1.
            menus.createElement(kMenu, k);
            menus.setElementCaption(kMenu, k, g.nameText());
            menus.setElementVisible(kMenu, k, true);
            // Element 0 is shown once any graph is listed.
            menus.setElementVisible(kMenu, 0, true);
        }
        if (scan.ranOut)
            ctx.DebugLog(QStringLiteral("search def file for graph header"));
    });
}

void RefreshUserGraphMenus(AppContext &ctx)
{
    // Nothing happens unless frmMain is loaded and offers MenuControls.
    if (auto *menus = dynamic_cast<MenuControls *>(ctx.windows.loaded(QStringLiteral("frmMain"))))
        RefreshUserGraphMenus(ctx, *menus);
}

void GenerateUserGraph(AppContext &ctx, const QString &name)
{
    trapErrors(ctx, "GenerateUserGraph", [&] { generateUserGraph(ctx, name); });
}

bool DeleteUserGraph::Form_Load()
{
    // Cleared first, so a failed read leaves both lists empty.
    m_names.clear();
    m_stored.clear();
    trapErrors(m_ctx, "Form_Load", [&] {
        if (!FileExists(m_ctx, m_ctx.paths.GraphDefsPath))
            return;
        for (const StoredGraph &g : scanGraphDefs(readDefs(m_ctx).bytes).graphs) {
            m_names << g.nameText();
            // The stored bytes are kept beside the shown name, so deleting matches the file
            // exactly and not the decoded text.
            m_stored.push_back(g.name);
        }
    });
    // No file, a failed read and a file without graphs all give the notice and false.
    if (!m_names.isEmpty())
        return true;
    NormOkOnly(m_ctx, kNoUserGraphsNotice);
    return false;
}

void DeleteUserGraph::DeleteUserGraphBtn_Click(int index)
{
    trapErrors(m_ctx, "DeleteUserGraphBtn_Click", [&] {
        // index counts from 1 in the list of names; anything outside it does nothing.
        if (index < 1 || index > m_names.size())
            return;
        const size_t row = static_cast<size_t>(index - 1);
        m_ctx.DebugLog(QStringLiteral("target graph to delete is ") + m_names[index - 1]);
        // Read afresh, so graphs added since Form_Load stay in the file.
        const DefsFile file = readDefs(m_ctx);
        if (!file.exists)
            return;
        if (!file.readable) {
            NormOkOnly(m_ctx, kGraphsNotSavedNotice);
            return;
        }
        // A graph no longer in the file (changed meanwhile) leaves it alone.
        if (const std::optional<QByteArray> rest = withGraphRemoved(file.bytes, m_stored[row]))
            writeDefs(m_ctx, *rest);
    });
}

void installUserGraphHooks(AppContext &ctx)
{
    // The hook passes the kind as int32_t; it is narrowed to the stored 16-bit code.
    ctx.hooks.AddUserGraph = [](AppContext &c, int32_t slot, int32_t kind) {
        AddUserGraph(c, slot, static_cast<int16_t>(kind));
    };
    ctx.hooks.RefreshUserGraphMenus = [](AppContext &c, MenuControls &menus) { RefreshUserGraphMenus(c, menus); };
    ctx.hooks.GenerateUserGraph = [](AppContext &c, const QString &name) { GenerateUserGraph(c, name); };
}

} // namespace graphs
