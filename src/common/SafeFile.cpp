#include "common/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kv {

FileResult writeFileWhole(const QString &path, const QByteArray &data)
{
    // Through StreamedFile, so that a device or a pipe named as the target
    // is written in place rather than replaced by an ordinary file.
    StreamedFile file(path);
    FileResult opened = file.open();
    if (!opened.ok)
        return opened;
    QFileDevice &device = file.device();
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = device.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return {false, device.errorString()}; // the temporary file goes with `file`
        done += n;
    }
    return file.commit();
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

StreamedFile::StreamedFile(const QString &path) : m_path(path) {}

StreamedFile::~StreamedFile() = default;

FileResult StreamedFile::open()
{
    // A temporary file renamed over a device would put an ordinary file in
    // its place (a privileged process may create files in /dev).
    const QFileInfo target(m_path);
    m_inPlace = target.exists() && !target.isFile() && !target.isDir();
    if (m_inPlace)
        m_file = std::make_unique<QFile>(m_path);
    else
        m_file = std::make_unique<QSaveFile>(m_path);
    // The writers gather their own bytes; the device passes them straight on.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, m_file->errorString()};
    return {true, {}};
}

FileResult StreamedFile::commit()
{
    if (!m_file || !m_file->isOpen())
        return {false, QStringLiteral("The file is not open")};
    if (m_inPlace) {
        const bool ok = m_file->flush() && m_file->error() == QFileDevice::NoError;
        const QString why = m_file->errorString();
        m_file->close();
        return {ok, ok ? QString() : why};
    }
    auto *save = static_cast<QSaveFile *>(m_file.get());
    if (!save->commit())
        return {false, save->errorString()};
    return {true, {}};
}

} // namespace kv
