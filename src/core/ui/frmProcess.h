#pragma once

#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;

// The processing progress window: the frame "Data Processing Status" with
// the progress lines (newest on top) and the busy animation.
class frmProcess : public QWidget {
    Q_OBJECT
public:
    explicit frmProcess(bool animated, QWidget *owner = nullptr);
    void setProgressText(const QString &text);

    QGroupBox *Frame1 = nullptr;
    QPlainTextEdit *ProgressText = nullptr;
    QProgressBar *Animation1 = nullptr;
};
