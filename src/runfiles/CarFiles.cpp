/*
 * Copies car files to and from the vehicle options file at CarCfgPath, each copy behind a dialog
 * filtered to .car that starts in the CarPath folder. Both loops ask again until the user cancels
 * or one copy is tried. The copy reads the source whole into memory before writing the target.
 * Errors thrown inside are caught by trapErrors, and the result then stays false.
 */
#include "runfiles/CarFiles.h"

#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "runfiles/FileOpSupport.h"

#include <QFileInfo>

namespace {

FileDialogSpec carFileDialog(const AppContext &ctx, const QString &title)
{
    FileDialogSpec dialog;
    dialog.title = title;
    dialog.filter = QStringLiteral("Car Data File (*.car)");
    dialog.defaultSuffix = QStringLiteral("car"); // the filter shows only these
    dialog.folder = GetConfigString(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("CarPath"));
    return dialog;
}

// The whole of one file into another, or nothing.
bool copyWhole(const QString &from, const QString &to)
{
    QByteArray bytes;
    // A failed read stops before the write, so the target is not touched.
    return kv::readFileWhole(from, bytes).ok && kv::writeFileWhole(to, bytes).ok;
}

} // namespace

bool LoadCarFile(AppContext &ctx)
{
    bool loaded = false;
    trapErrors(ctx, "LoadCarFile", [&] {
        const FileDialogSpec dialog = carFileDialog(ctx, QStringLiteral("Load Car Options From Disk"));
        for (;;) {
            const QStringList chosen = ctx.prompts().openFiles(dialog);
            // An empty list or an empty first name means the dialog was cancelled.
            if (chosen.isEmpty() || chosen.first().isEmpty())
                return;
            QString name = chosen.first();
            if (!FileExists(ctx, name)) {
                NormOkOnly(ctx, QStringLiteral("File cannot be found"));
                continue;
            }
            // The loop ends after one copy attempt, whether or not it worked; only a name that
            // does not exist asks again.
            loaded = copyWhole(name, ctx.paths.CarCfgPath);
            if (!loaded)
                NormOkOnly(ctx, QStringLiteral("The car file could not be loaded, the vehicle options have not "
                                               "been changed"));
            return;
        }
    });
    return loaded;
}

bool SaveCarFile(AppContext &ctx)
{
    bool saved = false;
    trapErrors(ctx, "SaveCarFile", [&] {
        FileDialogSpec dialog = carFileDialog(ctx, QStringLiteral("Save Car Details To Disk"));
        dialog.confirmOverwrite = false; // the question below is the one the user gets
        for (;;) {
            QString name = ctx.prompts().saveFile(dialog);
            if (name.isEmpty())
                return;
            const bool existed = QFileInfo::exists(name);
            // Answering No shows the dialog again rather than leaving.
            if (existed && ctx.prompts().ask(QStringLiteral("The specified file will be over written, are you sure?"),
                                             QStringLiteral("Warning"), Buttons::YesNo, Icon::Warning) != Answer::Yes)
                continue;
            // An unwritable name gets the locked notice and the dialog again, without trying the
            // copy.
            if (!FileWriteable(ctx, name)) {
                NormOkOnly(ctx, kLocked);
                continue;
            }
            saved = copyWhole(ctx.paths.CarCfgPath, name);
            if (!saved)
                NormOkOnly(ctx, kLocked);
            return;
        }
    });
    return saved;
}
