#pragma once

#include "track/GraphRequestDialogs.h"

#include <QDialog>
#include <array>

class AppContext;
class DropDownList;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The two questions of a graph asked for from the tables, as modal dialogs
// with a title bar but no close box: OK takes the choice, and a close by
// any other means (Escape, the window system) answers nothing.

// "Select X Axis": the X channel of a graph of section statistics.
class frmSelectGraphXAxis : public QDialog {
public:
    frmSelectGraphXAxis(AppContext &ctx, QWidget *owner = nullptr);

    track::SelectGraphXAxis &logic() { return m_logic; }

    QGroupBox *Frame1 = nullptr;
    // XAxisTime, XAxisDistKm, XAxisDistMiles, XAxisDistFt, XAxisOther
    std::array<QRadioButton *, track::SelectGraphXAxis::OptionCount> Options{};
    DropDownList *OtherXVar = nullptr;
    QPushButton *OK = nullptr;

private:
    void showState();

    track::SelectGraphXAxis m_logic;
};

// "Graph Type": the X and Y channels of a graph of laps or sectors.
class frmSectorGraphSelector : public QDialog {
public:
    frmSectorGraphSelector(AppContext &ctx, QWidget *owner = nullptr);

    track::SectorGraphSelector &logic() { return m_logic; }

    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, track::SectorGraphSelector::OptionCount> OptionGraphType{};
    QLabel *Label1 = nullptr;
    DropDownList *CmboXAxisVar = nullptr;
    QLabel *Label2 = nullptr;
    DropDownList *CmboYAxisVar = nullptr;
    QPushButton *CmdOkay = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState();

    track::SectorGraphSelector m_logic;
    bool m_activated = false;
};

// The program's answers to a graph request's questions: the two dialogs,
// modal and owned by the main window.
class GraphRequestDialogs : public track::GraphRequestChooser {
public:
    explicit GraphRequestDialogs(AppContext &ctx) : m_ctx(ctx) {}
    bool selectGraphXAxis() override;
    bool selectSectorGraph() override;

private:
    AppContext &m_ctx;
};
