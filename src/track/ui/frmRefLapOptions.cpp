/*
 * Lays out the reference lap options dialog and keeps its two inputs mirrored into
 * track::RefLapOptions, which holds the state and acts on OK and Cancel. The model's closeDialog
 * callback is set before form_load, so loading can already close the dialog. The run names,
 * selection and beacon text the model loads are then copied into the widgets before the change
 * signals are connected, so filling them does not write back into the model. After that each edit
 * updates selected or beaconsText at once, and the click handlers read those values from the
 * model.
 */
#include "track/ui/frmRefLapOptions.h"

#include "core/ui/DialogButtons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmRefLapOptions::frmRefLapOptions(AppContext &ctx, QWidget *owner) : QDialog(owner), m_model(ctx)
{
    setObjectName(QStringLiteral("frmRefLapOptions"));
    setWindowTitle(QStringLiteral("Reference Lap Options"));

    auto *body = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("Generate reference track map (positional information) from run"), body);
    Label1->setObjectName(QStringLiteral("Label1"));
    RunNameRefLapCbo = new QComboBox(body);
    RunNameRefLapCbo->setObjectName(QStringLiteral("RunNameRefLapCbo"));
    Label2 = new QLabel(QStringLiteral("Number of lap beacons on the track"), body);
    Label2->setObjectName(QStringLiteral("Label2"));
    NumLapBeaconsTxt = new QLineEdit(body);
    NumLapBeaconsTxt->setObjectName(QStringLiteral("NumLapBeaconsTxt"));
    NumLapBeaconsTxt->setMaximumWidth(80);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(RunNameRefLapCbo, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(NumLapBeaconsTxt, 2, 1);
    grid->setRowMinimumHeight(2, 32);
    grid->setColumnStretch(0, 1);

    // The helper places body above an OK/Cancel pair and returns the two buttons, which are then
    // renamed and captioned to the names used here.
    const OkCancelButtons buttons = layOutOverOkCancel(this, body);
    Okay = buttons.ok;
    Okay->setObjectName(QStringLiteral("Okay"));
    Okay->setText(QStringLiteral("OK"));
    Cancel = buttons.cancel;
    Cancel->setObjectName(QStringLiteral("Cancel"));
    setMinimumWidth(420);

    // The callback calls QDialog::done directly, with Accepted, whichever model action invokes it.
    m_model.closeDialog = [this] { QDialog::done(QDialog::Accepted); };
    m_model.form_load();
    RunNameRefLapCbo->addItems(m_model.runNames);
    RunNameRefLapCbo->setCurrentIndex(m_model.selected);
    NumLapBeaconsTxt->setText(m_model.beaconsText);

    // The combo's index is stored as is, so it is -1 when the list is empty or nothing is
    // selected.
    connect(RunNameRefLapCbo, &QComboBox::currentIndexChanged, this, [this](int i) { m_model.selected = i; });
    connect(NumLapBeaconsTxt, &QLineEdit::textChanged, this, [this](const QString &t) { m_model.beaconsText = t; });
    connect(Okay, &QPushButton::clicked, this, [this] { m_model.Okay_Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { m_model.Cancel_Click(); });
}

// Nothing here calls the base reject, so the dialog closes on Escape or the close box only if
// Cancel_Click calls the closeDialog callback.
void frmRefLapOptions::reject() { m_model.Cancel_Click(); }
