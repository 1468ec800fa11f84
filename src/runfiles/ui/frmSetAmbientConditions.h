#pragma once

#include "runfiles/RunDetails.h"

#include <QDialog>

class AppContext;
class QLineEdit;
class QPushButton;

// "Set Ambient Conditions": a run's air temperature, relative humidity and
// pressure, checked and kept on OK.
class frmSetAmbientConditions : public QDialog {
    Q_OBJECT
public:
    frmSetAmbientConditions(AppContext &ctx, int32_t runNumber, QWidget *owner = nullptr);

    QLineEdit *AmbientTempTxt = nullptr;
    QLineEdit *AmbientRhTxt = nullptr;
    QLineEdit *AmbientPressTxt = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void OkBtn_Click();

    SetAmbientConditions m_model;
};
