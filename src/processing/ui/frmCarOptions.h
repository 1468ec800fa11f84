#pragma once

#include "processing/VehicleOptions.h"
#include "processing/ui/OptionWidgets.h"

#include <QDialog>
#include <array>

class AppContext;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

// Car > Edit Car Options ("Vehicle Options"): the vehicle options file of
// the TK40, TK7 and KW60 builds. The window shows VehicleOptionsModel and
// passes the user's edits to it.
class frmCarOptions : public QDialog {
    Q_OBJECT
public:
    frmCarOptions(AppContext &ctx, QWidget *owner = nullptr);

    QTabWidget *SSTab1 = nullptr;
    std::array<QLineEdit *, 7> GearRatioVal{};
    QLineEdit *FinalDriveRat = nullptr;
    QLineEdit *IgntionPulsesRev = nullptr;
    WrappedCheckBox *UseWheelForRpm = nullptr;
    QGroupBox *TK40WheelSpdFrame = nullptr;
    QLineEdit *WheelPulsesRev = nullptr;
    QLineEdit *DrivenRollingCircVal = nullptr;
    QGroupBox *TK7WheelSpdFrame = nullptr;
    QLineEdit *WheelSpeedFormulaTxtBox = nullptr;
    QTableWidget *MSFlexGridVarNames = nullptr;
    WrappedCheckBox *AutoZeroAccelerometers = nullptr;
    WrappedCheckBox *ReverseAccels = nullptr;
    QFrame *ManualAngleFrame = nullptr;
    QLineEdit *LatAccelOffset = nullptr;
    QLineEdit *LongAccelOffset = nullptr;
    QPushButton *CalcOffsets = nullptr;
    QLineEdit *CarMass = nullptr;
    QLineEdit *RollingVal = nullptr;
    QLineEdit *CdaVal = nullptr;
    QTableWidget *MSFlexGridConstants = nullptr;
    QPushButton *Okay = nullptr;
    QPushButton *Cancel = nullptr;

    VehicleOptionsModel &model() { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *gearsTab();
    QWidget *wheelTab();
    QWidget *accelTab();
    QWidget *constantsTab();
    void showModel();

    AppContext &m_ctx;
    VehicleOptionsModel m_model;
    ControlMap m_controls;
};

// Opens the vehicle options dialog modally, closing one that is open first,
// so that it shows the options as the file now holds them (after a car file
// was loaded).
void ShowCarOptions(AppContext &ctx, QWidget *owner);
