#pragma once

#include "runfiles/TaggedValue.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class AppContext;
class MenuControls;

// User graphs (module UserGraphs): the set-up of an XY graph or bar chart
// window kept under a name of the user's in <family>_GraphDefs.cfg, listed
// in the Results menu and opened again as a new window.
//
// The file is a run of 128-byte records, each holding one TaggedValue at its
// start and zeros after it, with no header or count. A graph is 203 records:
// the start marker text, its kind (integer 1 XY graph, 2 bar chart), its name
// (text) and the window's 200-value view block. A record is taken for a
// start marker by its text alone, wherever it stands, so no stored text may
// be the marker.
namespace graphs {

constexpr int kGraphDefRecordBytes = 128;
// Text bytes a record holds after its type word and length.
constexpr int kGraphDefTextBytes = kGraphDefRecordBytes - 4;
constexpr int kGraphDefBlockValues = 200;
constexpr int kGraphDefRecords = 3 + kGraphDefBlockValues;
constexpr int32_t kMaxUserGraphs = 25;
// Records a scan reads while searching for markers: 25 graphs and one more.
constexpr int32_t kMarkerScanLimit = kMaxUserGraphs * kGraphDefRecords + 1;
constexpr int16_t kUserGraphXY = 1;
constexpr int16_t kUserGraphBarChart = 2;

inline const QString kGraphStartMarker = QStringLiteral("This Is The Start Of A New Graph!");

// The notices of storing and removing.
inline const QString kGraphExistsNotice = QStringLiteral("The graph already exists, please enter a unique name");
QString maximumGraphsNotice(); // "The maximum number of 25 user defined graphs has aleady been reached"
inline const QString kGraphsNotSavedNotice = QStringLiteral("The user graph definitions could not be saved");
inline const QString kGraphTextTooLongNotice =
    QStringLiteral("The graph name or one of its titles is too long to be stored");
inline const QString kGraphTitleIsMarkerNotice = QStringLiteral("A title of this graph cannot be stored");
inline const QString kNoUserGraphsNotice = QStringLiteral("There are no user graph defined");

// ---- The file as bytes ----

// Records in a file of that many bytes; a last record cut short counts.
int32_t graphDefRecordCount(const QByteArray &file);
// The value at the start of a record (zeros past the end of the file). A text
// length past its record is cut to the record; an unknown type word gives
// nothing.
std::optional<runfile::TaggedValue> graphDefValue(const QByteArray &file, int32_t record);
// A record holding exactly one value, zero-filled. The value must fit.
QByteArray graphDefRecord(const runfile::TaggedValue &value);

// One graph as the marker scan finds it.
struct StoredGraph {
    int32_t markerRecord = 0;                  // its start marker, counted from 0
    std::optional<runfile::TaggedValue> type;  // nothing when the record is damaged
    QByteArray name;                           // as stored, 8-bit
    QString nameText() const;
    // The kind as a number: 1, 2, or 0 for anything else.
    int16_t kind() const;
};

struct GraphScan {
    std::vector<StoredGraph> graphs; // in file order; a search by name stops at its graph
    bool found = false;              // the search by name met its graph (the last in graphs)
    bool ranOut = false;             // the last search found no marker
};

// The marker scan: records are read from the first while any are left and
// fewer than kMarkerScanLimit have been read while searching; after each
// marker the next two records are the kind and the name, uncounted. With a
// name (as stored) the scan stops at the first graph of that name.
GraphScan scanGraphDefs(const QByteArray &file, const std::optional<QByteArray> &wanted = std::nullopt);

// The definitions file read a record at a time as a scan reaches it, so a
// scan that stops early costs no more than what it found, whatever the
// size of the file. A file that cannot be opened has no records; a record
// that cannot be read reads as zeros.
class GraphDefFile {
public:
    explicit GraphDefFile(const QString &path);
    int32_t recordCount() const { return m_records; }
    // Record `index` (from 0), zero-filled past the end of the file.
    QByteArray record(int32_t index);
    // The records read from the file so far.
    int32_t recordsRead() const { return m_recordsRead; }

private:
    QFile m_file;
    int32_t m_records = 0;
    int32_t m_recordsRead = 0;
};

// The marker scan over the file itself, as the one over bytes, stopping
// once maxGraphs graphs are found.
GraphScan scanGraphDefs(GraphDefFile &file, int32_t maxGraphs);

// One past the last record of the graph whose marker is at that record: the
// next marker, or the end of the file (past it when the file ends inside the
// graph's kind and name).
int32_t graphEndRecord(const QByteArray &file, int32_t markerRecord);
// The view block of a graph: the values after its name up to its end, at
// most 200; nothing when one of them has an unknown type word.
std::optional<std::vector<runfile::TaggedValue>> graphBlock(const QByteArray &file, const StoredGraph &graph);

// Why a graph cannot be stored: a text longer than a record holds, or a text
// of its block that reads as a start marker. Empty when it can be.
QString storeRefusal(const QString &name, const std::vector<runfile::TaggedValue> &block);
// The 203 records of one graph.
QByteArray graphRecords(int16_t kind, const QString &name, const std::vector<runfile::TaggedValue> &block);
// The file with a graph added at its end; a last record cut short is filled
// out first, so the graph starts on a record.
QByteArray withGraphAppended(const QByteArray &file, const QByteArray &graph);
// The file without the first graph of that name (as stored): its marker,
// kind, name and every record up to the next marker or the end. Every other
// byte stays as it was. Nothing when no graph has the name.
std::optional<QByteArray> withGraphRemoved(const QByteArray &file, const QByteArray &name);

// ---- The module ----

// -1 when a graph of that name is stored; otherwise the scan's searches (the
// stored graphs plus one), 0 when the file does not exist.
int32_t CheckGraphExists(AppContext &ctx, const QString &name);

// Results > Define User Graph: asks for a name and stores the graph window
// (kind 1) or bar chart window (kind 2) of that slot at the end of the file;
// the menu list is rebuilt whatever happened.
void AddUserGraph(AppContext &ctx, int32_t slot, int16_t kind);

// Rebuilds the menu list mnuUserGraphs from the file: element k the k-th
// graph's name, the separator (element 0) shown once a graph is listed. The
// second form rebuilds the main window's menus.
void RefreshUserGraphMenus(AppContext &ctx, MenuControls &menus);
void RefreshUserGraphMenus(AppContext &ctx);

// Opens the stored graph of that name in a new window in the first free slot
// of its list, with the stored settings, and draws it. An unknown name or
// kind, or a block that cannot be read, opens nothing.
void GenerateUserGraph(AppContext &ctx, const QString &name);

// The remove dialog's logic (frmDeleteUserGraph): one row per stored graph.
class DeleteUserGraph {
public:
    explicit DeleteUserGraph(AppContext &ctx) : m_ctx(ctx) {}

    // Lists the stored graphs; with none it gives the notice and returns
    // false (the dialog closes before it shows).
    bool Form_Load();
    // The names of rows 1 to N (index 0 is row 1).
    const QStringList &names() const { return m_names; }
    // Removes the graph of row `index` (1 to N) from the file.
    void DeleteUserGraphBtn_Click(int index);

private:
    AppContext &m_ctx;
    QStringList m_names;
    std::vector<QByteArray> m_stored; // the names as stored
};

// The dialog's places in twips. Rows lie 480 apart from the templates' places.
struct DeleteUserGraphLayout {
    static constexpr int kClientWidth = 3465;
    static constexpr int kLabelLeft = 120, kLabelWidth = 2415, kLabelHeight = 255;
    static constexpr int kButtonLeft = 2640, kButtonWidth = 735, kButtonHeight = 375;
    static constexpr int kCancelLeft = 1260, kCancelWidth = 975, kCancelHeight = 375;
    static int labelTop(int row) { return row * 480 - 240; }
    static int buttonTop(int row) { return row * 480 - 360; }
    static int cancelTop(int rows) { return rows * 480 + 480; }
    // Caption bar and borders included.
    static int outerHeight(int rows) { return rows * 480 + 1480; }
};

// Fills the user graph hooks of the core (AddUserGraph, the menu list and
// opening a stored graph).
void installUserGraphHooks(AppContext &ctx);

} // namespace graphs
