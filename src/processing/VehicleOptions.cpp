/*
 * Loads the car configuration into the vehicle options dialog's text fields and ticks, then saves
 * them back. Form_Load registers with the context first, reads every value as text through number,
 * and sets the ticks so that the frames' visibility and enabling follow them. On TK7 it also fills
 * the formula helper's channel names and the wheel-speed formula. Okay_Click gathers every key,
 * including the build-specific ones, into a single SetConfigs call. The dialog closes only when
 * TellOptionsSaved accepts the result.
 */
#include "processing/VehicleOptions.h"

#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/Notices.h"
#include "core/OptionLimits.h"
#include "processing/Accelerometers.h"

namespace {

// Index g holds the key for gear g+1.
const QString kGearKeys[7] = {QStringLiteral("GearRatioVal1"), QStringLiteral("GearRatioVal2"),
                              QStringLiteral("GearRatioVal3"), QStringLiteral("GearRatioVal4"),
                              QStringLiteral("GearRatioVal5"), QStringLiteral("GearRatioVal6"),
                              QStringLiteral("GearRatioVal7")};

QString constantKey(int i) { return QStringLiteral("Car Constant%1").arg(i); }

// Always three decimals, so 1.5 gives "1.500".
QString angleText(float degrees) { return QString::number(double(degrees), 'f', 3); }

} // namespace

// Also supplies the CAR_i descriptions in the user channel editor's constants grid.
QString VehicleOptionsModel::constantLabel(int i) { return QStringLiteral("Car Constant %1 [-]").arg(i); }

void VehicleOptionsModel::Form_Load(AppContext &ctx)
{
    registerIn(ctx);
    const QString &car = ctx.paths.CarCfgPath;
    // Each setting is turned into its text form for an edit field.
    auto number = [&](const QString &key) { return kv::configNumber(GetConfig(ctx, car, key)); };

    ShowPleaseWait(ctx, QStringLiteral("Checking Configuration"));
    ctx.events().yield();
    currentTab = 0;
    for (int g = 0; g < 7; ++g)
        GearRatioVal[size_t(g)] = number(kGearKeys[g]);
    FinalDriveRat = number(QStringLiteral("FinalDriveRat"));
    IgntionPulsesRev = number(QStringLiteral("IgntionPulsesRev"));
    CdaVal = number(QStringLiteral("CdaVal"));
    RollingVal = number(QStringLiteral("RollingVal"));
    CarMass = number(QStringLiteral("CarMass"));

    // Setting a tick runs its box's reaction only when the tick changes; the
    // boxes start unticked.
    if (tickOf(GetConfig(ctx, car, QStringLiteral("AutoZeroAccelerometers")))) {
        AutoZeroAccelerometers = true;
        AutoZeroAccelerometers_Click();
    }
    LatAccelOffset = number(QStringLiteral("LatAccelOffset"));
    LongAccelOffset = number(QStringLiteral("LongAccelOffset"));
    // ReverseAccels has no reaction, so a plain assignment is enough.
    ReverseAccels = tickOf(GetConfig(ctx, car, QStringLiteral("ReverseAccels")));
    // The -1 index is ignored. The reaction runs only when the tick changes from its unticked
    // start.
    if (tickOf(GetConfig(ctx, car, QStringLiteral("UseWheelForRpm"))))
        setTick(QStringLiteral("UseWheelForRpm"), -1, true);

    // Only here: the typed angles can be edited and calculated while the
    // angles are not measured at every run.
    for (const char *c : {"LatAccelOffset", "LongAccelOffset", "CalcOffsets"})
        controls.setEnabled(QString::fromLatin1(c), -1, !AutoZeroAccelerometers);

    // Constants[i-1] holds Car Constant i.
    for (int i = 1; i <= 10; ++i)
        Constants[size_t(i - 1)] = number(constantKey(i));
    WheelPulsesRev = number(QStringLiteral("WheelPulsesRev"));
    DrivenRollingCircVal = number(QStringLiteral("DrivenRollingCircVal"));

    VarNames.clear();
    if (ctx.flags.HardwareTK7) {
        // The four channels from Frequency1 onwards are listed under their formula names, for
        // example "VAR_05" for channel 5.
        for (int c = ch::Frequency1; c <= ch::Frequency1 + 3; ++c)
            VarNames.emplace_back(QStringLiteral("VAR_%1").arg(c, 2, 10, QLatin1Char('0')), ctx.vars.entry(c).Name);
        WheelSpeedFormulaTxtBox = GetConfigString(ctx, car, QStringLiteral("WheelSpeedFormula"));
    }

    // Applied after all values are loaded.
    ApplyHardwareOptionLimits(ctx);
    // Called even when unticked, so on TK40 the frame's visibility matches the tick.
    UseWheelForRpm_Click();
    HidePleaseWait(ctx);
}

void VehicleOptionsModel::AutoZeroAccelerometers_Click()
{
    controls.setVisible(QStringLiteral("ManualAngleFrame"), -1, !AutoZeroAccelerometers);
}

void VehicleOptionsModel::UseWheelForRpm_Click()
{
    // The wheel-speed input cannot measure the wheels while it carries the
    // engine-speed signal.
    if (m_ctx && m_ctx->flags.HardwareTK40)
        controls.setVisible(QStringLiteral("TK40WheelSpdFrame"), -1, !UseWheelForRpm);
}

// The index argument is not used. The first two ticks run their reaction only when their value
// changes.
void VehicleOptionsModel::setTick(const QString &control, int, bool on)
{
    if (control == QLatin1String("UseWheelForRpm") && UseWheelForRpm != on) {
        UseWheelForRpm = on;
        UseWheelForRpm_Click();
    } else if (control == QLatin1String("AutoZeroAccelerometers") && AutoZeroAccelerometers != on) {
        AutoZeroAccelerometers = on;
        AutoZeroAccelerometers_Click();
    } else if (control == QLatin1String("ReverseAccels")) {
        ReverseAccels = on;
    }
}

void VehicleOptionsModel::CalcOffsets_Click(AppContext &ctx)
{
    float lat = 0, lon = 0;
    CalculateAccelAngles(ctx, lat, lon);
    // The calculated angles only fill the fields: nothing is stored until OK.
    LatAccelOffset = angleText(lat);
    LongAccelOffset = angleText(lon);
}

bool VehicleOptionsModel::Okay_Click(AppContext &ctx)
{
    ShowPleaseWait(ctx, QStringLiteral("Saving Configuration"));
    std::vector<ConfigSetting> keys;
    for (int g = 0; g < 7; ++g)
        keys.push_back({kGearKeys[g], typedNumber(GearRatioVal[size_t(g)])});
    keys.push_back({QStringLiteral("FinalDriveRat"), typedNumber(FinalDriveRat)});
    // TK40 saves its wheel pulses and circumference, and TK7 saves its formula instead. Other
    // builds save neither.
    if (ctx.flags.HardwareTK40) {
        keys.push_back({QStringLiteral("WheelPulsesRev"), typedNumber(WheelPulsesRev)});
        keys.push_back({QStringLiteral("DrivenRollingCircVal"), typedNumber(DrivenRollingCircVal)});
    } else if (ctx.flags.HardwareTK7) {
        keys.push_back({QStringLiteral("WheelSpeedFormula"), WheelSpeedFormulaTxtBox});
    }
    keys.push_back({QStringLiteral("IgntionPulsesRev"), typedNumber(IgntionPulsesRev)});
    keys.push_back({QStringLiteral("CdaVal"), typedNumber(CdaVal)});
    keys.push_back({QStringLiteral("RollingVal"), typedNumber(RollingVal)});
    keys.push_back({QStringLiteral("CarMass"), typedNumber(CarMass)});
    // Ticks are stored as 1 or 0.
    keys.push_back({QStringLiteral("AutoZeroAccelerometers"), AutoZeroAccelerometers ? 1.0f : 0.0f});
    keys.push_back({QStringLiteral("LongAccelOffset"), typedNumber(LongAccelOffset)});
    keys.push_back({QStringLiteral("LatAccelOffset"), typedNumber(LatAccelOffset)});
    keys.push_back({QStringLiteral("ReverseAccels"), ReverseAccels ? 1.0f : 0.0f});
    keys.push_back({QStringLiteral("UseWheelForRpm"), UseWheelForRpm ? 1.0f : 0.0f});
    for (int i = 1; i <= 10; ++i)
        keys.push_back({constantKey(i), typedNumber(Constants[size_t(i - 1)])});
    // Every key goes into one write of the car file.
    const bool written = SetConfigs(ctx, ctx.paths.CarCfgPath, keys);
    HidePleaseWait(ctx);
    // When TellOptionsSaved returns false, the dialog stays open and the method returns false.
    if (!TellOptionsSaved(ctx, written))
        return false;
    close();
    return true;
}
