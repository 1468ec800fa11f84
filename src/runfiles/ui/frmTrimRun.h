#pragma once

#include "runfiles/TrimRun.h"

#include <QDialog>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// "Keep Data Between [StartTime] [s] and [EndTime] [s]" for one run; Trim
// Now trims through TrimRun and closes, or tells why not and stays open.
class frmTrimRun : public QDialog {
    Q_OBJECT
public:
    frmTrimRun(AppContext &ctx, int32_t runNumber, QWidget *owner = nullptr);

    TrimRun &model() { return m_model; }

    QLineEdit *StartTime = nullptr;
    QLineEdit *EndTime = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void OkBtn_Click();

    TrimRun m_model;
};
