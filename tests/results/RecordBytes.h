#pragma once

// Summary records written out by hand: a record of a given size, zero but for
// the bytes placed at their offsets.

#include "core/TableGrid.h"
#include "results/SummaryRecord.h"

#include <QStringList>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Bytes {
    int at;
    std::vector<uint8_t> bytes;
};

inline QByteArray recordBytes(int size, std::initializer_list<Bytes> parts)
{
    QByteArray r(size, '\0');
    for (const Bytes &p : parts)
        for (size_t i = 0; i < p.bytes.size(); ++i)
            r[p.at + int(i)] = char(p.bytes[i]);
    return r;
}

inline results::SummaryRecord record(int size, std::initializer_list<Bytes> parts)
{
    return results::SummaryRecord(recordBytes(size, parts));
}

// Each row's texts joined by "|", so a golden grid reads as its rows.
inline std::vector<std::string> rowTexts(const kv::TableGrid &grid)
{
    std::vector<std::string> rows;
    for (int32_t r = 0; r < grid.rows(); ++r) {
        QStringList row;
        for (int32_t c = 0; c < grid.cols(); ++c)
            row << grid.text(r, c);
        rows.push_back(row.join(QLatin1Char('|')).toStdString());
    }
    return rows;
}

// The cells that hold a text, by row and column.
using CellMap = std::map<std::pair<int, int>, std::string>;
inline CellMap filledCells(const kv::TableGrid &grid)
{
    CellMap cells;
    for (int32_t r = 0; r < grid.rows(); ++r)
        for (int32_t c = 0; c < grid.cols(); ++c)
            if (!grid.text(r, c).isEmpty())
                cells[{r, c}] = grid.text(r, c).toStdString();
    return cells;
}
