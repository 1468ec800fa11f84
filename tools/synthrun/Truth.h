#pragma once

#include "Rows.h"

#include <QByteArray>

class QIODevice;
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

// What a correct decoder leaves in a run's rows, column by column, and a
// summary of facts about the run (row count, laps, vehicle options...).
// A cell holding kNoClaim says nothing about that row and is written empty.
class Truth {
public:
    static constexpr float kNoClaim = NAN;

    struct Column {
        QByteArray name;  // channel name as the analysis program names it
        int decimals = 3; // digits written after the point
        double absTol = 0, relTol = 0; // a decoded value v matches t when |v - t| <= absTol + relTol * |t|
        float initial = 0;
        Rows<float> values;
    };

    int addColumn(const QByteArray &name, int decimals, double absTol, double relTol, float initial = kNoClaim);
    // A column with its values, one per row.
    int addColumn(const QByteArray &name, int decimals, double absTol, double relTol, Rows<float> values);
    // Sizes every column to rows, new cells at the column's initial value.
    void setRows(int32_t rows);
    int32_t rows() const { return m_rows; }
    Rows<float> &values(int column) { return m_columns[column].values; }
    const Rows<float> &values(int column) const { return m_columns[column].values; }
    const std::vector<Column> &columns() const { return m_columns; }
    int find(const QByteArray &name) const; // -1 when there is no such column

    // Rows that a thinned table still writes (fixes, beacons, faults).
    void markRow(int32_t row);
    // The marked rows of another table, for one that keeps its rows.
    void copyMarks(const Truth &other);

    // Summary lines, in the order added; a key may repeat.
    void add(const QByteArray &key, const QByteArray &value);
    void add(const QByteArray &key, double value, int decimals);
    void add(const QByteArray &key, int64_t value);

    // "Row" and the columns, then one line per row: every row when every is 1,
    // else rows that are multiples of every and the marked rows. Numbers have
    // their column's decimals less trailing zeros.
    QByteArray csv(int every = 1) const;
    // The same text to a device, in pieces; false when a write fails.
    bool writeCsv(QIODevice &out, int every = 1) const;
    // key=value lines, then one tolerance line per column.
    QByteArray summary() const;

private:
    std::vector<Column> m_columns;
    Rows<uint8_t> m_marked;
    QByteArray m_summary;
    int32_t m_rows = 0;
};

// What an encoder makes of a scenario: a raw run file and the truth of its decoding.
struct EncodedRun {
    QByteArray file;
    Truth truth;
    // The scenario sample whose data each row of the run holds; empty when
    // row r holds sample r (no row of a record layout is ever lost).
    std::vector<int32_t> rowSamples;
};

// Writes v with a fixed number of decimals and "." as the point, without an
// exponent and without a minus sign on zero. Returns the end of the text.
char *formatFixed(char *out, double v, int decimals);

} // namespace synth
