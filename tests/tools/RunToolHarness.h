#pragma once

// runtool driven in-process, with helpers shared by the tests of tests/tools.

#include "RunTool.h"

#include "runfiles/RunFileFormat.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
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
