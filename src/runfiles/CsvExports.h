#pragma once

#include "common/SafeFile.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <cstdint>

class AppContext;
namespace kv {
class CsvWriter;
}

// The comma-separated text exports: the channels of one run, each line led
// by the row's time of day, and the raw device data of every run. Text in
// Windows-1252, every field followed by ",", every line ended by CR LF;
// values in the print statement's form (" 2 ", "-1.5 ", see
// kv::formatSingle). Both are written through a kv::CsvWriter, so their
// memory does not depend on the run's length, and whole or not at all.

// Asks for a file (the export dialog starting in the ExportPath folder, the
// overwrite question, a test open that creates or empties the file) and a
// sample time, then writes run Run's active channels every sample time from
// the run's first row, under the please-wait window. Cancelling the dialog
// writes nothing; cancelling the sample time (or one that rounds to no row)
// leaves the chosen file empty. True when the file was written; a write that
// fails is told to the user. The run manager's "Export To .csv" calls it.
bool ExportDataToFileWithTimeStamp(AppContext &ctx, int32_t Run);

// Asks for a file (FileWriteable as its test) and writes the raw data of
// every run. True when the file was written. File > Export Raw Data.
bool ExportRawDataToFile(AppContext &ctx);

namespace runfile {

// What an export takes from the locale: the decimal separator (one byte,
// kv::decimalSeparatorByte) and today's date in the short format.
struct ExportLocale {
    char decimalPoint = '.';
    QByteArray date;
};
ExportLocale exportLocale(const AppContext &ctx, const QLocale &locale);

// Rows between exported lines for a typed sample time: the text read with
// GetVal ("," or "." as the point) times 100, rounded half to even. 0, which
// exports nothing, for no digits, a time below half a row, or one too large
// to count rows with.
int32_t sampleStepRows(const QString &sampleTime);

// The channel export of run Run: the header lines, then every step-th row
// from the run's first while it does not pass the run's last, led by its time
// of day from startTime (CalculateRunStartTime). A step below 1 writes the
// header lines only.
void writeTimeStampedRunExport(const AppContext &ctx, int32_t Run, double startTime, int32_t step,
                               const ExportLocale &locale, kv::CsvWriter &csv);
// The raw export of every run in memory.
void writeRawExport(const AppContext &ctx, const ExportLocale &locale, kv::CsvWriter &csv);

// The two exports into a file without any prompt (the command-line tool):
// an existing file is replaced once the new one is whole.
kv::FileResult exportRunToFile(const AppContext &ctx, int32_t Run, int32_t step, const QLocale &locale,
                               const QString &path);
kv::FileResult exportRawToFile(const AppContext &ctx, const QLocale &locale, const QString &path);

} // namespace runfile
