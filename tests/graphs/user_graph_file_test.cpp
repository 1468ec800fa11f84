#include "UserGraphBytes.h"

#include "graphs/UserGraphs.h"
#include "runfiles/ViewBlocks.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace graphs;
using namespace ugbytes;

namespace {

const QByteArray kMarker = "This Is The Start Of A New Graph!";

} // namespace

// One stored XY graph, every one of its 203 records written out by hand.
TEST(UserGraphFile, OneGraphIsTheRecordsOfTheByteExample)
{
    runfile::GraphViewState s;
    s.JoinPoints = true;
    s.ShowGrid = true;
    s.MaximumPoints = "5000";
    s.MainTitle = "Speed";
    s.Placement = {120, 240, 6000, 4500, runfile::StateMaximised};
    s.DispTrackMarkers = true;
    s.Series[0].SelYAxis = "Speed [kph]";
    s.Series[0].ActivateYAxis = true;
    s.Series[0].AutoMinY = true;
    s.Series[0].AxisRun = "2";
    s.Series[0].SelXAxis = "Time [s]";
    s.Series[0].AutoMaxX = true;

    QByteArray expected;
    expected += rec({0x08, 0x00, 0x21, 0x00}, kMarker);
    expected += rec({0x02, 0x00, 0x01, 0x00});                   // kind 1
    expected += rec({0x08, 0x00, 0x0B, 0x00}, "Speed trace");    // name
    for (bool on : {false, false, true, true, false, false, false})
        expected += check(on);
    expected += rec({0x08, 0x00, 0x04, 0x00}, "5000");
    expected += rec({0x08, 0x00, 0x05, 0x00}, "Speed");
    expected += rec({0x04, 0x00, 0x00, 0x00, 0xF0, 0x42}); // Left 120
    expected += rec({0x04, 0x00, 0x00, 0x00, 0x70, 0x43}); // Top 240
    expected += rec({0x04, 0x00, 0x00, 0x80, 0xBB, 0x45}); // Width 6000
    expected += rec({0x04, 0x00, 0x00, 0xA0, 0x8C, 0x45}); // Height 4500
    expected += rec({0x02, 0x00, 0x02, 0x00});             // maximised
    expected += check(false) + check(true);
    for (int i = 0; i < 5; ++i)
        expected += blank();
    expected += text("Speed [kph]") + check(true) + text("") + check(true) + text("") + check(false) + text("") +
                check(false) + text("") + text("") + text("2") + text("Time [s]") + text("") + check(false) +
                text("") + check(true) + text("") + check(false);
    for (int k = 1; k < 5; ++k)
        expected += text("") + check(false) + text("") + check(false) + text("") + check(false) + text("") +
                    check(false) + text("") + text("") + text("") + text("") + text("") + check(false) + text("") +
                    check(false) + text("") + check(false);
    for (int i = 0; i < 89; ++i)
        expected += blank();
    ASSERT_EQ(expected.size(), 203 * 128);

    const QByteArray written = graphRecords(kUserGraphXY, "Speed trace", runfile::graphBlockValues(s));
    ASSERT_EQ(written.size(), expected.size());
    for (int r = 0; r < 203; ++r)
        EXPECT_EQ(record(written, r).toHex(' '), record(expected, r).toHex(' ')) << "record " << r + 1;

    // The file reads back: the graph, its kind and the block as stored.
    const GraphScan scan = scanGraphDefs(expected, QByteArray("Speed trace"));
    ASSERT_TRUE(scan.found);
    EXPECT_EQ(scan.graphs.back().kind(), kUserGraphXY);
    const auto block = graphBlock(expected, scan.graphs.back());
    ASSERT_TRUE(block);
    const auto read = runfile::graphFromBlockValues(*block);
    EXPECT_EQ(read.state, s);
    EXPECT_EQ(read.badPadding, 0);
}

TEST(UserGraphFile, AppendingStartsOnARecordAndKeepsWhatWasThere)
{
    const QByteArray two = graphFile({"A", "B"});
    const QByteArray three = withGraphAppended(two, graph("C"));
    EXPECT_EQ(three.size(), 3 * 203 * 128);
    EXPECT_EQ(three.left(two.size()), two);
    EXPECT_EQ(names(three), QStringList({"A", "B", "C"}));

    // A last record cut short is filled out, so the new graph is found whole.
    const QByteArray cut = two.left(two.size() - 100);
    const QByteArray mended = withGraphAppended(cut, graph("C"));
    EXPECT_EQ(mended.size(), 3 * 203 * 128);
    EXPECT_EQ(mended.left(cut.size()), cut);
    EXPECT_EQ(names(mended), QStringList({"A", "B", "C"}));
}

// Damaged files: the scan reads what fits and never reads past a record.
TEST(UserGraphFile, ScanOfDamagedFiles)
{
    QByteArray unknownType = graphFile({"A", "B"});
    unknownType[10 * 128] = 0x63; // a block value of A with type 99
    QByteArray longText = graphFile({"A", "B"});
    longText[2 * 128 + 2] = char(0xFF); // A's name claims 65535 bytes
    longText[2 * 128 + 3] = char(0xFF);
    const QByteArray leading = QByteArray(7 * 128, '\x01') + graphFile({"A"});
    const QByteArray cutShort = graphFile({"A", "B"}).left((203 + 10) * 128 + 5); // B's block cut in a record
    QByteArray oddKind = graphFile({"A"});
    oddKind.replace(128, 128, rec({0x02, 0x00, 0x07, 0x00}));

    struct Case {
        const char *what;
        QByteArray file;
        QStringList names;
        bool blockOfFirst; // whether the first graph's block reads
    };
    const Case cases[] = {
        {"unknown type word in a block", unknownType, {"A", "B"}, false},
        {"text length past its record", longText, {"A" + QString(123, QChar(0)), "B"}, true},
        {"records before the first marker", leading, {"A"}, true},
        {"last record cut short", cutShort, {"A", "B"}, true},
        {"unknown kind", oddKind, {"A"}, true},
        {"empty file", {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GraphScan scan = scanGraphDefs(c.file);
        QStringList found;
        for (const StoredGraph &g : scan.graphs)
            found << g.nameText();
        EXPECT_EQ(found, c.names);
        if (!scan.graphs.empty())
            EXPECT_EQ(graphBlock(c.file, scan.graphs.front()).has_value(), c.blockOfFirst);
    }
    EXPECT_EQ(scanGraphDefs(oddKind).graphs.front().kind(), 0);
    const auto cutBlock = graphBlock(cutShort, scanGraphDefs(cutShort).graphs.back());
    ASSERT_TRUE(cutBlock);
    EXPECT_EQ(cutBlock->size(), 8u); // seven whole values and the one cut short
}

// The scan stops after 5076 records read while searching: 25 graphs always
// fit, and a graph that lies further on is not listed.
TEST(UserGraphFile, ScanLimit)
{
    QByteArray file;
    for (int i = 1; i <= 25; ++i)
        file += graph(QStringLiteral("G%1").arg(i));
    EXPECT_EQ(scanGraphDefs(file).graphs.size(), 25u);

    const QByteArray beyond = QByteArray(kMarkerScanLimit * 128, '\0') + graph("Late");
    EXPECT_TRUE(scanGraphDefs(beyond).graphs.empty());
    const QByteArray atTheLimit = QByteArray((kMarkerScanLimit - 1) * 128, '\0') + graph("Last");
    EXPECT_EQ(names(atTheLimit), QStringList{"Last"});
}

// The scan for the menu reads the file itself, a record at a time, and
// stops at the last graph the menu lists: a file of 5,000 graphs costs what
// its first 25 do. It finds what the scan over the bytes finds.
TEST(UserGraphFile, MenuScanReadsNoFurtherThanItsGraphs)
{
    TempDir dir;
    QByteArray full;
    for (int i = 1; i <= 30; ++i)
        full += graph(QStringLiteral("G%1").arg(i));
    const QByteArray shortTail = graphFile({"A", "B"}).left((203 + 10) * 128 + 5);
    struct Case {
        const char *what;
        QByteArray file;
        int32_t graphs;      // listed with a limit of 25
        int32_t recordsRead; // read from the file for them
    };
    const Case cases[] = {
        {"5,000 graphs without blocks", smallGraphs(5000), 25, 25 * 3},
        {"30 whole graphs", full, 25, 24 * 203 + 3},
        {"a graph cut short", shortTail, 2, 203 + 10 + 1}, // every record once, to the one cut short
        {"empty", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GraphDefFile file(dir.write("defs.cfg", c.file));
        const GraphScan scan = scanGraphDefs(file, kMaxUserGraphs);
        EXPECT_EQ(int32_t(scan.graphs.size()), c.graphs);
        EXPECT_EQ(file.recordsRead(), c.recordsRead);
        GraphScan inMemory = scanGraphDefs(c.file);
        inMemory.graphs.resize(std::min<size_t>(inMemory.graphs.size(), kMaxUserGraphs));
        ASSERT_EQ(scan.graphs.size(), inMemory.graphs.size());
        for (size_t g = 0; g < scan.graphs.size(); ++g) {
            EXPECT_EQ(scan.graphs[g].name, inMemory.graphs[g].name);
            EXPECT_EQ(scan.graphs[g].markerRecord, inMemory.graphs[g].markerRecord);
            EXPECT_EQ(scan.graphs[g].kind(), inMemory.graphs[g].kind());
        }
    }
    GraphDefFile missing(dir.file("none.cfg"));
    EXPECT_TRUE(scanGraphDefs(missing, kMaxUserGraphs).graphs.empty());
    EXPECT_EQ(missing.recordsRead(), 0);
}

TEST(UserGraphFile, RemovalTakesOneGraphAndKeepsEveryOtherByte)
{
    const QByteArray a = graph("A"), b = graph("B"), c = graph("C", kUserGraphBarChart);
    const QByteArray lead = QByteArray(3 * 128, '\x05');

    EXPECT_EQ(withGraphRemoved(a, "A"), QByteArray()); // the only graph: an empty file
    EXPECT_EQ(withGraphRemoved(a + b + c, "C"), a + b);
    EXPECT_EQ(withGraphRemoved(a + b + c, "A"), b + c); // moved up 203 records byte for byte
    EXPECT_EQ(withGraphRemoved(lead + a + b, "A"), lead + b);
    EXPECT_EQ(withGraphRemoved(a + b, "Z"), std::nullopt);
    EXPECT_EQ(withGraphRemoved(a + b, "a"), std::nullopt); // case-sensitive

    // Two graphs of one name (a file from elsewhere): the first goes.
    QByteArray otherA = graph("A", kUserGraphBarChart);
    EXPECT_EQ(withGraphRemoved(a + otherA, "A"), otherA);

    // A long block further on does not cut the copy short at the scan's limit.
    const QByteArray longB = b + QByteArray(6000 * 128, '\x01');
    EXPECT_EQ(withGraphRemoved(a + longB + c, "A"), longB + c);

    // A last record cut short goes with its graph, or stays as it was.
    const QByteArray cut = c.left(c.size() - 60);
    EXPECT_EQ(withGraphRemoved(a + cut, "C"), a);
    EXPECT_EQ(withGraphRemoved(a + cut, "A"), cut);
}

TEST(UserGraphFile, WhatCannotBeStored)
{
    auto withTitle = [](const QString &title) {
        runfile::GraphViewState s;
        s.Series[2].AxisTitle = title;
        return runfile::graphBlockValues(s);
    };
    const auto plain = runfile::graphBlockValues({});
    EXPECT_EQ(storeRefusal(QString(124, 'n'), plain), QString());
    EXPECT_EQ(storeRefusal(QString(125, 'n'), plain), kGraphTextTooLongNotice);
    EXPECT_EQ(storeRefusal(QString(124, QChar(0x00E9)), plain), QString()); // one byte each in the file
    EXPECT_EQ(storeRefusal("n", withTitle(QString(125, 't'))), kGraphTextTooLongNotice);
    EXPECT_EQ(storeRefusal("n", withTitle(kGraphStartMarker)), kGraphTitleIsMarkerNotice);
    EXPECT_EQ(storeRefusal(kGraphStartMarker, plain), QString()); // a name is never searched for markers
    EXPECT_EQ(names(graph(kGraphStartMarker) + graph("B")), QStringList({kGraphStartMarker, "B"}));
}
