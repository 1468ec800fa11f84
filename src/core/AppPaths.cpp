/*
 * Builds the program's file paths from the executable's folder and the build's device family.
 * `under` joins a folder and a relative path and normalises the result with `QDir::cleanPath`,
 * which folds `..` steps. `setFamilyPaths` falls back to `configurationFolder()`, which reads
 * `ProgramFolder`, so `setProgramPaths` must run first whenever no configuration folder is given.
 */
#include "core/AppPaths.h"

#include <QDir>

namespace {
QString under(const QString &folder, const QString &relative)
{
    // The `..` steps are resolved here, e.g. "C:/App/bin" with "../../BuildOptions.cfg" gives
    // "C:/BuildOptions.cfg".
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}
} // namespace

QString AppPaths::configurationFolder() const { return under(ProgramFolder, QStringLiteral("Configuration")); }

void setProgramPaths(AppPaths &paths, const QString &programFolder)
{
    QString folder = programFolder;
    // Strips every trailing slash or backslash but keeps a one-character root such as "/", so
    // "C:/App//" becomes "C:/App".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    paths.ProgramFolder = folder;
    paths.HelpFilePath = under(folder, QStringLiteral("../../VelmoraHelp.chm"));
    paths.BuildOptionsPath = under(folder, QStringLiteral("../../BuildOptions.cfg"));
    paths.FileCopyAviPath = under(folder, QStringLiteral("FileCopy.avi"));
    paths.FileDeleteAviPath = under(folder, QStringLiteral("FileDelr.avi"));
    paths.ProcessAviPath = under(folder, QStringLiteral("Process.avi"));
    paths.DebugLogPath = under(folder, QStringLiteral("Analysis.log"));
}

void setFamilyPaths(AppPaths &paths, const BuildFlags &flags, const QString &configFolder)
{
    const QString prefix = familyPrefix(flags.family());
    // An empty argument selects the program's Configuration folder; a given folder is only
    // cleaned.
    const QString folder = configFolder.isEmpty() ? paths.configurationFolder() : QDir::cleanPath(configFolder);
    // The prefix and a suffix form each name, e.g. ".../Configuration" and "TK40" give
    // ".../Configuration/TK40_Car.cfg"; for Family::None the prefix is empty, giving "/_Car.cfg".
    const QString dir = folder + QLatin1Char('/') + prefix;
    paths.CarCfgPath = dir + QStringLiteral("_Car.cfg");
    paths.GraphDefsPath = dir + QStringLiteral("_GraphDefs.cfg");
    paths.UserVarsCfgPath = dir + QStringLiteral("_UserVars.cfg");
    paths.AnalysisCfgPath = dir + QStringLiteral("_Analysis.cfg");
    paths.FirstRunMarkerPath = dir + QStringLiteral("_FirstRun.txt");
    paths.SummaryPerformanceCfgPath = dir + QStringLiteral("_SummaryPerformance.cfg");
    paths.TempFilePath = dir + QStringLiteral("_temp.dat");
}
