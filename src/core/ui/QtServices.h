#pragma once

#include "core/Services.h"

#include <memory>

class QWidget;

// The Qt implementations of the prompts, the event pump and the help viewer.

class QtPrompts : public Prompts {
public:
    void notice(const QString &text) override;
    void message(const QString &text) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QStringList openFiles(const FileDialogSpec &dialog) override;
    QString saveFile(const FileDialogSpec &dialog) override;
    QString chooseFolder(const QString &title, const QString &start) override;
};

// Delivers timers, paints and other queued work but never user input, so no
// menu or button can start a second operation while one is under way. Input
// that arrives meanwhile waits until the event loop runs again; each yield
// leaves the loop woken, since on X11 held-back input is otherwise taken up
// only when further window-system events arrive (a click on Ok made during
// a long operation would wait for the user's next click). While a
// control is admitted, a yield takes in the window system's input as well and
// lets through only the admitted control's (its window receives it first, to
// route it); the rest is dropped and a close box is refused. Input merely
// held back would not do for a stop button: on X11 it is delivered only when
// further window-system events happen to arrive while the loop runs freely.
class QtEventPump : public EventPump {
public:
    QtEventPump();
    ~QtEventPump() override;
    void yield() override;
    void idle(int milliseconds) override;
    void admitInput(QObject *target) override;
    void withdrawInput(QObject *target) override;

private:
    class InputGate;
    std::unique_ptr<InputGate> m_gate;
};

// Opens the help file with the desktop's handler for it (never a shell). The
// viewer decides which page it opens; contents and index open the same file.
class DesktopHelpViewer : public HelpViewer {
public:
    bool show(const QString &helpFile, HelpPage page) override;
};

// The window prompts are owned by: an open modal dialog, else the main
// window, else the active window.
QWidget *promptOwner();
