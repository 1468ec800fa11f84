#pragma once

#include "track/LapsSectors.h"

#include <QDialog>

class AppContext;
class DropDownList;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The laps and sectors dialog ("Lap and Sector Options", Data > Laps and
// Sectors): the lap marker, the sector definitions and the automatic
// placements on three tabs, over track::LapsSectors. Modal; Ok stores,
// Cancel keeps only what the "now" buttons did. The sector grid's name
// column pops the "Sector" menu up, whose items open frmAddSector.
class FrmLapsSectors : public QDialog, private track::LapsSectorsView {
    Q_OBJECT
public:
    explicit FrmLapsSectors(AppContext &ctx, QWidget *owner = nullptr);

    track::LapsSectors &logic() { return m_logic; }
    // The close box and Escape answer as Cancel does.
    void reject() override;

    // The sector menu's public methods.
    void InsertSector() { m_logic.InsertSector(); }
    void EditSector() { m_logic.EditSector(); }
    void DeleteSector() { m_logic.DeleteSector(); }

    QTabWidget *SSTab1 = nullptr;
    DropDownList *LapMarkerCmbo = nullptr;
    QPushButton *AutoAddLapMarkerCmd = nullptr;
    QTableWidget *SectorDefinitionGrid = nullptr;
    QPushButton *AutoAddSectorsCmd = nullptr;
    QPushButton *ClearAllSectorsBtn = nullptr;
    QCheckBox *AutoPlaceLapsCheck = nullptr;
    QCheckBox *AutoPlaceSectorsCheck = nullptr;
    QLineEdit *NumOfAutoSectorsTxt = nullptr;
    QLineEdit *MarkerLengthTxt = nullptr;
    QLineEdit *RunToDisplay = nullptr;
    QWidget *RunUpDown = nullptr;
    QToolButton *RunUp = nullptr;
    QToolButton *RunDown = nullptr;
    QLineEdit *AniRunNameTxt = nullptr;
    QPushButton *OkayBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QMenu *mnuSectorDefs = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *lapMarkerTab();
    QWidget *sectorTab();
    QWidget *optionsTab();
    void layOutGrid();

    // LapsSectorsView
    void valuesChanged() override;
    void gridChanged() override;
    void popUpSectorMenu(const track::SectorMenuItems &items) override;
    void showAddSector(track::SectorChoice &choice) override;
    void closeDialog(bool accepted) override;

    AppContext &m_ctx;
    track::LapsSectors m_logic;
};
