/*
 * Builds the explorer's tree as a flat list of nodes and answers questions about node keys.
 * BuildRunTree puts down the three header nodes first, in kHeaders order. It then passes each run
 * of a known kind to AddNewRun, which finds that kind's header by its position in kHeaders, raises
 * its count and appends the run node and its three leaves. runIndexOfKey, leafKindOfKey and
 * isRunNodeKey read only the text of a key and never the tree, so the key shapes AddNewRun writes
 * and the prefixes those functions test must stay in step.
 */
#include "results/SummaryTree.h"

#include "results/SummaryRecord.h"

#include <array>
#include <limits>

namespace results {

namespace {

struct Header {
    int32_t kind;
    const char *key;
    const char *prefix; // "Betweeen" is the system's own spelling
    const QString &icon;
    const char *runKey;
};

// The order here is the order of the header nodes in every built tree, and AddNewRun depends on
// it: tree[h] is the header of kHeaders[h].
const std::array<Header, 3> kHeaders{{
    {kQuarterMile, "QMile", "Quarter Mile (", kIconQuarterMile, "QM Run"},
    {kTimeBetweenSpeeds, "BSpeeds", "Betweeen Speeds (", kIconBetweenSpeeds, "BS Run"},
    {kTimeOverDistance, "ODist", "Over Distance (", kIconDistance, "OD Run"},
}};

QString headerText(const Header &h, int32_t count)
{
    return QString::fromLatin1(h.prefix) + QString::number(count) + QLatin1Char(')');
}

// One run node and its three leaves under the header of the kind, whose
// count goes up by one.
void AddNewRun(std::vector<SummaryTreeNode> &tree, std::array<int32_t, 3> &counts, const QString &label,
               int32_t kind, int32_t run)
{
    for (size_t h = 0; h < kHeaders.size(); ++h) {
        const Header &header = kHeaders[h];
        if (header.kind != kind)
            continue;
        // The pre-increment makes the first run of a kind read "(1)".
        tree[h].text = headerText(header, ++counts[h]);
        // Example: the run at list index 5 of quarter-mile kind gets the keys "QM Run4", "Data4",
        // "CarDetails4" and "Notes4", and runIndexOfKey turns any of them back into 5.
        const QString n = QString::number(run - 1);
        const QString runKey = QString::fromLatin1(header.runKey) + n;
        tree.push_back({runKey, label, header.icon, QString::fromLatin1(header.key)});
        tree.push_back({QStringLiteral("Data") + n, QStringLiteral("View Data"), kIconData, runKey});
        tree.push_back({QStringLiteral("CarDetails") + n, QStringLiteral("Car Details"), kIconCar, runKey});
        tree.push_back({QStringLiteral("Notes") + n, QStringLiteral("User Notes"), kIconNotes, runKey});
        return;
    }
}

} // namespace

std::vector<SummaryTreeNode> BuildRunTree(const std::vector<SummaryRun> &list, const QString &decimalPoint)
{
    std::vector<SummaryTreeNode> tree;
    std::array<int32_t, 3> counts{};
    for (const Header &h : kHeaders)
        tree.push_back({QString::fromLatin1(h.key), headerText(h, 0), h.icon, QString()});
    // Index 0 is skipped. Runs of other kinds are passed over but still use up their index, so a
    // key's number stays the list position less 1.
    for (size_t i = 1; i < list.size(); ++i) {
        const SummaryRecord record = SummaryRecord::of(list[i]);
        const int32_t kind = TestKind(record);
        if (kind == kQuarterMile || kind == kTimeBetweenSpeeds || kind == kTimeOverDistance)
            AddNewRun(tree, counts, RunLabel(record, decimalPoint), kind, int32_t(i));
    }
    return tree;
}

// A linear scan that returns the first match. The pointer points into tree and holds only while
// that vector is unchanged.
const SummaryTreeNode *findNode(const std::vector<SummaryTreeNode> &tree, const QString &key)
{
    for (const SummaryTreeNode &node : tree)
        if (node.key == key)
            return &node;
    return nullptr;
}

int32_t runIndexOfKey(const QString &key)
{
    int64_t number = 0;
    bool digits = false;
    // Every ASCII digit counts, wherever it sits in the key, joined in order. For example, "QM
    // Run12" gives 12 and so run 13.
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        digits = true;
        number = 10 * number + (c.unicode() - '0');
        // Stopping at INT32_MAX keeps the + 1 below from overflowing.
        if (number >= std::numeric_limits<int32_t>::max())
            return 0;
    }
    return digits ? int32_t(number + 1) : 0;
}

LeafKind leafKindOfKey(const QString &key)
{
    // Header keys ("QMile", "BSpeeds", "ODist") and run keys ("QM R...") all give None here.
    const QString first = key.left(4);
    if (first == QLatin1String("Data"))
        return LeafKind::Data;
    if (first == QLatin1String("CarD"))
        return LeafKind::CarDetails;
    if (first == QLatin1String("Note"))
        return LeafKind::Notes;
    return LeafKind::None;
}

bool isRunNodeKey(const QString &key)
{
    // The third character, a blank, tells a run key such as "QM Run4" apart from a header key such
    // as "QMile".
    const QString first = key.left(3);
    return first == QLatin1String("QM ") || first == QLatin1String("BS ") || first == QLatin1String("OD ");
}

} // namespace results
