#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

// The program's own notice window: caption "Error Report", the text in
// MsgText and OkButton below it. The text box is as tall as its wrapped lines.
class frmKvMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit frmKvMsgBox(QWidget *owner = nullptr);

    // Shows the text modally and returns once OK has been pressed.
    static void NormOkOnly(QWidget *owner, const QString &text);

    // Puts the text in and sizes the window to it.
    void setText(const QString &text);
    // The number of lines the text box shows, wrapped lines included.
    int displayedLines() const;

    QTextEdit *MsgText = nullptr;
    QPushButton *OkButton = nullptr;
};
