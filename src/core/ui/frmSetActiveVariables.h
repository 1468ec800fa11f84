#pragma once

#include "core/SelectVariables.h"

#include <QDialog>

class AppContext;
class QListWidget;
class QPushButton;

// Data > Select Variables: the build's channels with a tick each; OK stores
// the choice (SelectVariablesModel).
class frmSetActiveVariables : public QDialog {
    Q_OBJECT
public:
    frmSetActiveVariables(AppContext &ctx, QWidget *owner = nullptr);

    QListWidget *VarListBox = nullptr;
    QPushButton *ReSetAllVars = nullptr;
    QPushButton *SetAllVars = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *Okay = nullptr;

    SelectVariablesModel &model() { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSelection();
    void takeSelection();

    AppContext &m_ctx;
    SelectVariablesModel m_model;
    bool m_filled = false;
};
