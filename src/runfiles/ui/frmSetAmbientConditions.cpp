/*
 * Builds the ambient conditions dialog: three fixed-width line edits in a labelled form, with OK
 * and Cancel below. The SetAmbientConditions model supplies the starting texts in Form_Activate.
 * OK copies all three texts back into the model and closes only when the model's OkBtn_Click
 * returns true, so a refused entry leaves the dialog open with what the user typed. Cancel rejects
 * without calling the model.
 */
#include "runfiles/ui/frmSetAmbientConditions.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSetAmbientConditions::frmSetAmbientConditions(AppContext &ctx, int32_t runNumber, QWidget *owner)
    : QDialog(owner), m_model(ctx, runNumber)
{
    setObjectName(QStringLiteral("frmSetAmbientConditions"));
    setWindowTitle(QStringLiteral("Set Ambient Conditions"));
    auto box = [this](const char *name) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(90);
        return b;
    };
    AmbientTempTxt = box("AmbientTempTxt");
    AmbientRhTxt = box("AmbientRhTxt");
    AmbientPressTxt = box("AmbientPressTxt");
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ambient Temperature [°C]"), AmbientTempTxt);
    form->addRow(QStringLiteral("Relative Humidity [%]"), AmbientRhTxt);
    form->addRow(QStringLiteral("Ambient Pressure [kPa]"), AmbientPressTxt);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Form_Activate fills the model's three strings and must run before they are copied into the
    // boxes.
    m_model.Form_Activate();
    AmbientTempTxt->setText(m_model.AmbientTempTxt);
    AmbientRhTxt->setText(m_model.AmbientRhTxt);
    AmbientPressTxt->setText(m_model.AmbientPressTxt);
    connect(OkBtn, &QPushButton::clicked, this, &frmSetAmbientConditions::OkBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSetAmbientConditions::OkBtn_Click()
{
    // All three texts are copied before the check, since OkBtn_Click works on the model's fields
    // and not on the widgets.
    m_model.AmbientTempTxt = AmbientTempTxt->text();
    m_model.AmbientRhTxt = AmbientRhTxt->text();
    m_model.AmbientPressTxt = AmbientPressTxt->text();
    // A false result keeps the dialog open so that the user can correct the values.
    if (m_model.OkBtn_Click())
        accept();
}
