#pragma once

#include "runfiles/RunDetails.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QPushButton;

// "Select Vehicle Details" (KM60 build): one of the meter's four vehicles
// for a run. "Ok" hands the choice to the run manager's SelectedVehicle;
// closing the dialog any other way leaves -1 there.
class frmSelectKm60Car : public QDialog {
    Q_OBJECT
public:
    frmSelectKm60Car(AppContext &ctx, int32_t &selectedVehicle, QWidget *owner = nullptr);

    QComboBox *CarNumberCmbo = nullptr;
    QPushButton *Okaybtn = nullptr;

private:
    void Okaybtn_Click();

    SelectKm60Car m_model;
};
