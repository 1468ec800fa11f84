/*
 * Holds the state of the default folders dialog and its folder chooser. The chooser takes the
 * context's volumes, picks the one whose root holds the start folder and builds the folder list up
 * from the open folder. The dialog reads RunPath, CarPath and ExportPath from the analysis
 * configuration file on load and writes all three back in one rewrite on OK.
 */
#include "core/DefaultDirectories.h"

#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/OptionWrites.h"

#include <QDir>
#include <QFileInfo>

QString SelectDirectoryModel::driveText(const VolumeInfo &volume)
{
    // A volume with no label, or whose label equals its root, shows only its root, e.g. "D:/".
    // Otherwise the label follows in brackets, e.g. "D:/ [Data]".
    if (volume.name.isEmpty() || volume.name == volume.rootPath)
        return volume.rootPath;
    return volume.rootPath + QStringLiteral(" [") + volume.name + QLatin1Char(']');
}

void SelectDirectoryModel::Form_Load(const AppContext &ctx, const QString &startFolder)
{
    volumes = ctx.system().volumes();
    m_startFolder = startFolder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(startFolder).absoluteFilePath());
    // When no volume holds the start folder, the first is chosen. With no volumes at all, index 0
    // lies outside the list and Drive1_Change blanks the chooser.
    const int32_t holding = volumeHolding(m_startFolder);
    Drive1_Change(holding >= 0 ? holding : 0);
}

// The volume whose root is the longest leading part of the path; -1 for none.
int32_t SelectDirectoryModel::volumeHolding(const QString &path) const
{
    int32_t best = -1;
    qsizetype bestLength = -1;
    if (path.isEmpty())
        return best;
    for (size_t i = 0; i < volumes.size(); ++i) {
        QString root = QDir::cleanPath(volumes[i].rootPath);
        // Matching on a separator boundary keeps root "/mnt/d" from claiming "/mnt/data/x". The
        // longest matching root wins, so with roots "/" and "/mnt/d" the path "/mnt/d/runs" goes
        // to "/mnt/d".
        const bool holds = path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (holds && root.size() > bestLength) {
            best = int32_t(i);
            bestLength = root.size();
        }
    }
    return best;
}

void SelectDirectoryModel::Drive1_Change(int32_t index)
{
    if (index < 0 || index >= int32_t(volumes.size())) {
        drive = -1;
        folderListEnabled = false;
        blankingShown = true;
        folder.clear();
        return;
    }
    drive = index;
    const VolumeInfo &v = volumes[size_t(index)];
    folderListEnabled = v.ready;
    blankingShown = !v.ready;
    if (!v.ready)
        return;
    // The start folder opens only when it lies on this volume and is still a folder; otherwise the
    // volume's root opens.
    const bool startHere = volumeHolding(m_startFolder) == index && QFileInfo(m_startFolder).isDir();
    folder = startHere ? m_startFolder : v.rootPath;
}

std::vector<SelectDirectoryModel::FolderEntry> SelectDirectoryModel::folderEntries() const
{
    std::vector<FolderEntry> entries;
    if (blankingShown || drive < 0 || folder.isEmpty())
        return entries;
    const QString root = QDir::cleanPath(volumes[size_t(drive)].rootPath);
    QStringList chain; // the open folder up to the root
    // Walks up from the open folder, prepending each parent, until it reaches the volume's root or
    // a filesystem root; the 4096 cap also ends the loop.
    for (QString p = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (p == root || QFileInfo(p).isRoot() || chain.size() > 4096)
            break;
    }
    for (const QString &p : chain)
        entries.push_back({p, p == chain.front() ? p : QFileInfo(p).fileName(), int32_t(entries.size()), true});
    const QDir open(chain.back());
    const int32_t depth = int32_t(chain.size());
    for (const QString &name : open.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        entries.push_back({open.filePath(name), name, depth, false});
    return entries;
}

QString SelectDirectoryModel::OK_Click() const
{
    if (blankingShown || folder.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

void SetDefaultDirectoriesModel::Form_Load(const AppContext &ctx)
{
    const QString &cfg = ctx.paths.AnalysisCfgPath;
    RunPath = GetConfigString(ctx, cfg, QStringLiteral("RunPath"));
    CarPath = GetConfigString(ctx, cfg, QStringLiteral("CarPath"));
    ExportPath = GetConfigString(ctx, cfg, QStringLiteral("ExportPath"));
}

void SetDefaultDirectoriesModel::change(QString &box)
{
    if (!selectDirectory)
        return;
    const QString chosen = selectDirectory(box);
    if (!chosen.isEmpty())
        box = chosen;
}

bool SetDefaultDirectoriesModel::OK_Click(const AppContext &ctx)
{
    const std::vector<ConfigSetting> keys = {{QStringLiteral("RunPath"), RunPath},
                                             {QStringLiteral("CarPath"), CarPath},
                                             {QStringLiteral("ExportPath"), ExportPath}};
    bool storable = true;
    for (const ConfigSetting &k : keys)
        storable = storable && storableConfigText(std::get<QString>(k.value));
    if (!storable || !SetConfigs(ctx, ctx.paths.AnalysisCfgPath, keys)) {
        TellConfigNotWritten(ctx);
        return false;
    }
    // The dialog closes only after a successful write.
    if (closeDialog)
        closeDialog();
    return true;
}
