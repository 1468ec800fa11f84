#pragma once

#include <QWidget>

class QLabel;

// The please-wait window: a picture, "Please Wait:" and the reason.
class frmPleaseWait : public QWidget {
    Q_OBJECT
public:
    explicit frmPleaseWait(QWidget *owner = nullptr);
    void setReason(const QString &reason);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *ReasonForWait = nullptr;
};
