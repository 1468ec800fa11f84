#pragma once

#include "comms/ConfirmErase.h"
#include "core/WindowRegistry.h"

#include <QDialog>

class AppContext;
class QLabel;
class QProgressBar;
class QPushButton;
class SerialLink;

// The erase dialog ("Confirm Erase", Logger > Erase Data): the question, then
// the erase with a busy bar. From OK on, the close box (and Escape) stop the
// erase, which then closes the dialog; the event pump lets the dialog's own
// input through the waits for that.
class frmConfirmErase : public QDialog, public ManagedWindow {
    Q_OBJECT
public:
    frmConfirmErase(SerialLink &link, QWidget *owner = nullptr);
    ~frmConfirmErase() override;

    ConfirmErase &model() { return m_model; }

    QLabel *Label1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QProgressBar *Animation1 = nullptr;

    void OkButton_Click();

    void closeWindow() override { reject(); }
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showModel();

    AppContext &m_ctx;
    ConfirmErase m_model;
};
