#pragma once

#include "runfiles/RunDetails.h"

#include <QDialog>

class AppContext;
class QPlainTextEdit;
class QPushButton;

// "Run Details": the notes processing wrote for a run, and the user's own
// comments, kept on OK.
class frmRunDetails : public QDialog {
    Q_OBJECT
public:
    frmRunDetails(AppContext &ctx, int32_t runNumber, QWidget *owner = nullptr);

    QPlainTextEdit *RunDetailsBox = nullptr;
    QPlainTextEdit *UserRunDetailsBox = nullptr;
    QPushButton *Okay = nullptr;
    QPushButton *Cancel = nullptr;

private:
    void Okay_Click();

    RunDetails m_model;
};

