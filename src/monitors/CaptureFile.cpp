#include "monitors/CaptureFile.h"

#include "common/SafeFile.h"
#include "core/FileChecks.h"
#include "core/Services.h"

#include <QFileDevice>

namespace monitors {

bool IsFileWritable(const QString &path) { return fileWriteable(path); }

namespace {

bool writeWhole(const QString &path, const QByteArray &head, const QByteArray &body)
{
    kv::StreamedFile file(path);
    if (!file.open().ok)
        return false;
    for (const QByteArray *part : {&head, &body})
        if (file.device().write(*part) != part->size())
            return false;
    return file.commit().ok;
}

} // namespace

bool SaveCaptureFile(Prompts &prompts, const QByteArray &head, const QByteArray &body)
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
        if (IsFileWritable(path) && writeWhole(path, head, body))
            return true;
        prompts.message(QStringLiteral("File has been locked by another program or is otherwise inaccessible"));
    }
}

} // namespace monitors
