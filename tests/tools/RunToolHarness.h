#pragma once

// runtool driven in-process, with helpers shared by the tests of tests/tools.

#include "RunTool.h"

#include "runfiles/RunFileFormat.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

// A plain TK40 raw run of n records.
inline QString tk40Run(const TempDir &dir, const QString &name, int n)
{
    std::vector<uint8_t> records(size_t(n) * 8, 0);
    return dir.write(name, runfile::encodeRecordRun(runfile::TK40Raw, {}, records.data(), n));
}

struct RunToolResult {
    int status;
    QByteArray out, err;
};

// runtool's exit status and what it wrote to standard output and error.
inline RunToolResult runRunTool(const QStringList &args)
{
    char *outBuf = nullptr, *errBuf = nullptr;
    size_t outLen = 0, errLen = 0;
    FILE *out = open_memstream(&outBuf, &outLen);
    FILE *err = open_memstream(&errBuf, &errLen);
    const int status = runTool(args, out, err);
    std::fclose(out);
    std::fclose(err);
    RunToolResult r{status, QByteArray(outBuf, qsizetype(outLen)), QByteArray(errBuf, qsizetype(errLen))};
    std::free(outBuf);
    std::free(errBuf);
    return r;
}

// The channels of one run as --csv wrote them, by name.
inline std::map<QString, std::vector<float>> csvChannels(const QByteArray &csv, int run)
{
    const QList<QByteArray> lines = csv.split('\n');
    QStringList names;
    for (const QByteArray &field : lines[0].split(','))
        names << QString::fromUtf8(field).remove('"');
    std::map<QString, std::vector<float>> channels;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> values = lines[i].split(',');
        if (values.size() != names.size() || values[0].toInt() != run)
            continue;
        for (qsizetype k = 1; k < values.size(); ++k)
            channels[names[k]].push_back(values[k].toFloat());
    }
    return channels;
}
