/*
 * Runs runtool on a run file with the given build and with the config file in dir, asks for CSV on
 * standard output, and returns one column of it as numbers. The column is found by its quoted name
 * in the header row. It returns an empty vector when runtool fails or the column is absent.
 */
#pragma once

#include "tools/RunToolHarness.h"

#include <QList>
#include <QString>
#include <vector>

// A capture loaded by runtool in the build given: the values of one column
// of its CSV, every row.
inline std::vector<double> capturedColumn(const QString &build, const QString &runFile, const QString &column,
                                          const TempDir &dir, QByteArray *errors = nullptr)
{
    const RunToolResult r =
        runRunTool({"--build", build, "--config", dir.file("cfg"), "--csv", "-", runFile});
    if (errors)
        *errors = r.err;
    std::vector<double> values;
    if (r.status != 0)
        return values;
    const QList<QByteArray> lines = r.out.split('\n');
    const QList<QByteArray> head = lines.value(0).split(',');
    const qsizetype at = head.indexOf('"' + column.toLatin1() + '"');
    if (at < 0)
        return values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        // A row with too few cells to reach the column is skipped, not read as zero.
        if (cells.size() > at)
            values.push_back(cells[at].toDouble());
    }
    return values;
}
