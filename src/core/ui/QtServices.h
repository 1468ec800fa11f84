#pragma once

#include "core/Services.h"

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
// that arrives meanwhile waits until the event loop runs again.
class QtEventPump : public EventPump {
public:
    void yield() override;
    void idle(int milliseconds) override;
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
