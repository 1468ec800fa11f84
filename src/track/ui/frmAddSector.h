#pragma once

#include "track/LapsSectors.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sector dialog ("Add a sector definition"): a sector's name and its
// start and end markers, over track::AddSector. It reads and writes the
// laps and sectors dialog's hand-over.
class frmAddSector : public QDialog, private track::AddSectorView {
    Q_OBJECT
public:
    frmAddSector(AppContext &ctx, track::SectorChoice &choice, QWidget *owner = nullptr);

    // The close box and Escape answer as Cancel does.
    void reject() override;

    QLineEdit *SectorNameText = nullptr;
    QComboBox *StartMarkerCmbo = nullptr;
    QComboBox *EndMarkerCmbo = nullptr;
    QPushButton *OkayButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    // AddSectorView
    QString sectorNameText() const override;
    void setSectorNameText(const QString &text) override;
    void setMarkerLists(const QStringList &names, int32_t startIndex, int32_t endIndex) override;
    QString startMarkerText() const override;
    QString endMarkerText() const override;
    void closeDialog() override;

    track::AddSector m_logic;
};
