// Any bytes as the user graph definitions file. The marker scan finds, in
// file order, every record whose text is the start marker and that is not a
// graph's kind or name, with the name its third record holds, and a search
// by name stops at the first graph of that name. A graph's block is the
// values after its name up to the next marker, at most 200, and each value
// stored again reads back the same. Removing a graph takes exactly its
// records out, every other byte staying where it was relative to its
// neighbours, and the other graphs are found as before. A graph stored at
// the end (when it can be stored) is found after the others with its kind,
// name and block. The checks that count markers hold while the file is
// smaller than the scan's limit.
#include "FuzzSupport.h"

#include "graphs/UserGraphs.h"
#include "runfiles/ViewBlocks.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace graphs;
using runfile::TaggedValue;

constexpr qsizetype kRecord = kGraphDefRecordBytes;

bool isMarker(const QByteArray &file, int32_t record)
{
    const std::optional<TaggedValue> v = graphDefValue(file, record);
    return v && v->type() == TaggedValue::Text && v->toText() == kGraphStartMarker;
}

// The markers a scan without a limit finds.
std::vector<int32_t> markersOf(const QByteArray &file)
{
    std::vector<int32_t> markers;
    for (int32_t r = 0; r < graphDefRecordCount(file);)
        if (isMarker(file, r)) {
            markers.push_back(r);
            r += 3;
        } else {
            ++r;
        }
    return markers;
}

std::vector<int32_t> markersFound(const GraphScan &scan)
{
    std::vector<int32_t> out;
    for (const StoredGraph &g : scan.graphs)
        out.push_back(g.markerRecord);
    return out;
}

// The records a value and its stored-again reading give.
bool storesAgain(const TaggedValue &v)
{
    const QByteArray rec = graphDefRecord(v);
    const std::optional<TaggedValue> again = graphDefValue(rec, 0);
    return again && graphDefRecord(*again) == rec;
}

bool sameBlock(const std::vector<TaggedValue> &a, const std::vector<TaggedValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (graphDefRecord(a[i]) != graphDefRecord(b[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = fuzz::bytes(data, size);
    const int32_t records = graphDefRecordCount(file);
    const bool underLimit = records < kMarkerScanLimit;
    const GraphScan scan = scanGraphDefs(file);
    fuzz::require(!scan.found, "a scan without a name found one");

    int32_t previous = -3;
    for (const StoredGraph &g : scan.graphs) {
        fuzz::require(g.markerRecord >= previous + 3 && g.markerRecord < records && isMarker(file, g.markerRecord),
                      "a graph found where no marker stands");
        previous = g.markerRecord;
        const std::optional<TaggedValue> name = graphDefValue(file, g.markerRecord + 2);
        if (name && name->type() == TaggedValue::Text)
            fuzz::require(g.nameText() == name->toText(), "a graph's name is not its third record's text");
    }
    if (underLimit)
        fuzz::require(markersFound(scan) == markersOf(file), "the scan passed over a marker or took a name for one");

    // Searches by name: the first graph of each of the first names.
    for (size_t k = 0; k < scan.graphs.size() && k < 3; ++k) {
        const GraphScan search = scanGraphDefs(file, scan.graphs[k].name);
        fuzz::require(search.found && !search.graphs.empty(), "a stored name was not found");
        size_t first = 0;
        while (scan.graphs[first].name != scan.graphs[k].name)
            ++first;
        fuzz::require(search.graphs.size() == first + 1 &&
                          search.graphs.back().markerRecord == scan.graphs[first].markerRecord,
                      "a search by name did not stop at the first graph of the name");
    }

    // Blocks.
    for (size_t k = 0; k < scan.graphs.size() && k < 3; ++k) {
        const StoredGraph &g = scan.graphs[k];
        const int32_t end = graphEndRecord(file, g.markerRecord);
        fuzz::require(end >= g.markerRecord + 3 && (end >= records || isMarker(file, end)),
                      "a graph does not end at the next marker or the end of the file");
        if (const std::optional<std::vector<TaggedValue>> block = graphBlock(file, g)) {
            fuzz::require(int32_t(block->size()) == std::min(end - g.markerRecord - 3, kGraphDefBlockValues),
                          "a block of the wrong size");
            for (const TaggedValue &v : *block)
                fuzz::require(storesAgain(v), "a value of a block does not read back once stored");
        }
    }

    // Removal of one graph.
    if (!scan.graphs.empty()) {
        const StoredGraph &g = scan.graphs[size % scan.graphs.size()];
        const std::optional<QByteArray> rest = withGraphRemoved(file, g.name);
        fuzz::require(rest.has_value(), "a stored graph cannot be removed");
        // The first graph of that name goes.
        size_t gone = 0;
        while (scan.graphs[gone].name != g.name)
            ++gone;
        const int32_t from = scan.graphs[gone].markerRecord;
        const qsizetype cut = std::min(qsizetype(graphEndRecord(file, from)) * kRecord, file.size()) - from * kRecord;
        fuzz::require(rest->size() == file.size() - cut && rest->left(from * kRecord) == file.left(from * kRecord) &&
                          rest->mid(from * kRecord) == file.mid(from * kRecord + cut),
                      "a removal did not take out exactly the graph's records");
        if (underLimit) {
            std::vector<int32_t> expected;
            for (size_t k = 0; k < scan.graphs.size(); ++k)
                if (k != gone)
                    expected.push_back(scan.graphs[k].markerRecord - (k > gone ? int32_t(cut / kRecord) : 0));
            fuzz::require(markersFound(scanGraphDefs(*rest)) == expected, "a removal moved or lost another graph");
        }
    }

    // A graph stored at the end: the first one's name, kind and block, or a
    // new XY graph's.
    {
        QString name = QStringLiteral("Fuzz");
        int16_t kind = kUserGraphXY;
        std::vector<TaggedValue> block = runfile::graphBlockValues({});
        if (!scan.graphs.empty()) {
            const StoredGraph &g = scan.graphs.front();
            name = g.nameText();
            if (g.kind() != 0)
                kind = g.kind();
            if (const std::optional<std::vector<TaggedValue>> stored = graphBlock(file, g))
                block = *stored;
        }
        if (storeRefusal(name, block).isEmpty()) {
            const QByteArray added = withGraphAppended(file, graphRecords(kind, name, block));
            const int32_t at = records;
            fuzz::require(added.left(file.size()) == file && added.mid(file.size(), at * kRecord - file.size()) ==
                                                                  QByteArray(at * kRecord - file.size(), '\0'),
                          "storing a graph changed the file before it");
            fuzz::require(added.size() == (at + kGraphDefRecords - kGraphDefBlockValues + qsizetype(block.size())) * kRecord,
                          "a graph stored in other than its records");
            const bool lastWhole = scan.graphs.empty() || scan.graphs.back().markerRecord + 3 <= at;
            if (graphDefRecordCount(added) < kMarkerScanLimit && lastWhole) {
                const GraphScan after = scanGraphDefs(added);
                fuzz::require(after.graphs.size() == scan.graphs.size() + 1, "a stored graph was not found");
                const StoredGraph &g = after.graphs.back();
                fuzz::require(g.markerRecord == at && g.kind() == kind && g.nameText() == name,
                              "a stored graph is found otherwise than stored");
                const std::optional<std::vector<TaggedValue>> back = graphBlock(added, g);
                fuzz::require(back && sameBlock(*back, block), "a stored graph's block reads otherwise");
            }
        }
    }
    return 0;
}
