/*
 * Shows the vehicle options in a Qt window over a VehicleOptionsModel it owns. Text boxes made
 * with boundBox write each user edit into the model at once. The two check boxes with reactions
 * store their tick, run the model's reaction and reapply the control states, and the constants
 * grid copies edits in its value column on itemChanged. Because the model already holds every
 * edit, OK calls Okay_Click with no step that reads the widgets back. ShowCarOptions asks for any
 * loaded window of this name to be closed, then runs a new one modally.
 */
#include "processing/ui/frmCarOptions.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/ScreenTwips.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Plain caption with no objectName; labels are never registered or looked up.
QLabel *label(const QString &text, QWidget *parent) { return new QLabel(text, parent); }

} // namespace

frmCarOptions::frmCarOptions(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmCarOptions"));
    setWindowTitle(QStringLiteral("Vehicle Options"));

    const OptionDialogFrame frame = buildOptionDialog(this, m_model,
                                                      {{gearsTab(), QStringLiteral("Gears")},
                                                       {wheelTab(), QStringLiteral("&RPM && Wheel Pickup")},
                                                       {accelTab(), QStringLiteral("Accelerometers")},
                                                       {constantsTab(), QStringLiteral("Vehicle Constants")}});
    SSTab1 = frame.tabs;
    Okay = frame.okay;
    Cancel = frame.cancel;

    // No widgets are read here: every box, tick and grid cell has already reached the model.
    connect(Okay, &QPushButton::clicked, this,
            [this] { trapErrors(m_ctx, "Okay_Click", [this] { m_model.Okay_Click(m_ctx); }); });
    connect(CalcOffsets, &QPushButton::clicked, this, [this] {
        trapErrors(m_ctx, "CalcOffsets_Click", [this] {
            m_model.CalcOffsets_Click(m_ctx);
            // The model fills its two offset strings; setText shows them, and since setText does
            // not emit textEdited, the boxes do not write them back.
            LatAccelOffset->setText(m_model.LatAccelOffset);
            LongAccelOffset->setText(m_model.LongAccelOffset);
        });
    });
    // clicked comes only from the user, not from setChecked in showModel, so loading does not run
    // the reaction a second time.
    connect(AutoZeroAccelerometers->box(), &QCheckBox::clicked, this, [this](bool on) {
        // The model's tick is set first, then its reaction runs, then m_controls shows the states
        // the reaction left.
        m_model.AutoZeroAccelerometers = on;
        m_model.AutoZeroAccelerometers_Click();
        m_controls.apply(m_model.controls, SSTab1);
    });
    connect(UseWheelForRpm->box(), &QCheckBox::clicked, this, [this](bool on) {
        m_model.UseWheelForRpm = on;
        m_model.UseWheelForRpm_Click();
        m_controls.apply(m_model.controls, SSTab1);
    });
    // This tick has no reaction; only the model's field changes.
    connect(ReverseAccels->box(), &QCheckBox::clicked, this, [this](bool on) { m_model.ReverseAccels = on; });
    // Only column 1 of rows 0 to 9 is taken, matching the ten values in Constants; the name column
    // holds cells that cannot be edited.
    connect(MSFlexGridConstants, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 1 && item->row() >= 0 && item->row() < 10)
            m_model.Constants[size_t(item->row())] = item->text();
    });

    trapErrors(m_ctx, "Form_Load", [this] { m_model.Form_Load(m_ctx); });
    showModel();
}

QWidget *frmCarOptions::gearsTab()
{
    auto *tab = new QWidget;
    auto *frame = new QGroupBox(QStringLiteral("Gear Ratios"), tab);
    auto *grid = new QGridLayout(frame);
    static const char *const names[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th"};
    // All seven boxes share one objectName; the "Index" property numbers them 1 to 7.
    for (int g = 0; g < 7; ++g) {
        GearRatioVal[size_t(g)] = boundBox(QStringLiteral("GearRatioVal"), m_model.GearRatioVal[size_t(g)], frame);
        GearRatioVal[size_t(g)]->setProperty("Index", g + 1);
        grid->addWidget(label(QStringLiteral("%1 Gear Ratio [-]").arg(QLatin1String(names[g])), frame), g, 0);
        grid->addWidget(GearRatioVal[size_t(g)], g, 1);
        grid->addWidget(label(QStringLiteral(":1"), frame), g, 2);
    }
    FinalDriveRat = boundBox(QStringLiteral("FinalDriveRat"), m_model.FinalDriveRat, frame);
    grid->addWidget(label(QStringLiteral("Final Drive Ratio [-]"), frame), 7, 0);
    grid->addWidget(FinalDriveRat, 7, 1);
    grid->addWidget(label(QStringLiteral(":1"), frame), 7, 2);
    // Spans all three columns below the final drive row.
    grid->addWidget(label(QStringLiteral("For an automatic gearbox enter 0 in all fields."), frame), 8, 0, 1, 3);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    layout->addStretch(1);
    return tab;
}

QWidget *frmCarOptions::wheelTab()
{
    auto *tab = new QWidget;
    auto *rpm = new QGroupBox(QStringLiteral("Engine Speed (RPM) Input"), tab);
    IgntionPulsesRev = boundBox(QStringLiteral("IgntionPulsesRev"), m_model.IgntionPulsesRev, rpm);
    UseWheelForRpm = new WrappedCheckBox(
        QStringLiteral("UseWheelForRpm"),
        QStringLiteral("Use The Wheel Speed Input For TTL Level RPM Input (only possible if speed speed input is not "
                       "required)"),
        rpm);
    auto *rpmGrid = new QGridLayout(rpm);
    rpmGrid->addWidget(label(QStringLiteral("Ignition Pulses Per Revolution [-]"), rpm), 0, 0);
    rpmGrid->addWidget(IgntionPulsesRev, 0, 1);
    rpmGrid->addWidget(UseWheelForRpm, 1, 0, 1, 2);

    TK40WheelSpdFrame = new QGroupBox(QStringLiteral("Wheel Speed Input"), tab);
    TK40WheelSpdFrame->setObjectName(QStringLiteral("TK40WheelSpdFrame"));
    WheelPulsesRev = boundBox(QStringLiteral("WheelPulsesRev"), m_model.WheelPulsesRev, TK40WheelSpdFrame);
    DrivenRollingCircVal =
        boundBox(QStringLiteral("DrivenRollingCircVal"), m_model.DrivenRollingCircVal, TK40WheelSpdFrame);
    auto *tk40 = new QGridLayout(TK40WheelSpdFrame);
    tk40->addWidget(label(QStringLiteral("Pulses Per Wheel Revolution [-]"), TK40WheelSpdFrame), 0, 0);
    tk40->addWidget(WheelPulsesRev, 0, 1);
    tk40->addWidget(label(QStringLiteral("Rolling Circumference Of The Wheel [m]"), TK40WheelSpdFrame), 1, 0);
    tk40->addWidget(DrivenRollingCircVal, 1, 1);
    tk40->setRowStretch(2, 1);

    TK7WheelSpdFrame = new QGroupBox(QStringLiteral("Wheel Speed Input"), tab);
    TK7WheelSpdFrame->setObjectName(QStringLiteral("TK7WheelSpdFrame"));
    WheelSpeedFormulaTxtBox =
        boundBox(QStringLiteral("WheelSpeedFormulaTxtBox"), m_model.WheelSpeedFormulaTxtBox, TK7WheelSpdFrame);
    MSFlexGridVarNames = nameValueGrid(QStringLiteral("MSFlexGridVarNames"), 4, TK7WheelSpdFrame);
    // The variable-names grid only shows; no cell can be edited.
    MSFlexGridVarNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Height for four rows, each given 1.2 times the default row height.
    MSFlexGridVarNames->setFixedHeight(int(1.2 * MSFlexGridVarNames->verticalHeader()->defaultSectionSize() * 4));
    auto *tk7 = new QGridLayout(TK7WheelSpdFrame);
    tk7->addWidget(label(QStringLiteral("Wheel Speed [kph] ="), TK7WheelSpdFrame), 0, 0);
    tk7->addWidget(WheelSpeedFormulaTxtBox, 0, 1);
    tk7->addWidget(MSFlexGridVarNames, 1, 0, 1, 2);

    // The two wheel-speed frames share one place; the build shows one.
    auto *layout = new QGridLayout(tab);
    layout->addWidget(rpm, 0, 0);
    layout->addWidget(TK40WheelSpdFrame, 1, 0);
    // Both frames are registered below, so the model's control states decide which of them is
    // visible.
    layout->addWidget(TK7WheelSpdFrame, 1, 0);
    layout->setRowStretch(2, 1);
    // Registered with element -1; the UseWheelForRpm reaction's states reach it through
    // m_controls.apply.
    m_controls.add(UseWheelForRpm);
    m_controls.add(TK40WheelSpdFrame);
    m_controls.add(TK7WheelSpdFrame);
    return tab;
}

QWidget *frmCarOptions::accelTab()
{
    auto *tab = new QWidget;
    auto *frame = new QGroupBox(QStringLiteral("Accelerometer Configuration"), tab);
    AutoZeroAccelerometers = new WrappedCheckBox(QStringLiteral("AutoZeroAccelerometers"),
                                                 QStringLiteral("Auto-Zero Accelerometers Before Each Run"), frame);
    ReverseAccels = new WrappedCheckBox(
        QStringLiteral("ReverseAccels"),
        QStringLiteral("Reverse accelerometers (only use if device was mounted 'backwards')"), frame);
    ManualAngleFrame = new QFrame(frame);
    ManualAngleFrame->setObjectName(QStringLiteral("ManualAngleFrame"));
    ManualAngleFrame->setFrameShape(QFrame::StyledPanel);
    LatAccelOffset = boundBox(QStringLiteral("LatAccelOffset"), m_model.LatAccelOffset, ManualAngleFrame);
    LongAccelOffset = boundBox(QStringLiteral("LongAccelOffset"), m_model.LongAccelOffset, ManualAngleFrame);
    CalcOffsets = new QPushButton(QStringLiteral("Calc Offsets"), ManualAngleFrame);
    CalcOffsets->setObjectName(QStringLiteral("CalcOffsets"));
    // Pressing Enter in the offset boxes keeps pressing OK rather than this button.
    CalcOffsets->setAutoDefault(false);
    CalcOffsets->setToolTip(
        QStringLiteral("Calculate The Accelerometer Offsets Based On The First Second Of The Current Run"));
    auto *angles = new QGridLayout(ManualAngleFrame);
    angles->addWidget(label(QStringLiteral("Lateral Offset Angle [Degrees]"), ManualAngleFrame), 0, 0);
    angles->addWidget(LatAccelOffset, 0, 1);
    angles->addWidget(label(QStringLiteral("Longitudinal Offset Angle [Degrees]"), ManualAngleFrame), 1, 0);
    angles->addWidget(LongAccelOffset, 1, 1);
    angles->addWidget(CalcOffsets, 2, 0);
    angles->addWidget(label(QStringLiteral("Calculate The Offset Angles Based On Current Run"), ManualAngleFrame), 2,
                      1);
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(AutoZeroAccelerometers);
    inner->addWidget(ReverseAccels);
    inner->addWidget(ManualAngleFrame);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    layout->addStretch(1);
    // The frame and its three controls are registered one by one, so the model's states can hide
    // or disable each of them.
    for (QWidget *w : std::initializer_list<QWidget *>{ManualAngleFrame, LatAccelOffset, LongAccelOffset, CalcOffsets})
        m_controls.add(w);
    return tab;
}

QWidget *frmCarOptions::constantsTab()
{
    auto *tab = new QWidget;
    auto *details = new QGroupBox(QStringLiteral("Car Details"), tab);
    CarMass = boundBox(QStringLiteral("CarMass"), m_model.CarMass, details);
    RollingVal = boundBox(QStringLiteral("RollingVal"), m_model.RollingVal, details);
    CdaVal = boundBox(QStringLiteral("CdaVal"), m_model.CdaVal, details);
    auto *grid = new QGridLayout(details);
    grid->addWidget(label(QStringLiteral("Vehicle Mass [kg]"), details), 0, 0);
    grid->addWidget(CarMass, 0, 1);
    grid->addWidget(label(QString::fromUtf8("Rolling Resistance [N/m\u00b2]"), details), 1, 0);
    grid->addWidget(RollingVal, 1, 1);
    grid->addWidget(label(QString::fromUtf8("CdA (Aerodynamic Drag) [m\u00b2]"), details), 2, 0);
    grid->addWidget(CdaVal, 2, 1);

    auto *constants = new QGroupBox(QStringLiteral("Car Constants (For use in user defined variables)"), tab);
    // Ten rows, one per car constant; the name cells are filled in showModel.
    MSFlexGridConstants = nameValueGrid(QStringLiteral("MSFlexGridConstants"), 10, constants);
    // A click in the value column edits that row's value.
    MSFlexGridConstants->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                         QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    // All ten constants in view.
    MSFlexGridConstants->setMinimumHeight(MSFlexGridConstants->verticalHeader()->defaultSectionSize() * 10 +
                                          2 * MSFlexGridConstants->frameWidth() + 4);
    auto *inner = new QVBoxLayout(constants);
    inner->addWidget(MSFlexGridConstants);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(details);
    layout->addWidget(constants);
    return tab;
}

void frmCarOptions::showModel()
{
    const VehicleOptionsModel &m = m_model;
    for (size_t g = 0; g < 7; ++g)
        GearRatioVal[g]->setText(m.GearRatioVal[g]);
    FinalDriveRat->setText(m.FinalDriveRat);
    IgntionPulsesRev->setText(m.IgntionPulsesRev);
    WheelPulsesRev->setText(m.WheelPulsesRev);
    DrivenRollingCircVal->setText(m.DrivenRollingCircVal);
    WheelSpeedFormulaTxtBox->setText(m.WheelSpeedFormulaTxtBox);
    LatAccelOffset->setText(m.LatAccelOffset);
    LongAccelOffset->setText(m.LongAccelOffset);
    CarMass->setText(m.CarMass);
    RollingVal->setText(m.RollingVal);
    CdaVal->setText(m.CdaVal);
    AutoZeroAccelerometers->box()->setChecked(m.AutoZeroAccelerometers);
    ReverseAccels->box()->setChecked(m.ReverseAccels);
    UseWheelForRpm->box()->setChecked(m.UseWheelForRpm);
    {
        // Without the blocker each setItem would emit itemChanged and copy the texts straight back
        // into Constants.
        const QSignalBlocker block(MSFlexGridConstants);
        for (int i = 0; i < 10; ++i) {
            // Labels count from 1 while rows count from 0: row 0 shows constantLabel(1).
            MSFlexGridConstants->setItem(i, 0, fixedCell(VehicleOptionsModel::constantLabel(i + 1)));
            MSFlexGridConstants->setItem(i, 1, new QTableWidgetItem(m.Constants[size_t(i)]));
        }
    }
    // Four rows are always filled: names past the fourth are not shown, and missing ones leave
    // blank rows.
    for (int i = 0; i < 4; ++i) {
        const bool filled = i < int(m.VarNames.size());
        MSFlexGridVarNames->setItem(i, 0, fixedCell(filled ? m.VarNames[size_t(i)].first : QString()));
        MSFlexGridVarNames->setItem(i, 1, new QTableWidgetItem(filled ? m.VarNames[size_t(i)].second : QString()));
    }
    SSTab1->setCurrentIndex(m.currentTab);
    // The control states are applied after every value, so they decide the final visibility and
    // enabled state.
    m_controls.apply(m.controls, SSTab1);
}

void frmCarOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Name columns 2000 twips wide; the value columns take the rest.
    for (QTableWidget *grid : {MSFlexGridConstants, MSFlexGridVarNames})
        grid->setColumnWidth(0, twipsToPixelsX(grid, 2000));
}

void ShowCarOptions(AppContext &ctx, QWidget *owner)
{
    // Any loaded window of this name is asked to close before the new one is built.
    ctx.windows.closeIfLoaded(QStringLiteral("frmCarOptions"));
    // The dialog lives on the stack and exec blocks until it closes, so the window and its model
    // are destroyed when this function returns.
    frmCarOptions dialog(ctx, owner);
    dialog.exec();
}
