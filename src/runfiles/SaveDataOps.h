#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class AppContext;

// Saving run files. Every file is written whole or not at all: a fresh file
// replaces the target only once it is complete, so a shorter run leaves no
// bytes of an older file behind and a failed save leaves the old file.

// Asks for a file name in the save dialog (starting in the RunPath folder)
// and saves: Run <= 0 everything as an analysis file, 1..NumRuns that run as
// a raw run file; Run > NumRuns does nothing. A path that cannot be written
// is reported and the dialog asked again; cancelling does nothing. True when
// a file was written.
bool SaveDataToFile(AppContext &ctx, int32_t Run);

// Writes run Run as a raw run file of the build's device family: the record
// layout (TK40 code 1, KM60 202) with its header row, or the stream layout
// (TK7 200, KW60 201) without the 0 byte the loader added. A failed write is
// reported ("File has been locked ...") and gives false; the old file stays.
bool SaveRawDataToFile(AppContext &ctx, int32_t Run, const QString &FileName);

// The bytes of that raw run file. Raises KvError for a run that is not in
// the store or a build without a device family.
QByteArray rawRunFileBytes(const AppContext &ctx, int32_t Run);

