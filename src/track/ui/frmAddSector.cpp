/*
 * Holds the widgets of the sector-definition dialog. Its logic gets the dialog itself and the
 * caller's SectorChoice, works the fields through the accessors below, and decides when the dialog
 * ends by calling closeDialog. Form_Load must run after every widget exists, because it can fill
 * them through those accessors. OK, Cancel, the close box and Escape are all routed to the logic.
 */
#include "track/ui/frmAddSector.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddSector::frmAddSector(AppContext &ctx, track::SectorChoice &choice, QWidget *owner)
    : QDialog(owner), m_logic(ctx, *this, choice)
{
    setObjectName(QStringLiteral("frmAddSector"));
    setWindowTitle(QStringLiteral("Add a sector definition"));
    SectorNameText = new QLineEdit(this);
    SectorNameText->setObjectName(QStringLiteral("SectorNameText"));
    StartMarkerCmbo = new QComboBox(this);
    StartMarkerCmbo->setObjectName(QStringLiteral("StartMarkerCmbo"));
    EndMarkerCmbo = new QComboBox(this);
    EndMarkerCmbo->setObjectName(QStringLiteral("EndMarkerCmbo"));
    OkayButton = new QPushButton(QStringLiteral("OK"), this);
    OkayButton->setObjectName(QStringLiteral("OkayButton"));
    OkayButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Sector Name:"), SectorNameText);
    fields->addRow(QStringLiteral("From track marker:"), StartMarkerCmbo);
    fields->addRow(QStringLiteral("To track marker:"), EndMarkerCmbo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkayButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    m_logic.Form_Load();
    connect(OkayButton, &QPushButton::clicked, this, [this] { m_logic.OkayButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { m_logic.CancelButton_Click(); });
}

// Overriding reject sends Escape and the close box to the logic's cancel handling instead of
// closing the dialog directly; the dialog ends only when the logic calls closeDialog.
void frmAddSector::reject() { m_logic.CancelButton_Click(); }

QString frmAddSector::sectorNameText() const { return SectorNameText->text(); }

void frmAddSector::setSectorNameText(const QString &text) { SectorNameText->setText(text); }

// Both lists get the same names, but each gets its own index. Clearing first means repeated calls
// replace the entries instead of appending, and an index of -1 leaves a list with no current item.
void frmAddSector::setMarkerLists(const QStringList &names, int32_t startIndex, int32_t endIndex)
{
    for (QComboBox *list : {StartMarkerCmbo, EndMarkerCmbo}) {
        list->clear();
        list->addItems(names);
    }
    StartMarkerCmbo->setCurrentIndex(startIndex);
    EndMarkerCmbo->setCurrentIndex(endIndex);
}

QString frmAddSector::startMarkerText() const { return StartMarkerCmbo->currentText(); }

QString frmAddSector::endMarkerText() const { return EndMarkerCmbo->currentText(); }

// The answer is in the hand-over, so either way the dialog is done.
void frmAddSector::closeDialog() { done(QDialog::Accepted); }
