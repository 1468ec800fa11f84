#include "monitors/CaptureFile.h"

#include "common/SafeFile.h"
#include "core/FileChecks.h"
#include "core/Services.h"

namespace monitors {

bool IsFileWritable(const QString &path) { return fileWriteable(path); }

bool SaveCaptureFile(Prompts &prompts, const QByteArray &fileBytes)
{
    FileDialogSpec dialog;
    dialog.title = QStringLiteral("Save Run Data");
    dialog.filter = QStringLiteral("Run Data Files (*.run);;Show All Files (*.*)");
    dialog.confirmOverwrite = true;
    for (;;) {
        const QString path = prompts.saveFile(dialog);
        if (path.isEmpty())
            return false;
        // A write that fails after the check (a full disk) leaves the old
        // file as it was and is told the same way.
        if (IsFileWritable(path) && kv::writeFileWhole(path, fileBytes).ok)
            return true;
        prompts.message(QStringLiteral("File has been locked by another program or is otherwise inaccessible"));
    }
}

} // namespace monitors
