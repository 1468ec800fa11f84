#pragma once

#include "core/RawBytes.h"

#include <QString>

class AppContext;

// The analysis file: everything in memory in one run file. After the header
// (magic, the build's analysis code) come the run count and the 12 run
// records, the raw data (its highest index, then 8 column blocks or the byte
// stream), the 202 channel table entries, the summary runs (highest index,
// then the entries), the sample matrix (last row, then one block of rows
// 0..last per column, as many columns as active channels plus one), the 101
// track markers with their crossings, the 21 measurement selections, the 101
// measurement definitions, the 6 highlighted sections and the GPS origin
// (longitude, latitude); then the window blocks (ViewBlocks.h), 200 empty
// texts and the end marker 7576.

// Writes the whole store and the open windows' settings to FileName, whole or
// not at all (the old file stays). An unwritable path or a failed write shows
// "File has been locked by another program or is otherwise inaccessible".
// True when the file was written.
bool SaveAllDataToFile(AppContext &ctx, const QString &FileName);

// Replaces everything in memory with the file's contents: clears the store
// (closing the result windows) and runs the refresh hook, reads the store,
// writes the channels' activation keys to the analysis configuration file,
// and reopens the windows compacted into slots 1..n. The caller refreshes
// afterwards.
//
// The whole file is checked first, in one pass over its mapping that reads
// the small tables aside and steps over the large arrays: every count and
// bound against the bytes left, the window blocks, the padding, the end
// marker, and the run table (runs back to back in order over the rows and
// the raw data, Length = RunEnd - RunStart + 1). A damaged file, or one the
// memory cannot hold, changes nothing: "There maybe an error loading the
// file" (or the memory notice). Only then is the store cleared and the large
// arrays read from the file straight into it. True when the file was loaded.
bool LoadProcessedDataFromFile(AppContext &ctx, const QString &FileName);

// The check of LoadProcessedDataFromFile alone, for a file whose raw data has
// the given layout; nothing is loaded.
bool isWholeAnalysisFile(const QString &path, RawLayout layout);

// Fills the hooks through which the main window and the run file loader reach
// the analysis file: SaveAnalysis (the save dialog saving everything, for
// File > Save Run Data and the save question at exit), LoadAnalysisFile and
// SaveAnalysisFile.
void installAnalysisFileHooks(AppContext &ctx);
