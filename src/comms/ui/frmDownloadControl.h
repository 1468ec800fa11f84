#pragma once

#include "comms/DownloadControl.h"
#include "core/WindowRegistry.h"

#include <QDialog>

class AppContext;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class SerialLink;

// The download window ("Download Data"): it reads the device's run directory
// as it opens, lists the runs, and downloads the chosen ones. Its three
// states: loading (Abort only), selecting (the list and its buttons),
// downloading (the animation, the progress line and Abort only). While it
// loads or downloads, the close box and Escape do nothing and Abort is the
// way out: the event pump lets Abort's input through every wait.
class frmDownloadControl : public QDialog, public ManagedWindow, public DownloadWindow {
    Q_OBJECT
public:
    frmDownloadControl(SerialLink &link, QWidget *owner = nullptr);
    ~frmDownloadControl() override;

    QListWidget *RunListBox = nullptr;
    QPushButton *DownloadBtn = nullptr;
    QPushButton *SelectAllBtn = nullptr;
    QPushButton *ClearAllBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *AbortBtn = nullptr;
    QProgressBar *DownloadingAni = nullptr;
    QLabel *DownloadProgressLbl = nullptr;

    DownloadControl &control() { return m_control; }
    bool downloading() const { return m_downloading; }

    void Form_Load();
    void DownloadBtn_Click();
    void AbortBtn_Click() { m_control.AbortRequested = true; }

    // ManagedWindow
    void closeWindow() override { reject(); }
    // DownloadWindow
    void setCaption(const QString &caption) override;
    void setProgressText(const QString &text) override;
    bool abortRequested() override;
    bool abortPending() const override { return m_control.AbortRequested; }
    void showDownloading() override { DisplayDownloadAVI(); }
    int32_t askDownloadMode() override;
    void hideWindow() override { hide(); }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void DisplayDownloadAVI();
    void showLoading();
    void showSelecting();

    AppContext &m_ctx;
    DownloadControl m_control;
    bool m_loaded = false;
    bool m_downloading = false;
};
