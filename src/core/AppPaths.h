#pragma once

#include "core/BuildFlags.h"

#include <QString>

// The process-wide paths, set once at start-up.
struct AppPaths {
    QString ProgramFolder; // folder of the executable, no trailing separator
    QString HelpFilePath;  // two folders above the program folder
    QString BuildOptionsPath;
    QString FileCopyAviPath;
    QString FileDeleteAviPath;
    QString ProcessAviPath;
    QString DebugLogPath;  // Analysis.log in the program folder

    // The seven per-family files in <program folder>/Configuration.
    QString CarCfgPath;
    QString GraphDefsPath;
    QString UserVarsCfgPath;
    QString AnalysisCfgPath;
    QString FirstRunMarkerPath;
    QString SummaryPerformanceCfgPath;
    QString TempFilePath;

    QString configurationFolder() const;
};

// Sets the paths that depend only on the program folder.
void setProgramPaths(AppPaths &paths, const QString &programFolder);
// Sets the seven per-family files from the build's device family, in the
// Configuration folder of the program or in the folder given.
void setFamilyPaths(AppPaths &paths, const BuildFlags &flags, const QString &configFolder = {});
