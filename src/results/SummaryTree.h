#pragma once

#include "core/StoreTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

// The summary results explorer's tree as data: the three headers, and under
// them the runs of SummaryRunList grouped by test kind, each with its three
// leaves. Every lookup of the explorer goes through the node keys: a key's
// digits name the run (its list index less 1) and a leaf's first four
// characters its kind.
namespace results {

// The image list's keys, which name the tree's icons.
inline const QString kIconQuarterMile = QStringLiteral("QuarterMile");
inline const QString kIconCar = QStringLiteral("Car");
inline const QString kIconData = QStringLiteral("Data");
inline const QString kIconDistance = QStringLiteral("Distance");
inline const QString kIconNotes = QStringLiteral("Notes");
inline const QString kIconBetweenSpeeds = QStringLiteral("BetweenSpeeds");

struct SummaryTreeNode {
    QString key;
    QString text;
    QString icon;
    QString parent; // the parent's key; empty for a header

    bool operator==(const SummaryTreeNode &) const = default;
};

// The nodes in the order they are added, every parent before its children:
// the headers "QMile", "BSpeeds", "ODist" with their counts, then for each
// run of kind 3, 5 or 7 (list indices 1 on, in order) its run node ("QM Run",
// "BS Run" or "OD Run" and the index less 1, labelled by RunLabel in the
// given decimal separator) followed by its leaves "Data", "CarDetails" and
// "Notes" with the same number. Runs of other kinds are left out.
std::vector<SummaryTreeNode> BuildRunTree(const std::vector<SummaryRun> &list, const QString &decimalPoint);

// The node of that key, or nullptr.
const SummaryTreeNode *findNode(const std::vector<SummaryTreeNode> &tree, const QString &key);

enum class LeafKind { None, Data, CarDetails, Notes };

// The run a key names: the number its decimal digits form, plus 1 ("Notes4"
// and "OD Run4" name run 5); 0 for a key without digits (a header) or one
// whose digits make no run index.
int32_t runIndexOfKey(const QString &key);
// A leaf's kind by the key's first four characters ("Data", "CarD", "Note").
LeafKind leafKindOfKey(const QString &key);
// Whether the key is a run node's ("QM ", "BS " or "OD " first).
bool isRunNodeKey(const QString &key);

} // namespace results
