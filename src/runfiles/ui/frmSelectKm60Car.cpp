/*
 * Builds the vehicle picker: a combo box filled from the SelectKm60Car model after its Form_Load,
 * preselected at the model's ListIndex, with an Ok button. The model is built on the caller's
 * selectedVehicle reference, so whatever it sets there on Ok reaches the caller directly. No
 * Cancel button is made.
 */
#include "runfiles/ui/frmSelectKm60Car.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectKm60Car::frmSelectKm60Car(AppContext &ctx, int32_t &selectedVehicle, QWidget *owner)
    : QDialog(owner), m_model(ctx, selectedVehicle)
{
    setObjectName(QStringLiteral("frmSelectKm60Car"));
    setWindowTitle(QStringLiteral("Select Vehicle Details"));
    CarNumberCmbo = new QComboBox(this);
    CarNumberCmbo->setObjectName(QStringLiteral("CarNumberCmbo"));
    CarNumberCmbo->setMinimumWidth(260);
    Okaybtn = new QPushButton(QStringLiteral("Ok"), this);
    Okaybtn->setObjectName(QStringLiteral("Okaybtn"));
    Okaybtn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Okaybtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CarNumberCmbo);
    layout->addLayout(buttons);

    // The list and its starting index exist only after Form_Load, so it runs before the combo box
    // is filled.
    m_model.Form_Load();
    CarNumberCmbo->addItems(m_model.CarNumberCmbo);
    CarNumberCmbo->setCurrentIndex(m_model.ListIndex);
    connect(Okaybtn, &QPushButton::clicked, this, &frmSelectKm60Car::Okaybtn_Click);
}

void frmSelectKm60Car::Okaybtn_Click()
{
    // The combo's current index is copied into ListIndex first, so that Okaybtn_Click sees the
    // user's choice rather than the loaded one.
    m_model.ListIndex = CarNumberCmbo->currentIndex();
    m_model.Okaybtn_Click();
    accept();
}
