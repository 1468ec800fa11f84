#include "common/SafeFile.h"

#include <QFile>
#include <QSaveFile>

namespace kv {

FileResult writeFileWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return {false, why};
        }
        done += n;
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

FileResult readFileWhole(const QString &path, QByteArray &data)
{
    data.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, file.errorString()};
    data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        data.clear();
        return {false, file.errorString()};
    }
    return {true, {}};
}

} // namespace kv
