#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

class AppContext;

// What the XY graph and the bar chart windows share: their drop-down lists,
// the numbers typed into their text boxes, and the runs and channels their
// series name.
namespace graphs {

// A drop-down list: its entries and the selected one (-1: none).
struct ListControl {
    QStringList entries;
    int32_t selected = -1;

    // The selected entry's text, "" with none selected.
    QString text() const;
    // The list holds only text, selected (how lists are restored: the full
    // choice is offered again when the list is opened).
    void setOnly(const QString &text);

    bool operator==(const ListControl &) const = default;
};

// The number a text box holds, read with "." or "," as the decimal point
// ("" reads as 0).
double numberIn(const QString &text);

// Refills a channel list with the names of the active channels 1 to 201 in
// channel order, none selected; returns the entry equal to keep, or -1.
int32_t fillChannelList(const AppContext &ctx, ListControl &list, const QString &keep);

// The name of the run slot a run box names, its number rounded (halves to
// even); "" for a number outside the run table.
QString runNameOf(const AppContext &ctx, const QString &axisRun);

// Rows of the sample matrix, first to last, both included.
struct Rows {
    int32_t first = 0;
    int32_t last = -1;
    bool empty() const { return last < first; }
};

// The rows of run r that the sample matrix holds; none for a run that is not
// in memory (run 0 among them).
Rows rowsOf(const AppContext &ctx, int32_t run);

// Smallest and largest value of the rows, from +1E20 and -1E20, each
// replaced only by a strictly smaller or larger value (so rows beyond 1E20
// leave the start, and a row that is not a number is passed over).
std::pair<float, float> extremes(const float *column, Rows rows);

// A column of the sample matrix by channel name: the no-data column for a
// name that is not an active channel.
const float *columnOf(const AppContext &ctx, const QString &name);

} // namespace graphs
