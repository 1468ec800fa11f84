/*
 * Checks BuildRunTree and the helpers that parse tree keys. The tree lists three headers first,
 * each counting its runs. Then, in list order, each run of a shown kind gets a run node under its
 * header and Data, CarDetails and Notes leaves under that node. Run nodes and leaves are keyed
 * with the run's list index less 1. texts flattens each node to "parent > key: text [icon]", so
 * whole trees compare as vectors of strings.
 */
#include "SummaryRuns.h"
#include "results/SummaryTree.h"

#include <gtest/gtest.h>

using namespace results;

namespace {

std::vector<std::string> texts(const std::vector<SummaryTreeNode> &tree)
{
    std::vector<std::string> out;
    for (const SummaryTreeNode &n : tree)
        out.push_back((n.parent + " > " + n.key + ": " + n.text + " [" + n.icon + "]").toStdString());
    return out;
}

} // namespace

TEST(SummaryTree, EmptyListGivesThreeHeadersCountingNothing)
{
    EXPECT_EQ(texts(BuildRunTree(summaryList({}), ".")),
              (std::vector<std::string>{" > QMile: Quarter Mile (0) [QuarterMile]",
                                        " > BSpeeds: Betweeen Speeds (0) [BetweenSpeeds]",
                                        " > ODist: Over Distance (0) [Distance]"}));
}

// Runs of kinds 3, 5, 3: each under its header in list order, keyed by its
// index less 1, with its three leaves.
TEST(SummaryTree, RunsUnderTheirHeadersWithTheirLeaves)
{
    // The third record differs from the first only in the quarterMile argument, which turns its
    // label into 12.35 (0x04D3 = 1235).
    const auto tree = BuildRunTree(summaryList({summaryRun(quarterMile()), summaryRun(betweenSpeeds()),
                                                summaryRun(quarterMile(0xD3))}),
                                   ".");
    EXPECT_EQ(texts(tree), (std::vector<std::string>{
                               " > QMile: Quarter Mile (2) [QuarterMile]",
                               " > BSpeeds: Betweeen Speeds (1) [BetweenSpeeds]",
                               " > ODist: Over Distance (0) [Distance]",
                               "QMile > QM Run0: 12.34 @ 110.7 [QuarterMile]",
                               "QM Run0 > Data0: View Data [Data]",
                               "QM Run0 > CarDetails0: Car Details [Car]",
                               "QM Run0 > Notes0: User Notes [Notes]",
                               "BSpeeds > BS Run1: 30 - 70 in 4.56 [BetweenSpeeds]",
                               "BS Run1 > Data1: View Data [Data]",
                               "BS Run1 > CarDetails1: Car Details [Car]",
                               "BS Run1 > Notes1: User Notes [Notes]",
                               "QMile > QM Run2: 12.35 @ 110.7 [QuarterMile]",
                               "QM Run2 > Data2: View Data [Data]",
                               "QM Run2 > CarDetails2: Car Details [Car]",
                               "QM Run2 > Notes2: User Notes [Notes]",
                           }));
}

// A kind without a view is not listed but keeps its index; a metric time
// over distance is labelled with the distance as stored; labels take the
// separator given.
TEST(SummaryTree, OtherKindsAreLeftOutAndKeepTheirIndex)
{
    // The kind-9 run and the empty record are not listed, but the index still advances past them,
    // so the over-distance run is OD Run3. The tree has 3 headers plus 3 shown runs of 4 nodes
    // each, 15 in all.
    const auto tree = BuildRunTree(summaryList({summaryRun(quarterMile()), summaryRun(recordBytes(96, {{0, {9}}})),
                                                summaryRun(quarterMile(0xD3)), summaryRun(overDistance()),
                                                summaryRun(QByteArray())}),
                                   ",");
    ASSERT_EQ(tree.size(), 3u + 3 * 4);
    EXPECT_EQ(tree[0].text, "Quarter Mile (2)");
    EXPECT_EQ(tree[2].text, "Over Distance (1)");
    EXPECT_EQ(tree[3].key, "QM Run0");
    EXPECT_EQ(tree[7].key, "QM Run2");
    EXPECT_EQ(tree[7].text, "12,35 @ 110,7");
    EXPECT_EQ(tree[11].key, "OD Run3");
    // The separator "," is used in the time, while 402 is the distance as stored.
    EXPECT_EQ(tree[11].text, "402 in 13,43");
    ASSERT_NE(findNode(tree, "Notes3"), nullptr);
    EXPECT_EQ(findNode(tree, "Notes3")->parent, "OD Run3");
    // The kind-9 run at index 1 gets no leaves.
    EXPECT_EQ(findNode(tree, "Data1"), nullptr);
}

TEST(SummaryTreeKeys, RunIndexIsTheDigitsPlusOneAndLeafKindTheFirstFourCharacters)
{
    // The run index is the key's trailing digits plus 1. A key without digits, or with digits
    // beyond int32_t, gives 0. The leaf kind comes from the key's start, and a run node is one of
    // the QM, BS or OD Run keys, never a header or a leaf.
    const struct {
        const char *key;
        int32_t run;
        LeafKind leaf;
        bool runNode;
    } cases[] = {
        {"Notes4", 5, LeafKind::Notes, false},
        {"OD Run4", 5, LeafKind::None, true},
        {"QM Run0", 1, LeafKind::None, true},
        {"BS Run12", 13, LeafKind::None, true},
        {"Data9", 10, LeafKind::Data, false},
        {"CarDetails0", 1, LeafKind::CarDetails, false},
        {"QMile", 0, LeafKind::None, false},
        {"BSpeeds", 0, LeafKind::None, false},
        {"ODist", 0, LeafKind::None, false},
        {"", 0, LeafKind::None, false},
        {"Data99999999999", 0, LeafKind::Data, false}, // no run index
    };
    for (const auto &c : cases) {
        EXPECT_EQ(runIndexOfKey(c.key), c.run) << c.key;
        EXPECT_EQ(leafKindOfKey(c.key), c.leaf) << c.key;
        EXPECT_EQ(isRunNodeKey(c.key), c.runNode) << c.key;
    }
}
