/*
 * Runs the start-up sequence. Each step is wrapped so that a failure inside it is passed over and
 * the next step still runs. Three results can still end start-up with false: the build flags, the
 * serial component check and the system file check. Order matters here: paths come before the old
 * debug log is removed, and family paths follow the flags. The banner, clearing of the current
 * run, the main window, the first-run screen, the debug notice, the autoload and the hardware
 * option limits then follow in a fixed order. CheckSystemFileAvailability is one of these checks.
 */
#include "core/Startup.h"

#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/BuildOptions.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/OptionLimits.h"
#include "core/Refresh.h"
#include "core/RunStore.h"
#include "core/SerialConversion.h"
#include "core/SystemInfo.h"

#include <QFile>

namespace {

// Main runs before the build flags are set, so a failing step is passed over
// and the sequence goes on, whatever the build.
template <class Body>
void step(Body &&body)
{
    skipErrors(std::forward<Body>(body));
}

} // namespace

bool CheckSystemFileAvailability(AppContext &ctx)
{
    // Starts true. Each failing check below sets it false and then leaves the lambda with return,
    // so no later check runs.
    bool result = true;
    trapErrors(ctx, "CheckSystemFileAvailability", [&] {
        const AppPaths &p = ctx.paths;
        const QString configFiles[] = {p.AnalysisCfgPath, p.CarCfgPath, p.GraphDefsPath, p.UserVarsCfgPath};

        for (const QString &file : configFiles) {
            if (FileExists(ctx, file))
                continue;
            // The message says the file has been created before the attempt is made. Each missing
            // file gets its own message, and the loop goes on after each file that is created.
            // Opening with WriteOnly creates an empty file, which is closed again when created
            // goes out of scope.
            ctx.prompts().message(QStringLiteral("A crutial system file could not be found (") + ExtractFileName(file) +
                                  QStringLiteral("), it has now been created but you will have to re-start"));
            QFile created(file);
            // A file that cannot be created stops the loop, so the files after it are neither
            // checked nor created.
            if (!created.open(QIODevice::WriteOnly)) {
                ctx.prompts().message(
                    QStringLiteral("The system file could not be created, Analysis program will have to abort"));
                result = false;
                return;
            }
        }

        // The help file must exist and be readable. If it is not, start-up ends here and the write
        // checks below are never reached.
        if (!FileExists(ctx, p.HelpFilePath) || !FileReadable(ctx, p.HelpFilePath)) {
            result = false;
            ctx.prompts().message(QStringLiteral("The system help file cannot be accessed (") +
                                  ExtractFileName(p.HelpFilePath) +
                                  QStringLiteral("), a reboot or re-installation may be required"));
            return;
        }

        // The two message tails differ only in the blanks after the bracket. The first three files
        // use the tail with two blanks; the user variables file uses the one with one blank.
        const QString twoBlanks = QStringLiteral("),  a reboot or re-installation may be required");
        const QString oneBlank = QStringLiteral("), a reboot or re-installation may be required");
        const std::pair<QString, QString> writeable[] = {
            {p.AnalysisCfgPath, twoBlanks}, {p.CarCfgPath, twoBlanks}, {p.GraphDefsPath, twoBlanks},
            {p.UserVarsCfgPath, oneBlank}};
        // The first file that cannot be written gets one message and ends the checks.
        for (const auto &[file, tail] : writeable) {
            if (!FileWriteable(ctx, file)) {
                result = false;
                ctx.prompts().message(QStringLiteral("A crutial system file cannot be accessed (") +
                                      ExtractFileName(file) + tail);
                return;
            }
        }
    });
    return result;
}

bool Main(AppContext &ctx, const QString &programFolder, const QString &commandLine, StartupWindows &windows)
{
    // Paths first: the previous debug log lies in the program folder.
    step([&] { setProgramPaths(ctx.paths, programFolder); });
    // The previous debug log is removed only when it can be written. This step needs the program
    // paths set by the step before it.
    step([&] {
        if (FileWriteable(ctx, ctx.paths.DebugLogPath))
            QFile::remove(ctx.paths.DebugLogPath);
    });

    // Starts true, so a failure inside this step, which is passed over, does not end start-up.
    // Only a false returned by SetBuildFlags does.
    bool flagsSet = true;
    step([&] {
        ctx.commandLine = commandLine;
        // Cleared first, so only a name that SetBuildFlags puts in AutoloadFile is loaded later.
        ctx.AutoloadFile.clear();
        flagsSet = SetBuildFlags(ctx, commandLine, ctx.AutoloadFile);
    });
    if (!flagsSet)
        return false;

    step([&] {
        ctx.DebugLog(QStringLiteral("**** System Started ****"));
        ctx.DebugLog(QStringLiteral("program started from menu, ") + commandLine);
        ctx.DebugLog(QString());
        ctx.DebugLog(QStringLiteral("program version: %1.%2").arg(programVersionMajor()).arg(programVersionMinor()));
        ctx.DebugLog(QStringLiteral("application root: ") + ctx.paths.ProgramFolder);
        ctx.DebugLog(QStringLiteral("File to autoload: ") + ctx.AutoloadFile);
        ctx.DebugLog(QString());
    });
    step([&] { ReadSystemInfoFromWindows(ctx); });
    step([&] { ctx.DebugLog(QString()); });
    // The family paths are chosen from ctx.flags, so this step must come after SetBuildFlags.
    step([&] { setFamilyPaths(ctx.paths, ctx.flags); });

    bool componentOk = true;
    // Runs before the file check, so a failing serial component ends start-up before any
    // configuration file is created or any window is shown.
    step([&] {
        ctx.DebugLog(QStringLiteral("check the external serial file"));
        componentOk = TestExternalSerialCode(ctx);
    });
    if (!componentOk)
        return false;

    bool filesOk = true;
    step([&] {
        ctx.DebugLog(QStringLiteral("check the availability of the file system"));
        filesOk = CheckSystemFileAvailability(ctx);
    });
    if (!filesOk)
        return false;

    step([&] {
        ctx.DebugLog(QStringLiteral("show the start banner"));
        windows.showBanner();
        // The yield lets the banner paint before the pause. The pause of 1.5 seconds is skipped in
        // InterpMode.
        ctx.events().yield();
        if (!ctx.flags.InterpMode)
            Pause(ctx, 1.5);
    });
    step([&] {
        ctx.DebugLog(QStringLiteral("hide the start banner"));
        windows.hideBanner();
    });

    step([&] { ClearCurrentRun(ctx, true); });
    step([&] { CheckInternalDataStillValid(ctx); });

    step([&] {
        ctx.DebugLog(QStringLiteral("load the main form"));
        windows.showMainWindow();
        ctx.events().yield();
        ctx.DebugLog(QStringLiteral("main form now loaded"));
        ctx.DebugLog(QStringLiteral("Show the first time screen if required"));
    });

    // Runs only while the marker file is missing. The run, export and car folders are set to the
    // program folder, and then the marker is written. If the write fails it is only logged, so the
    // first-run screen and these settings come back at the next start.
    step([&] {
        if (FileExists(ctx, ctx.paths.FirstRunMarkerPath))
            return;
        windows.showFirstRun();
        const QString &cfg = ctx.paths.AnalysisCfgPath;
        for (const char *key : {"RunPath", "ExportPath", "CarPath"})
            SetConfigString(ctx, cfg, QString::fromLatin1(key), ctx.paths.ProgramFolder);
        const kv::FileResult marker = kv::writeFileWhole(ctx.paths.FirstRunMarkerPath, "Analysis has been run\r\n");
        if (!marker.ok)
            ctx.DebugLog(QStringLiteral("Could not write ") + ctx.paths.FirstRunMarkerPath + QStringLiteral(": ") +
                         marker.error);
    });

    step([&] {
        if (ctx.flags.DebugMode)
            NormOkOnly(ctx, QStringLiteral("Debugging to file has been enabled, this will generate a .log file in the "
                                           "Analysis program directory of program activity, it will also cause the "
                                           "program to run more slowly - please be patient!"));
    });

    // The file is loaded only when the LoadDataFromFile hook is set. The check of internal data
    // runs in either case whenever a name was given.
    step([&] {
        if (!ctx.AutoloadFile.isEmpty()) {
            ctx.DebugLog(QStringLiteral("System initialised... now autoload the file"));
            if (ctx.hooks.LoadDataFromFile)
                ctx.hooks.LoadDataFromFile(ctx, ctx.AutoloadFile);
            // As after File > Load Run Data: the windows reopened with the
            // main window (the lap and sector times) show what was loaded.
            CheckInternalDataStillValid(ctx);
        } else {
            ctx.DebugLog(QStringLiteral("System initialised... hand over to the GUI"));
        }
    });

    step([&] { ApplyHardwareOptionLimits(ctx); });
    step([&] { ctx.DebugLog(QStringLiteral("End Of main module.")); });
    // Returns true even when some of the steps above failed and were passed over.
    return true;
}
