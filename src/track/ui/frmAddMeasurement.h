#pragma once

#include "track/AddMeasurement.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QPushButton;

// The add-measurement dialog ("Add Measurement"): kind, channel, start and
// end marker of the measurement in one column of the measurement table.
// Accepted when OK wrote the definition; the table then rebuilds itself.
class frmAddMeasurement : public QDialog {
    Q_OBJECT
public:
    frmAddMeasurement(AppContext &ctx, int32_t column, QWidget *owner = nullptr);

    QComboBox *MeasMode = nullptr;
    QComboBox *MeasVar = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *StartNode = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *EndNode = nullptr;
    QPushButton *OkayButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void MeasMode_Click();
    void OkayButton_Click();

    track::AddMeasurementForm m_logic;
};
