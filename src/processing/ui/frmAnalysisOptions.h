/*
 * Declares the analysis options window. The widget pointers are public and named as the model's
 * controls; radio buttons of a control array sit in arrays indexed by element. The window owns its
 * AnalysisOptionsModel, and its ControlMap holds the controls that the model's state may hide or
 * disable.
 */
#pragma once

#include "processing/AnalysisOptions.h"
#include "processing/ui/OptionWidgets.h"

#include <QDialog>
#include <array>

class AppContext;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

// Data > Analysis Options: how runs are processed (filters, power, distance,
// track map). The window shows AnalysisOptionsModel and passes the user's
// edits to it.
class frmAnalysisOptions : public QDialog {
    Q_OBJECT
public:
    frmAnalysisOptions(AppContext &ctx, QWidget *owner = nullptr);

    QTabWidget *SSTab1 = nullptr;
    QTableWidget *MsGridFilterOptions = nullptr;
    QGroupBox *PowerCorrFrm = nullptr;
    QRadioButton *HPCorrectionSAE = nullptr;
    QRadioButton *HPCorrectionECE = nullptr;
    QRadioButton *HPCorrectionDIN = nullptr;
    QRadioButton *HPCorrectionSTP = nullptr;
    QGroupBox *PowerUnitsFrm = nullptr;
    QRadioButton *MetricHP = nullptr;
    QRadioButton *ImperialHP = nullptr;
    QGroupBox *PowerSpeedFrame = nullptr;
    std::array<QRadioButton *, 2> PowerSpeedSource{};
    QGroupBox *DistanceSourceFrame = nullptr;
    std::array<QRadioButton *, 3> DistanceOption{};
    QGroupBox *MappingSourceFrame = nullptr;
    std::array<QRadioButton *, 3> MappingMode{};
    QGroupBox *MappingOptionsFrame = nullptr;
    WrappedCheckBox *TrustAccels = nullptr;
    WrappedCheckBox *UseRawGpsData = nullptr;
    WrappedCheckBox *AllDataOntoTrack = nullptr;
    QPushButton *Okay = nullptr;
    QPushButton *Cancel = nullptr;

    // The reference stays valid only while the window exists.
    AnalysisOptionsModel &model() { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *filterTab();
    QWidget *powerTab();
    QWidget *distanceTab();
    QWidget *mappingTab();
    void showModel();
    void takeChoices();

    // Only a reference is kept, so the context must outlive the window.
    AppContext &m_ctx;
    AnalysisOptionsModel m_model;
    // Filled by the tab builders during construction; it is applied at the end of showModel.
    ControlMap m_controls;
};
