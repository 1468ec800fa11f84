#pragma once

#include <QDialog>

class QLabel;

namespace monitors {

// The TK40 monitor's start banner: the program's picture on white with the
// version under it, in a fixed frame without caption buttons or title,
// centred on the screen and kept out of the taskbar.
class frmStartBanner : public QDialog {
    Q_OBJECT
public:
    explicit frmStartBanner(QWidget *owner = nullptr);

    QLabel *Picture = nullptr;
    QLabel *VersionLabel = nullptr;
};

// Help > About Us: the same picture and version in a fixed dialog.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner = nullptr);

    QLabel *Picture = nullptr;
    QLabel *VersionLabel = nullptr;
};

// Moves a window to the middle of the screen it is on.
void centreOnScreen(QWidget *window);

} // namespace monitors
