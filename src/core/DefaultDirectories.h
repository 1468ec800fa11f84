#pragma once

#include "core/Services.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class AppContext;

// File > Set Default Paths without its windows: the dialog
// frmSetDefaultDirectories over the keys RunPath, CarPath and ExportPath of
// the analysis configuration file, and its folder chooser frmSelectDirectory.

// The folder chooser: the mounted volumes (the drive list Drive1) and the
// folders of the one chosen (the folder list Dir1). A volume that is not
// ready disables the folder list and covers it with BlankingText; OK then
// gives nothing back.
class SelectDirectoryModel {
public:
    static QString blankingText() { return QStringLiteral("Drive Is Not Available, Please Select Another"); }
    // A volume as the drive list shows it: its root path, and its label in
    // brackets when it has one.
    static QString driveText(const VolumeInfo &volume);

    std::vector<VolumeInfo> volumes;
    int32_t drive = -1;           // the volume chosen; -1 when there is none
    bool folderListEnabled = false;
    bool blankingShown = true;    // BlankingText covers the folder list
    QString folder;               // the folder open in the folder list

    // Load: the volumes, and the drive change for the one holding
    // startFolder (the first volume when none holds it).
    void Form_Load(const AppContext &ctx, const QString &startFolder);
    // A ready volume shows its folders, from startFolder when that lies on
    // it and exists, else from its root; one that is not ready is blanked.
    void Drive1_Change(int32_t index);
    // The user opened a folder in the folder list.
    void Dir1_Change(const QString &path) { folder = path; }

    // The folder list as it shows: the open folder and the folders above it
    // up to the volume's root (open), then the open folder's own folders by
    // name; empty while blanked.
    struct FolderEntry {
        QString path;
        QString name;
        int32_t depth = 0; // indentation level, the root 0
        bool open = false;
    };
    std::vector<FolderEntry> folderEntries() const;
    // SelectedDirectory: the open folder's absolute path, or empty while the
    // folder list is blanked.
    QString OK_Click() const;
    QString Cancel_Click() const { return {}; }

private:
    int32_t volumeHolding(const QString &path) const;
    QString m_startFolder;
};

// The default folders dialog: the three boxes as typed, and OK storing them.
class SetDefaultDirectoriesModel {
public:
    QString RunPath, ExportPath, CarPath;
    // Shows the folder chooser modally, starting from the box's folder, and
    // gives back its SelectedDirectory (empty on Cancel or a volume not ready).
    std::function<QString(const QString &startFolder)> selectDirectory;
    std::function<void()> closeDialog;

    // Load: the boxes from the keys (a missing key shows as an empty box).
    void Form_Load(const AppContext &ctx);
    // A folder chosen replaces the box's text; an empty result leaves it.
    void ChangeRunPath_Click() { change(RunPath); }
    void ChangeExportPath_Click() { change(ExportPath); }
    void ChangeCarPath_Click() { change(CarPath); }
    // Stores the three texts as they stand, in one rewrite, and closes the
    // dialog. False when nothing could be stored (the user is told, and the
    // dialog stays open): a text holding a double quote or a line break, or
    // a configuration file that cannot be written.
    bool OK_Click(const AppContext &ctx);

private:
    void change(QString &box);
};
