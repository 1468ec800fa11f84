#pragma once

#include "core/DefaultDirectories.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;

// File > Set Default Paths: the folders the run, export and car file dialogs
// start in, typed or chosen with frmSelectDirectory (SetDefaultDirectoriesModel).
class frmSetDefaultDirectories : public QDialog {
    Q_OBJECT
public:
    frmSetDefaultDirectories(AppContext &ctx, QWidget *owner = nullptr);

    QLineEdit *RunPath = nullptr;
    QLineEdit *ExportPath = nullptr;
    QLineEdit *CarPath = nullptr;
    QPushButton *ChangeRunPath = nullptr;
    QPushButton *ChangeExportPath = nullptr;
    QPushButton *ChangeCarPath = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    SetDefaultDirectoriesModel &model() { return m_model; }

private:
    void showModel();
    void takeTexts();

    AppContext &m_ctx;
    SetDefaultDirectoriesModel m_model;
};

// The folder chooser: the mounted volumes and the chosen one's folders
// (SelectDirectoryModel). A folder opens with a double click (or Enter);
// OK takes the open folder. exec() returns after OK or Cancel; the result
// is selectedDirectory().
class frmSelectDirectory : public QDialog {
    Q_OBJECT
public:
    frmSelectDirectory(AppContext &ctx, const QString &startFolder, QWidget *owner = nullptr);

    QComboBox *Drive1 = nullptr;
    QListWidget *Dir1 = nullptr;
    QLabel *BlankingText = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    SelectDirectoryModel &model() { return m_model; }
    // SelectedDirectory: the folder on OK; empty on Cancel or when the
    // volume was not ready.
    QString selectedDirectory() const { return m_selected; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showModel();
    void coverFolderList();

    SelectDirectoryModel m_model;
    QString m_selected;
};
