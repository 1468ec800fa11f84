#pragma once

#include <QString>
#include <cstdint>

class AppContext;

// Loading run files: the one way runs come into the program.

// Loads run files. An empty FileName opens the open dialog (File > Load Run
// Data); otherwise that file is the only one chosen (the command-line run
// file). Every chosen file is checked before anything changes: the run
// limit, the magic, a known type code, a body that agrees with its counts,
// and one type for all. A refused choice changes nothing and reopens the
// dialog. Then one question for the whole choice (process raw runs as they
// load, or overwrite what is loaded), and the files load one by one: raw
// runs are appended with their rows reserved and processed when the user
// said so, analysis files replace everything, summary runs are appended.
void LoadDataFromFile(AppContext &ctx, const QString &FileName);

// Whether a file of that type code may be loaded into this build: its device
// family is the build's, or the build is KM60 and the file is a TK40 raw or
// analysis file (with the backward-compatibility notice). Shows the
// incompatibility notice otherwise; false without a notice for an unknown code.
bool CheckFileHarwardwareCompatibility(const AppContext &ctx, int32_t code);

// Append one run from a raw run file of the record layout (codes 1, 202) or
// the stream layout (codes 200, 201; a 0 byte is added after the stream):
// the run's name, raw range and header row; its rows are not reserved here.
// False, with the store as it was, when the file is refused or the raw data
// cannot grow.
bool LoadRawDataFromFileTK40(AppContext &ctx, const QString &path);
bool LoadRawDataFromFileTK7(AppContext &ctx, const QString &path);
// Appends one summary run (without a name) from a summary run file and shows
// it in the summary results window. False, with nothing changed, when the
// file is refused.
bool LoadSummaryRunDataFromFile(AppContext &ctx, const QString &path);

// File > Load Run Data: the open dialog, the load, then the refresh hook.
void loadRunDataCommand(AppContext &ctx);

// Fills the hooks through which the core and start-up reach the run files
// (LoadDataFromFile for the command-line run file).
void installRunFileHooks(AppContext &ctx);
