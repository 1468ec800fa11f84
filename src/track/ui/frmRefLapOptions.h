#pragma once

#include "track/RefLapOptions.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Data > Reference Lap Options: the run the map without GPS takes its
// reference lap from and the number of beacons on a lap, over RefLapOptions.
// The close box and Escape answer as Cancel does.
class frmRefLapOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmRefLapOptions(AppContext &ctx, QWidget *owner = nullptr);

    void reject() override;

    QLabel *Label1 = nullptr;
    QComboBox *RunNameRefLapCbo = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *NumLapBeaconsTxt = nullptr;
    QPushButton *Okay = nullptr;
    QPushButton *Cancel = nullptr;

    const track::RefLapOptions &model() const { return m_model; }

private:
    track::RefLapOptions m_model;
};
