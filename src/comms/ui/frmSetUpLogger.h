#pragma once

#include "comms/SetUpLogger.h"
#include "core/WindowRegistry.h"

#include <QDialog>

class AppContext;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SerialLink;

// The logger configuration dialog ("Set Up Logger", Logger > Logger
// Configuration in the TK40 build) over SetUpLogger. exec() reads the logger
// before the dialog shows and returns at once, unshown, when there is no
// connection. While OK talks to the logger the close box does nothing.
class frmSetUpLogger : public QDialog, public ManagedWindow {
    Q_OBJECT
public:
    frmSetUpLogger(SerialLink &link, QWidget *owner = nullptr);
    ~frmSetUpLogger() override;

    SetUpLogger &model() { return m_model; }

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame4 = nullptr, *AutoStartFrm = nullptr;
    QRadioButton *Anal15vFSD = nullptr, *Anal112vFSD = nullptr, *Anal25vFSD = nullptr, *Anal212vFSD = nullptr;
    QLineEdit *DigitalLowerThres = nullptr, *DigitalUpperThres = nullptr;
    QCheckBox *AutoStartChkBox = nullptr;
    QLineEdit *StartAccelTxtBox = nullptr;
    QLabel *AutoStartTextLbl = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Exit = nullptr;

    // Reads the logger into the controls; false when the dialog is not to show.
    bool Form_load();
    int exec() override;
    void OK_Click();

    void closeWindow() override { reject(); }
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void takeFields();
    void showFields();

    AppContext &m_ctx;
    SetUpLogger m_model;
};
