#pragma once

#include <QDialog>

class QLabel;
struct Services;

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

// Shows a window and returns once it is on the screen, painted: the window
// system maps a new window and asks for its picture in events of its own,
// which can come a while after show(), so events (never the user's input)
// are let through until the window has painted where it can be seen, or
// until limitSeconds have passed (a window system that never shows it).
// For a window that must be seen during a wait that lets nothing run.
void showPainted(QWidget *window, const Services &services, double limitSeconds = 3);

} // namespace monitors
