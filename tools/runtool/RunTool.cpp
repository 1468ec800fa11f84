#include "RunTool.h"

#include "comms/DownloadControl.h"
#include "comms/QtSerialTransport.h"
#include "comms/SerialLink.h"
#include "common/CsvWriter.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/BuildOptions.h"
#include "core/ConfigFiles.h"
#include "core/HostSystem.h"
#include "core/OptionLimits.h"
#include "core/RunStore.h"
#include "core/ScriptedServices.h"
#include "processing/ProcessDriver.h"
#include "results/PerformanceTable.h"
#include "results/SummaryViews.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/CsvExports.h"
#include "runfiles/LoadDataOps.h"
#include "track/LapSectorTimes.h"
#include "track/TrackHooks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

struct Options {
    QString tags;
    QString configDir;
    bool process = true;
    QString csvOut;
    QString saveOut;
    QString summaryOut;
    QString perfOut;
    QString perfStart, perfEnd; // seconds after each run's first row; empty: the whole run
    QString trigger = QStringLiteral(".02");
    QString lapsOut;
    QStringList files;
    QString downloadPort; // a device path, or a port number of the port table
    QString runs = QStringLiteral("all");
    int32_t downloadMode = 2; // how several runs are kept: 2 in memory, 1 saved to files
    QString exportRun;        // --export: the run's number as given, and its file
    QString exportOut;
    QString sampleTime = QStringLiteral("0.01");
    QString exportRawOut;
};

const char *const kUsage =
    "usage: runtool [--build TAGS] [--config DIR] [--no-process] [--csv OUT] [--save OUT] [--laps OUT] FILE...\n"
    "       runtool --download PORT [--runs LIST|all] [--mode keep|save] [--build TAGS] [--config DIR]\n"
    "               [--csv OUT] [--save OUT]\n"
    "       runtool --summary OUT [--build TAGS] [--config DIR] FILE...\n"
    "       runtool [--export N OUT [--sample-time S]] [--export-raw OUT] [--build TAGS] [--config DIR] FILE...\n"
    "       runtool --perf OUT [--perf-window START,END] [--trigger G] [--build TAGS] [--config DIR] FILE...\n"
    "  --build TAGS   the build in the program's tags, e.g. '<tk40><car>' (default: TK7 car)\n"
    "  --config DIR   the Configuration folder to use (created when missing)\n"
    "  --no-process   load raw runs without processing them\n"
    "  --csv OUT      every active channel of every run as CSV ('-' for standard output)\n"
    "  --save OUT     the analysis file of what was loaded\n"
    "  --laps OUT     the lap and sector times table as CSV, a line per lap: run, lap, its first and\n"
    "                 last row of the sample matrix, its time, then each sector's time ('-' for\n"
    "                 standard output)\n"
    "  --summary OUT  every summary run loaded: its index and label, then its result grid as\n"
    "                 the explorer copies it, then its vehicle details grid under its index\n"
    "                 and 'Car Details' ('-' for standard output); the build defaults\n"
    "                 to '<km60>'\n"
    "  --perf OUT     every run loaded: its number and name, its time grid and its distance\n"
    "                 grid as the performance table copies them, and its summary text ('-' for\n"
    "                 standard output); units and method from the performance keys of the\n"
    "                 configuration, '.' as the decimal point\n"
    "  --perf-window START,END  the test window in seconds after each run's first row\n"
    "                 (default: the whole run)\n"
    "  --trigger G    the trigger acceleration of standing starts and stops (default: .02)\n"
    "  --download PORT  download runs from the logger on PORT (a device path or a port number);\n"
    "                 the build defaults to '<tk40><car>'; in a '<km60>' build from the meter,\n"
    "                 its continuous runs processed and its summary runs into the summary list\n"
    "  --runs LIST    directory positions to download, e.g. 1,3 (default: all)\n"
    "  --mode keep|save  several runs: keep them in memory (default), or save each to the\n"
    "                 RunPath folder and drop it; a single run always stays in memory (TK40)\n"
    "  --export N OUT run N's channel export with the time of day of each row, as the run\n"
    "                 manager's Export To .csv writes it (\".\" as decimal point)\n"
    "  --sample-time S  seconds between the exported rows (default 0.01)\n"
    "  --export-raw OUT  the raw data export of every run, as File > Export Raw Data writes it\n";

bool parse(const QStringList &args, Options &o, QString &error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &into) {
            if (i + 1 >= args.size()) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("--build")) {
            if (!value(o.tags))
                return false;
        } else if (a == QLatin1String("--config")) {
            if (!value(o.configDir))
                return false;
        } else if (a == QLatin1String("--csv")) {
            if (!value(o.csvOut))
                return false;
        } else if (a == QLatin1String("--save")) {
            if (!value(o.saveOut))
                return false;
        } else if (a == QLatin1String("--laps")) {
            if (!value(o.lapsOut))
                return false;
        } else if (a == QLatin1String("--summary")) {
            if (!value(o.summaryOut))
                return false;
        } else if (a == QLatin1String("--perf")) {
            if (!value(o.perfOut))
                return false;
        } else if (a == QLatin1String("--perf-window")) {
            QString window;
            if (!value(window))
                return false;
            const QStringList ends = window.split(QLatin1Char(','));
            if (ends.size() != 2) {
                error = QStringLiteral("--perf-window is START,END in seconds");
                return false;
            }
            o.perfStart = ends[0].trimmed();
            o.perfEnd = ends[1].trimmed();
        } else if (a == QLatin1String("--trigger")) {
            if (!value(o.trigger))
                return false;
        } else if (a == QLatin1String("--download")) {
            if (!value(o.downloadPort))
                return false;
        } else if (a == QLatin1String("--runs")) {
            if (!value(o.runs))
                return false;
        } else if (a == QLatin1String("--mode")) {
            QString mode;
            if (!value(mode))
                return false;
            if (mode != QLatin1String("keep") && mode != QLatin1String("save")) {
                error = QStringLiteral("--mode is keep or save");
                return false;
            }
            o.downloadMode = mode == QLatin1String("save") ? 1 : 2;
        } else if (a == QLatin1String("--export")) {
            if (!value(o.exportRun) || !value(o.exportOut))
                return false;
        } else if (a == QLatin1String("--sample-time")) {
            if (!value(o.sampleTime))
                return false;
        } else if (a == QLatin1String("--export-raw")) {
            if (!value(o.exportRawOut))
                return false;
        } else if (a == QLatin1String("--no-process")) {
            o.process = false;
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option ") + a;
            return false;
        } else {
            o.files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (!o.downloadPort.isEmpty()) {
        if (!o.files.isEmpty()) {
            error = QStringLiteral("--download takes no run files");
            return false;
        }
        if (o.tags.isEmpty())
            o.tags = QStringLiteral("<tk40><car>");
        return true;
    }
    if (o.files.isEmpty()) {
        error = QStringLiteral("no run file given");
        return false;
    }
    if (!o.exportOut.isEmpty() && runfile::sampleStepRows(o.sampleTime) == 0) {
        error = QStringLiteral("--sample-time ") + o.sampleTime + QStringLiteral(" gives no rows to export");
        return false;
    }
    // Summary runs come from the KM60 meter only.
    if (!o.summaryOut.isEmpty() && o.tags.isEmpty())
        o.tags = QStringLiteral("<km60>");
    return true;
}

// Creates the configuration files the program would create at start-up.
void prepareConfiguration(const AppContext &ctx)
{
    QDir().mkpath(QFileInfo(ctx.paths.AnalysisCfgPath).absolutePath());
    for (const QString &p : {ctx.paths.AnalysisCfgPath, ctx.paths.CarCfgPath, ctx.paths.GraphDefsPath,
                             ctx.paths.UserVarsCfgPath}) {
        QFile f(p);
        if (!f.exists())
            f.open(QIODevice::WriteOnly);
    }
}

// Every active channel of every run, one line per row, each value in its
// shortest exact text.
void writeCsv(const AppContext &ctx, kv::CsvWriter &csv)
{
    const ChannelTable &vars = ctx.vars;
    const SampleMatrix &m = ctx.store.RunData;
    std::vector<const float *> data;
    csv.text("Run");
    for (int c = 1; c < ch::Count; ++c) {
        if (!vars.active(c))
            continue;
        data.push_back(m.column(vars.column(c)));
        csv.text(",\"");
        csv.text(vars.entry(c).Name.toUtf8());
        csv.text('"');
    }
    csv.text('\n');
    // The lines of every run, counted from the first run's first: a run's
    // lines start at `line`.
    struct RunLines {
        int32_t run, firstRow;
        int64_t line;
    };
    std::vector<RunLines> runs;
    int64_t lines = 0;
    for (int32_t r = 1; r <= ctx.store.NumRuns; ++r) {
        const RunRecord &run = ctx.store.run(r);
        const int32_t first = std::max(run.RunStart, 1);
        const int32_t last = std::min(run.RunEnd, m.lastRow());
        if (last >= first) {
            runs.push_back({r, first, lines});
            lines += int64_t(last) - first + 1;
        }
    }
    // The run's number, then each value in its shortest text (at most 15
    // bytes) after its comma.
    const int64_t rowBytes = 12 + 16 * int64_t(data.size()) + 1;
    kv::writeRows(csv, lines, rowBytes, [&](kv::CsvWriter &out, int64_t from, int64_t to) {
        auto run = std::upper_bound(runs.begin(), runs.end(), from,
                                    [](int64_t line, const RunLines &r) { return line < r.line; }) - 1;
        for (int64_t line = from; line < to; ++line) {
            if (run + 1 != runs.end() && line == run[1].line)
                ++run;
            out.integer(run->run);
            out.shortestFields(data, run->firstRow + (line - run->line));
            out.text('\n');
        }
    });
}

// The lap and sector times table: a header line, then a line per lap row
// with the numbers behind the table's cells in their shortest exact text,
// an empty field where the table shows no sector time.
QByteArray lapsCsv(AppContext &ctx)
{
    const track::LapTimesTable table = track::lapSectorTimesValues(ctx);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    kv::CsvWriter csv(buffer);
    csv.text("Run,Lap,First Row,Last Row,Time [s]");
    for (const QString &name : table.sectorNames) {
        csv.text(",\"");
        csv.text(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8());
        csv.text('"');
    }
    csv.text('\n');
    for (const track::LapTimesRow &lap : table.laps) {
        for (int64_t v : {int64_t(lap.run), int64_t(lap.lap), int64_t(lap.firstRow), int64_t(lap.lastRow)}) {
            csv.integer(v);
            csv.text(',');
        }
        csv.number(lap.seconds);
        for (const std::optional<float> &sector : lap.sectors) {
            csv.text(',');
            if (sector)
                csv.number(*sector);
        }
        csv.text('\n');
    }
    csv.finish();
    return buffer.data();
}

// The CSV to a file (whole or nothing) or to standard output ("-"); false,
// with the message on err, when any of it could not be written.
bool writeCsvOut(const AppContext &ctx, const QString &path, FILE *out, FILE *err)
{
    QString error;
    if (path == QLatin1String("-")) {
        QFile stream;
        if (stream.open(out, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
            kv::CsvWriter csv(stream);
            writeCsv(ctx, csv);
            if (csv.finish())
                return true;
            error = csv.errorString();
        } else {
            error = stream.errorString();
        }
        std::fprintf(err, "runtool: cannot write the CSV to standard output: %s\n", qPrintable(error));
        return false;
    }
    kv::StreamedFile file(path);
    kv::FileResult r = file.open();
    if (r.ok) {
        kv::CsvWriter csv(file.device());
        writeCsv(ctx, csv);
        r = csv.finish() ? file.commit() : kv::FileResult{false, csv.errorString()};
    }
    if (!r.ok)
        std::fprintf(err, "runtool: cannot write %s: %s\n", qPrintable(path), qPrintable(r.error));
    return r.ok;
}

// Every summary run in memory: a line with its index in the summary run list
// and its label, then its result grid as the explorer's copy gives it (cells
// joined by a tab, CR LF after each row), then an empty line; "." as the
// decimal point. A run of another kind has an empty label and no grid; an
// incomplete one no grid and the notice on err. After each run's results,
// its vehicle details the same way under a line of its index and
// "Car Details". allShown is false when any grid could not be shown.
QByteArray summaryText(const AppContext &ctx, FILE *err, bool &allShown)
{
    allShown = true;
    const QString point = QStringLiteral(".");
    QString text;
    const std::vector<SummaryRun> &list = ctx.store.SummaryRunList;
    for (size_t i = 1; i < list.size(); ++i) {
        const results::SummaryRecord record = results::SummaryRecord::of(list[i]);
        text += QString::number(i) + QLatin1Char('\t') + results::RunLabel(record, point) + QStringLiteral("\r\n");
        kv::TableGrid grid;
        switch (results::fillResultsView(record, grid, point)) {
        case results::ViewOutcome::Shown:
            text += results::CopyDataText(grid);
            break;
        case results::ViewOutcome::Incomplete:
            std::fprintf(err, "runtool: summary run %zu: %s\n", i, qPrintable(results::kIncompleteRunNotice));
            allShown = false;
            break;
        case results::ViewOutcome::NoView:
            std::fprintf(err, "runtool: summary run %zu: test kind %d has no view\n", i, results::TestKind(record));
            allShown = false;
            break;
        }
        text += QStringLiteral("\r\n");

        text += QString::number(i) + QStringLiteral("\tCar Details\r\n");
        if (results::fillVehicleDetails(record, grid, point)) {
            text += results::CopyDataText(grid);
        } else {
            std::fprintf(err, "runtool: summary run %zu: vehicle details: %s\n", i,
                         qPrintable(results::kIncompleteRunNotice));
            allShown = false;
        }
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

// The performance table without its window: it shows nothing and keeps
// what would go on the clipboard.
class ConsolePerformanceTable : public results::PerformanceTableView {
public:
    int calculated = 0;
    QString clipboard;
    void showSettings() override {}
    void showTables() override { ++calculated; }
    void setClipboardText(const QString &text) override { clipboard = text; }
};

// Every run as the performance table shows it: a line with the run's number
// and name, the time grid and the distance grid each as the window copies
// it (cells followed by a TAB, CR LF after each row, a blank after the
// grid) and ended by CR LF, then the summary text and an empty line; "." as
// the decimal point. A run whose test window is refused gets the notice on
// err and no tables; false then.
bool perfText(AppContext &ctx, ScriptedPrompts &prompts, const Options &o, QByteArray &text, FILE *err)
{
    bool all = true;
    QString out;
    for (int32_t r = 1; r <= ctx.store.NumRuns; ++r) {
        prompts.shown.clear();
        ConsolePerformanceTable view;
        results::PerformanceTable table(ctx, view);
        table.DecimalPoint = QStringLiteral(".");
        table.Form_Load();
        table.setRunToDisplay(QString::number(r));
        if (!o.perfStart.isEmpty() || !o.perfEnd.isEmpty()) {
            table.StartTimeTxt = o.perfStart;
            table.EndTimeTxt = o.perfEnd;
        }
        table.TriggerGTxt = o.trigger;
        table.SSTab_Click(results::TabTiming);
        for (const QString &notice : prompts.texts())
            std::fprintf(err, "runtool: run %d: %s\n", r, qPrintable(notice));
        out += QString::number(r) + QLatin1Char('\t') + ctx.store.run(r).Name + QStringLiteral("\r\n");
        if (view.calculated == 0) {
            all = false;
            out += QStringLiteral("\r\n");
            continue;
        }
        table.CopyToExcelBtn_Click();
        out += view.clipboard + QStringLiteral("\r\n");
        table.SSTab_Click(results::TabDistance);
        table.CopyToExcelBtn_Click();
        out += view.clipboard + QStringLiteral("\r\n");
        out += table.UserSummary + QStringLiteral("\r\n");
    }
    text = out.toUtf8();
    return all;
}

// Writes text to path, or to out for "-". False, with the message, when the
// file cannot be written.
bool writeOutput(const QString &path, const QByteArray &text, FILE *out, FILE *err)
{
    if (path == QLatin1String("-")) {
        std::fwrite(text.constData(), 1, size_t(text.size()), out);
        std::fflush(out);
        return true;
    }
    if (const kv::FileResult r = kv::writeFileWhole(path, text); !r.ok) {
        std::fprintf(err, "runtool: cannot write %s: %s\n", qPrintable(path), qPrintable(r.error));
        return false;
    }
    return true;
}

// The outcome of an export into path: false, with the message, when it
// could not be written.
bool exportFile(const QString &path, const kv::FileResult &r, FILE *err)
{
    if (!r.ok)
        std::fprintf(err, "runtool: cannot write %s: %s\n", qPrintable(path), qPrintable(r.error));
    return r.ok;
}

// The channel export of the run --export names, in the C locale.
bool exportRun(const AppContext &ctx, const Options &o, FILE *err)
{
    bool isNumber = false;
    const int32_t run = o.exportRun.toInt(&isNumber);
    if (!isNumber || run < 1 || run > ctx.store.NumRuns) {
        std::fprintf(err, "runtool: --export: run %s is not loaded (%d runs are)\n", qPrintable(o.exportRun),
                     ctx.store.NumRuns);
        return false;
    }
    const int32_t step = runfile::sampleStepRows(o.sampleTime);
    return exportFile(o.exportOut, runfile::exportRunToFile(ctx, run, step, QLocale::c(), o.exportOut), err);
}

// Missing files, folders, other things that are not files, and files that
// cannot be opened, each with its own message. True when every path names a
// file that can be read.
bool filesCanBeChosen(const QStringList &files, FILE *err)
{
    bool all = true;
    for (const QString &path : files) {
        const QFileInfo info(path);
        QFile file(path);
        if (!info.exists())
            std::fprintf(err, "runtool: %s: File specified at the command line cannot be found\n", qPrintable(path));
        else if (info.isDir())
            std::fprintf(err, "runtool: %s is a folder, not a run file\n", qPrintable(path));
        else if (!info.isFile()) // a device, pipe or socket
            std::fprintf(err, "runtool: %s is not a file\n", qPrintable(path));
        else if (!file.open(QIODevice::ReadOnly))
            std::fprintf(err, "runtool: %s cannot be read: %s\n", qPrintable(path), qPrintable(file.errorString()));
        else
            continue;
        all = false;
    }
    return all;
}

// Waits on the clock sleep instead of spinning; there are no windows to serve.
class SleepingPump : public EventPump {
public:
    void yield() override {}
    void idle(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(std::max(milliseconds, 0))); }
};

// The download window without a window: it shows nothing, is never aborted
// and answers the options dialog with the mode of the command line.
class ConsoleDownload : public DownloadWindow {
public:
    explicit ConsoleDownload(int32_t mode) : m_mode(mode) {}
    void setCaption(const QString &) override {}
    void setProgressText(const QString &) override {}
    bool abortRequested() override { return false; }
    void showDownloading() override {}
    int32_t askDownloadMode() override { return m_mode; }
    void hideWindow() override {}

private:
    int32_t m_mode;
};

// The positions of --runs among the directory's lines; false for a position
// the directory does not offer.
bool chosenRuns(const QString &list, const RunDirectory &dir, std::vector<int32_t> &positions, QString &error)
{
    if (list == QLatin1String("all")) {
        for (const RunListLine &line : dir.lines)
            positions.push_back(line.position);
        return true;
    }
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int32_t p = item.trimmed().toInt(&ok);
        const bool listed = std::any_of(dir.lines.begin(), dir.lines.end(),
                                        [p](const RunListLine &line) { return line.position == p; });
        if (!ok || !listed) {
            error = QStringLiteral("no run ") + item.trimmed() + QStringLiteral(" in the device's directory");
            return false;
        }
        positions.push_back(p);
    }
    return true;
}

// Downloads as the download window does, the process question answered No.
// Returns the exit status.
int downloadRuns(AppContext &ctx, const Options &o, FILE *err)
{
    const QString cfg = ctx.paths.AnalysisCfgPath;
    bool isNumber = false;
    const int32_t number = o.downloadPort.toInt(&isNumber);
    if (isNumber) {
        SetConfig(ctx, cfg, QStringLiteral("CommPort"), float(number));
        SetConfigString(ctx, cfg, QStringLiteral("CommPortName"), QString());
    } else {
        SetConfigString(ctx, cfg, QStringLiteral("CommPortName"), o.downloadPort);
    }
    QtSerialTransport port;
    SerialLink link(ctx, port);
    ConsoleDownload window(o.downloadMode);
    DownloadControl control(link, window);
    if (!control.loadDirectory())
        return 1;
    std::vector<int32_t> positions;
    QString error;
    if (!chosenRuns(o.runs, control.directory(), positions, error)) {
        std::fprintf(err, "runtool: %s\n", qPrintable(error));
        return 2;
    }
    if (positions.empty())
        return 0;
    control.download(positions);
    int status = control.results.size() == positions.size() ? 0 : 1;
    for (const auto &[position, r] : control.results) {
        std::fprintf(err, "runtool: run %d: %d of %d records%s\n", position, r.records, r.expected,
                     r.complete && r.appended ? "" : " (not whole)");
        if (!r.complete || !r.appended || r.aborted)
            status = 1;
    }
    return status;
}

} // namespace

int runTool(const QStringList &args, FILE *out, FILE *err)
{
    Options o;
    QString usageError;
    if (!parse(args, o, usageError)) {
        std::fprintf(err, "runtool: %s\n%s", qPrintable(usageError), kUsage);
        return 2;
    }

    ScriptedServices scripted;
    HostClock clock;
    HostSystemQueries system;
    SleepingPump pump;
    Services services = scripted.services();
    services.clock = &clock;
    services.system = &system;
    services.events = &pump;
    AppContext ctx(services);

    QTemporaryDir scratch;
    const QString configDir = o.configDir.isEmpty() ? scratch.filePath(QStringLiteral("Configuration"))
                                                    : QFileInfo(o.configDir).absoluteFilePath();
    setProgramPaths(ctx.paths, QFileInfo(configDir).absolutePath());
    ctx.paths.BuildOptionsPath = scratch.filePath(QStringLiteral("none")); // the tags alone decide
    QString autoload;
    SetBuildFlags(ctx, o.tags, autoload);
    setFamilyPaths(ctx.paths, ctx.flags, configDir);
    prepareConfiguration(ctx);

    // The open dialog offers only files that exist and can be read; each
    // other path is told apart here, and then nothing is loaded.
    if (!filesCanBeChosen(o.files, err))
        return 1;

    installRunFileHooks(ctx);
    installProcessingHooks(ctx);
    installTrackHooks(ctx);
    installAnalysisFileHooks(ctx);
    int analysisFiles = 0, analysisFilesLoaded = 0;
    if (auto load = ctx.hooks.LoadAnalysisFile) {
        ctx.hooks.LoadAnalysisFile = [&, load](AppContext &c, const QString &f) {
            ++analysisFiles;
            const bool loaded = load(c, f);
            analysisFilesLoaded += loaded;
            return loaded;
        };
    }

    ApplyHardwareOptionLimits(ctx);
    ClearCurrentRun(ctx, true);

    int status = 0;
    if (!o.downloadPort.isEmpty()) {
        if (!ctx.flags.HardwareTK40 && !ctx.flags.HardwareKM60) {
            std::fprintf(err, "runtool: downloads need a TK40 or KM60 build\n%s", kUsage);
            return 2;
        }
        scripted.prompts.defaultAnswer = Answer::No;
        status = downloadRuns(ctx, o, err);
        for (const QString &text : scripted.prompts.texts())
            std::fprintf(err, "%s\n", qPrintable(text));
        if (status == 2)
            return status;
    } else {
        // The files are chosen in the open dialog, as one choice.
        scripted.prompts.defaultAnswer = o.process ? Answer::Yes : Answer::No;
        scripted.prompts.openResults.push_back(o.files);
        const int32_t runsBefore = ctx.store.NumRuns;
        const size_t summariesBefore = ctx.store.SummaryRunList.size();
        LoadDataFromFile(ctx, QString());

        for (const QString &text : scripted.prompts.texts())
            std::fprintf(err, "%s\n", qPrintable(text));
        // A choice is of one kind. A refused choice reopens the dialog and
        // loads nothing; a refused file adds nothing.
        const bool reopened = scripted.prompts.shown.filter(QStringLiteral("open: ")).size() > 1;
        const qsizetype loaded =
            reopened ? 0
            : analysisFiles > 0
                ? analysisFilesLoaded
                : (ctx.store.NumRuns - runsBefore) + qsizetype(ctx.store.SummaryRunList.size() - summariesBefore);
        if (loaded == 0) {
            std::fprintf(err, "runtool: no file was loaded, nothing is written\n");
            return 1;
        }
        if (loaded < o.files.size()) {
            std::fprintf(err, "runtool: not every file was loaded\n");
            status = 1;
        }
    }

    if (!o.csvOut.isEmpty() && !writeCsvOut(ctx, o.csvOut, out, err))
        status = 1;
    if (!o.summaryOut.isEmpty()) {
        // The runs that can be shown are written; one that cannot fails the call.
        bool allShown = true;
        const QByteArray text = summaryText(ctx, err, allShown);
        if (!writeOutput(o.summaryOut, text, out, err) || !allShown)
            status = 1;
    }
    if (!o.exportOut.isEmpty() && !exportRun(ctx, o, err))
        status = 1;
    if (!o.exportRawOut.isEmpty() &&
        !exportFile(o.exportRawOut, runfile::exportRawToFile(ctx, QLocale::c(), o.exportRawOut), err))
        status = 1;
    if (!o.perfOut.isEmpty()) {
        QByteArray text;
        if (!perfText(ctx, scripted.prompts, o, text, err))
            status = 1;
        if (!writeOutput(o.perfOut, text, out, err))
            status = 1;
    }
    if (!o.lapsOut.isEmpty() && !writeOutput(o.lapsOut, lapsCsv(ctx), out, err))
        status = 1;

    if (!o.saveOut.isEmpty()) {
        if (!ctx.hooks.SaveAnalysisFile) {
            std::fprintf(err, "runtool: analysis files cannot be written by this build\n");
            status = 1;
        } else if (!ctx.hooks.SaveAnalysisFile(ctx, QFileInfo(o.saveOut).absoluteFilePath())) {
            std::fprintf(err, "runtool: cannot write %s\n", qPrintable(o.saveOut));
            status = 1;
        }
    }
    return status;
}
