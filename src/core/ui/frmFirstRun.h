#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class QPushButton;

// The first-run screen: a picture, QuickStart ("Click Here"), which opens
// the help at its contents, and Okay ("Close").
class frmFirstRun : public QDialog {
    Q_OBJECT
public:
    frmFirstRun(AppContext &ctx, QWidget *owner = nullptr);

    QLabel *Picture = nullptr;
    QPushButton *QuickStart = nullptr;
    QPushButton *Okay = nullptr;
};
