#pragma once

#include "reflash/HexLoader.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace reflash {

// KvFlash's progress window ("Velmora Ltd"): the bold caption ProgressText
// and the bar ProgressBar1. While an upload runs it refuses to close, so the
// upload is never cut off with the port open.
class FrmReflashMain : public QWidget, public ReflashView {
    Q_OBJECT
public:
    explicit FrmReflashMain(QWidget *parent = nullptr);

    void setProgressText(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void setUploading(bool uploading) { m_uploading = uploading; }
    bool uploading() const { return m_uploading; }

    QLabel *ProgressText = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_uploading = false;
};

// "Select Serial Port": the list SelectPort of the openable ports, OK
// (OkayBtn) and Cancel (CancelBtn). PortSetting is the chosen port's number
// as text after OK, "-1" after Cancel or the close box.
class frmSelectSerialPort : public QDialog {
    Q_OBJECT
public:
    frmSelectSerialPort(const QStringList &entries, QWidget *owner = nullptr);

    QString PortSetting = QStringLiteral("-1");
    QListWidget *SelectPort = nullptr;
    QPushButton *OkayBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void OkayBtn_Click();
};

} // namespace reflash
