#include "core/FileChecks.h"

#include "core/AppContext.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

void cleanPath(QString &path)
{
    const qsizetype nul = path.indexOf(QChar(0));
    if (nul >= 0)
        path.truncate(nul);
    path.replace(QLatin1Char('"'), QLatin1Char(' '));
    qsizetype b = 0;
    qsizetype e = path.size();
    while (b < e && path.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && path.at(e - 1) == QLatin1Char(' '))
        --e;
    path = path.mid(b, e - b);
}

// Files are opened through handle 1 and closed at once. A file that cannot
// be opened is logged with the handle that was tried, so a debug log starts
// with the start-up banner line rather than with the checks made before it.
constexpr int kHandle = 1;

void logLocked(const AppContext &ctx, const QString &path)
{
    ctx.DebugLog(path + QStringLiteral(" is locked for some reason"));
    ctx.DebugLog(QStringLiteral("File #") + QString::number(kHandle));
}

} // namespace

bool FileExists(const AppContext &ctx, QString &path)
{
    cleanPath(path);
    const bool found = !path.isEmpty() && QFileInfo::exists(path);
    if (!found)
        ctx.DebugLog(path + QStringLiteral(" cannot be found, sorry!"));
    return found;
}

bool FileReadable(const AppContext &ctx, QString &path)
{
    if (!FileExists(ctx, path))
        return false;
    QFile f(path);
    const bool ok = QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly);
    if (!ok)
        logLocked(ctx, path);
    return ok;
}

bool fileWriteable(const QString &path)
{
    if (QFileInfo::exists(path)) {
        // The read-only attribute: no write permission for the owner. (Checked
        // explicitly, since a privileged process could open such a file anyway.)
        const bool readOnly = !(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
        QFile f(path);
        return !readOnly && f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
    }
    if (path.isEmpty())
        return false;
    // A missing file is never created here: a save killed after the test
    // would leave an empty file under the target's name. It can be written
    // when its folder takes new files.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return QFileInfo(QFileInfo(path).absolutePath()).isDir() &&
           faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool FileWriteable(const AppContext &ctx, QString &path)
{
    // FileExists cleans the path and logs a missing file.
    FileExists(ctx, path);
    const bool ok = fileWriteable(path);
    if (!ok)
        logLocked(ctx, path);
    return ok;
}

QString ExtractFileName(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("No Name");
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (sep < 0)
        return path;
    QString last = path.mid(sep + 1);
    const qsizetype dot = last.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        last.truncate(dot);
    return last;
}
