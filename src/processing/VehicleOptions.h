#pragma once

#include "processing/OptionDialog.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

class AppContext;

// The vehicle options dialog (frmCarOptions) without its window: the texts
// of its boxes and grids, its ticks, and what its controls show, filled from
// the vehicle options file and written back on OK. The file's keys are read
// and written as they stand; no range is checked here.
class VehicleOptionsModel : public OptionDialogModel {
public:
    VehicleOptionsModel() : OptionDialogModel(QStringLiteral("frmCarOptions")) {}

    std::array<QString, 7> GearRatioVal; // 1st to 7th gear
    QString FinalDriveRat;
    QString IgntionPulsesRev;
    QString WheelPulsesRev;
    QString DrivenRollingCircVal;
    QString WheelSpeedFormulaTxtBox;
    QString LatAccelOffset;
    QString LongAccelOffset;
    QString CarMass;
    QString RollingVal;
    QString CdaVal;
    bool AutoZeroAccelerometers = false;
    bool ReverseAccels = false;
    bool UseWheelForRpm = false;
    // MSFlexGridConstants: column 1 of rows 0..9 ("Car Constant1".."Car Constant10").
    std::array<QString, 10> Constants;
    // MSFlexGridVarNames (TK7 build): "VAR_38".."VAR_41" and the channels' names.
    std::vector<std::pair<QString, QString>> VarNames;

    // The name column of the constants grid: "Car Constant 1 [-]" ...
    static QString constantLabel(int i);

    // The dialog's load: every value from the file, the build's option
    // limits, the reactions of the two check boxes.
    void Form_Load(AppContext &ctx);
    // Reactions to a change of the tick (the window calls them after the user
    // changed it; the load and the option limits call them themselves).
    void AutoZeroAccelerometers_Click();
    void UseWheelForRpm_Click();
    // The offset angles from the start of run 1 into the two offset boxes
    // ("0.000" when run 1 cannot give them); nothing is written.
    void CalcOffsets_Click(AppContext &ctx);
    // Writes every key of the build and tells the user to reprocess, then
    // closes. When the keys cannot be written the user is told so and the
    // dialog stays open (false).
    bool Okay_Click(AppContext &ctx);

protected:
    void setTick(const QString &control, int element, bool on) override;
};
