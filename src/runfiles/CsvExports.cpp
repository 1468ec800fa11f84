/*
 * Writes two CSV exports through kv::CsvWriter into a kv::StreamedFile that is committed only when
 * the writer finished without error. The interactive entry points choose a file with
 * chooseExportFile, write under a please-wait window and report a failed write through
 * tellFailedWrite; the runfile functions write the same way without prompts. The run export takes
 * the column pointers of the active channels once, writes a header of names, then gives
 * kv::writeRows a line count and a bytes-per-line estimate and fills the line ranges it asks for.
 * The raw export walks each run's raw range, as eight-byte records or as single bytes.
 */
#include "runfiles/CsvExports.h"

#include "common/Cp1252.h"
#include "common/CsvWriter.h"
#include "common/KvError.h"
#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/RunStore.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/RunStartTime.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

namespace runfile {

namespace {

const QString kCsvFilter = QStringLiteral("Comma Seperate Text File (*.csv);;Show All Files (*.*)");
constexpr char kLineEnd[] = "\r\n";

// Writes a file through a CsvWriter, whole or not at all.
kv::FileResult writeExportFile(const QString &path, const std::function<void(kv::CsvWriter &)> &write)
{
    kv::StreamedFile file(path);
    kv::FileResult r = file.open();
    if (!r.ok)
        return r;
    kv::CsvWriter csv(file.device());
    // Writer errors are looked at in finish, before commit, so a partly written export is not
    // committed.
    write(csv);
    if (!csv.finish())
        return {false, csv.errorString()};
    return file.commit();
}

// The save dialog asked until the user cancels (empty) or chooses a file
// that may be overwritten and passes the test; a refused file gets the
// notice and the dialog again.
QString chooseExportFile(AppContext &ctx, const FileDialogSpec &dialog, const std::function<bool(const QString &)> &usable,
                         const QString &refusal)
{
    for (;;) {
        const QString name = ctx.prompts().saveFile(dialog);
        if (name.isEmpty())
            return {};
        // The overwrite question comes before the test, since the time-stamped export's test open
        // empties the file.
        if (QFileInfo::exists(name) &&
            ctx.prompts().ask(QStringLiteral("The specified file will be over written, are you sure?"),
                              QStringLiteral("Warning"), Buttons::YesNo, Icon::Warning) != Answer::Yes)
            continue;
        if (usable(name))
            return name;
        NormOkOnly(ctx, refusal);
    }
}

FileDialogSpec exportDialog(const QString &title, const QString &folder)
{
    FileDialogSpec dialog;
    dialog.title = title;
    dialog.folder = folder;
    dialog.filter = kCsvFilter;
    dialog.confirmOverwrite = false; // the export asks its own question
    return dialog;
}

// A write that failed is never taken for success.
bool tellFailedWrite(const AppContext &ctx, const QString &path, const kv::FileResult &r)
{
    if (r.ok)
        return true;
    ctx.DebugLog(QStringLiteral("Export to ") + path + QStringLiteral(" failed: ") + r.error);
    NormOkOnly(ctx, kLocked);
    return false;
}

} // namespace

ExportLocale exportLocale(const AppContext &ctx, const QLocale &locale)
{
    return {kv::decimalSeparatorByte(locale.decimalPoint()),
            cp1252::encode(locale.toString(ctx.clock().now().date(), QLocale::ShortFormat))};
}

int32_t sampleStepRows(const QString &sampleTime)
{
    QString text = sampleTime;
    // "0.05" gives 5 rows; "0.004" gives 0.4, which rounds to 0.
    const double rows = kv::GetVal(text) * 100;
    // A step that cannot be counted in rows exports nothing, as no step does.
    if (!(rows > -2147483648.0 && rows < 2147483647.0))
        return 0;
    return kv::CLng(rows);
}

void writeTimeStampedRunExport(const AppContext &ctx, int32_t Run, double startTime, int32_t step,
                               const ExportLocale &locale, kv::CsvWriter &csv)
{
    const RunStore &s = ctx.store;
    const ChannelTable &vars = ctx.vars;
    const SampleMatrix &m = s.RunData;
    csv.text("Data Output From Velmora Data Logging System ");
    csv.text(locale.date);
    csv.text(kLineEnd);
    std::vector<const float *> columns;
    // Channel 0 is skipped; a channel whose column lies outside the matrix throws before any of
    // its pointer is taken.
    for (int c = 1; c < ch::Count; ++c) {
        if (!vars.active(c))
            continue;
        const int32_t column = vars.column(c);
        if (column < 0 || column >= m.columns())
            throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        columns.push_back(m.column(column));
        csv.text(cp1252::encode(vars.entry(c).Name));
        csv.text(',');
    }
    csv.text(kLineEnd);
    // The header is already written, so a step below 1 or a bad run leaves the header lines only.
    if (step < 1 || Run < 1 || Run > s.NumRuns)
        return;

    const RunRecord &run = s.run(Run);
    const kv::NumberForm time{kv::NumberForm::Fixed, 2, locale.decimalPoint};
    const kv::NumberForm value{kv::NumberForm::Single, 0, locale.decimalPoint, true};
    const double startSeconds = Time2Seconds(startTime);
    // The run's rows are clamped to rows that exist in the matrix; an empty result writes no data
    // lines.
    const int64_t first = std::max(run.RunStart, 0);
    const int64_t last = std::min<int64_t>(run.RunEnd, m.lastRow());
    if (last < first)
        return;
    // The time (a time of day, a few digits), then each value in the print
    // form (at most 16 bytes) and its comma.
    const int64_t rowBytes = 24 + 17 * int64_t(columns.size()) + 2;
    // First row 100, last 349, step 10: 249 / 10 + 1 = 25 lines, rows 100, 110 up to 340.
    kv::writeRows(csv, (last - first) / step + 1, rowBytes, [&](kv::CsvWriter &out, int64_t from, int64_t to) {
        // Line k of the callback's range [from, to) is row first + k * step.
        for (int64_t i = first + from * step; i < first + to * step; i += step) {
            // Each row adds 0.01 s to the start seconds before the value is turned back into a
            // time of day.
            out.number(Seconds2Time(startSeconds + double(i) * 0.01), time);
            out.text(',');
            for (const float *column : columns) {
                out.number(column[i], value);
                out.text(',');
            }
            out.text(kLineEnd);
        }
    });
}

void writeRawExport(const AppContext &ctx, const ExportLocale &locale, kv::CsvWriter &csv)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const RunStore &s = ctx.store;
    const RawBytes &raw = s.RawData;
    csv.text("Raw Data Output From Velmora Data Logging System ");
    csv.text(locale.date);
    csv.text(kLineEnd);
    for (int32_t r = 1; r <= s.NumRuns; ++r) {
        const RunRecord &run = s.run(r);
        csv.text("Run Name: ");
        csv.text(cp1252::encode(run.Name));
        csv.text(kLineEnd);
        const int64_t first = std::max<int64_t>(run.RawStart, 0);
        // In the record layout each index is an 8-byte record bounded by upper(); in the byte
        // layout each index is one byte bounded by byteCount() - 1.
        if (raw.layout() == RawLayout::Records) {
            const int64_t last = std::min<int64_t>(run.RawEnd, raw.upper());
            for (int64_t i = first; i <= last; ++i) {
                const uint8_t *record = raw.record(i);
                for (int k = 0; k < 8; ++k) {
                    csv.text(' ');
                    csv.integer(record[k]);
                    csv.text(" ,");
                }
                csv.text(kLineEnd);
                // A failed write stops the export at once; the failure is still reported by
                // finish.
                if (csv.failed())
                    return;
            }
        } else {
            const int64_t last = std::min<int64_t>(run.RawEnd, raw.byteCount() - 1);
            for (int64_t i = first; i <= last; ++i) {
                const uint8_t b = raw.byte(i);
                csv.integer(i);
                csv.text(" -> ");
                csv.integer(b);
                csv.text(" : ");
                // The hex form has no leading zero: byte 10 gives "A", byte 171 gives "AB".
                if (b >= 16)
                    csv.text(kHex[b >> 4]);
                csv.text(kHex[b & 15]);
                csv.text(kLineEnd);
                if (csv.failed())
                    return;
            }
        }
    }
}

kv::FileResult exportRunToFile(const AppContext &ctx, int32_t Run, int32_t step, const QLocale &locale,
                               const QString &path)
{
    const double start = CalculateRunStartTime(ctx, Run);
    const ExportLocale texts = exportLocale(ctx, locale);
    return writeExportFile(path, [&](kv::CsvWriter &csv) {
        writeTimeStampedRunExport(ctx, Run, start, step, texts, csv);
    });
}

kv::FileResult exportRawToFile(const AppContext &ctx, const QLocale &locale, const QString &path)
{
    const ExportLocale texts = exportLocale(ctx, locale);
    return writeExportFile(path, [&](kv::CsvWriter &csv) { writeRawExport(ctx, texts, csv); });
}

} // namespace runfile

bool ExportDataToFileWithTimeStamp(AppContext &ctx, int32_t Run)
{
    using namespace runfile;
    double start = 0;
    QString name;
    trapErrors(ctx, "ExportDataToFileWithTimeStamp", [&] {
        // An invalid run leaves name empty, so the function returns false without a dialog.
        if (Run < 1 || Run > ctx.store.NumRuns)
            return;
        start = CalculateRunStartTime(ctx, Run);
        const FileDialogSpec dialog =
            exportDialog(QStringLiteral("Export Data To CSV Format File"),
                         GetConfigString(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("ExportPath")));
        // The test open creates the file or empties it.
        name = chooseExportFile(ctx, dialog, [](const QString &path) { return QFile(path).open(QIODevice::WriteOnly); },
                                kLocked);
    });
    if (name.isEmpty())
        return false;

    // From the chosen file on the export goes to its end whatever fails on
    // the way; only a failed write is told.
    bool written = false;
    // From here errors are swallowed; written stays false unless a write result came back.
    skipErrors([&] {
        const std::optional<QString> answer =
            ctx.prompts().input(QStringLiteral("Enter Sample Time Of Data To Be Exported\r\n(Increments Of 0.01 Seconds)"),
                                QStringLiteral("Sample Time"), QStringLiteral("0.01"));
        // A cancelled prompt gives step 0, leaving the file emptied by the test open.
        const int32_t step = answer ? sampleStepRows(*answer) : 0;
        if (step == 0)
            return;
        kv::FileResult r;
        {
            // The scope closes the wait window before a failed write is told.
            PleaseWaitScope wait(ctx, QStringLiteral("Exporting Data To .CSV File"));
            const ExportLocale texts = exportLocale(ctx, QLocale());
            r = writeExportFile(name, [&](kv::CsvWriter &csv) {
                writeTimeStampedRunExport(ctx, Run, start, step, texts, csv);
            });
        }
        written = tellFailedWrite(ctx, name, r);
    });
    return written;
}

bool ExportRawDataToFile(AppContext &ctx)
{
    using namespace runfile;
    bool written = false;
    trapErrors(ctx, "ExportRawDataToFile", [&] {
        // No starting folder: the dialog opens where it was last.
        const QString name =
            chooseExportFile(ctx, exportDialog(QStringLiteral("Export Raw Data To CSV Format File"), QString()),
                             [&ctx](const QString &path) { return FileWriteable(ctx, path); },
                             QStringLiteral("The file appears to be locked by another application"));
        if (name.isEmpty())
            return;
        kv::FileResult r;
        {
            // The wait window closes at the end of this block, before tellFailedWrite shows any
            // notice.
            PleaseWaitScope wait(ctx, QStringLiteral("Exporting Raw Data To .CSV File"));
            r = exportRawToFile(ctx, QLocale(), name);
        }
        written = tellFailedWrite(ctx, name, r);
    });
    return written;
}
