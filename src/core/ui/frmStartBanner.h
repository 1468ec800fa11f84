#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class QPushButton;

// The start banner: a picture, the build code in VersionLabel and CloseBtn.
// Start-up shows it without its Close button; Help > About shows it modally
// with the button.
class frmStartBanner : public QDialog {
    Q_OBJECT
public:
    frmStartBanner(const AppContext &ctx, QWidget *owner = nullptr);

    QLabel *Picture = nullptr;
    QLabel *VersionLabel = nullptr;
    QPushButton *CloseBtn = nullptr;
};
