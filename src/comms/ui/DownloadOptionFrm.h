#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

// "Download Options": what becomes of several downloaded runs. mode() is 1
// (save each run to a file), 2 (keep in memory) or 3 (keep and process); 0
// when the dialog was cancelled or closed.
class DownloadOptionFrm : public QDialog {
    Q_OBJECT
public:
    explicit DownloadOptionFrm(QWidget *owner = nullptr);

    int mode() const { return m_mode; }

    QGroupBox *Frame1 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *Option3 = nullptr;
    QPushButton *OkayBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void Okaybtn_Click();

private:
    int m_mode = 0;
};
