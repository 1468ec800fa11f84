/*
 * Narrows the option dialogs and the main window to what the build's hardware family and vehicle
 * type allow, and forces the matching configuration keys. ApplyHardwareOptionLimits works through
 * the family switch, then the vehicle switch, then the debug menu item. It ends by calling
 * ApplyCommonOptionLimits, so the common limits are applied last and win where they touch the same
 * control or key. Each window is looked up once and wrapped in Controls. When a window is not
 * loaded its control changes are dropped, but the SetConfig writes still happen, so the keys are
 * limited even when no dialog is open.
 */
#include "core/OptionLimits.h"

#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"

namespace {

// Applies control changes to a window only while it is loaded.
struct Controls {
    // The loaded window, or null when it is not loaded; with null every call on this wrapper does
    // nothing.
    ManagedWindow *window;
    void operator()(const char *control, int element, ControlChange change) const
    {
        if (window)
            window->changeControl(QString::fromLatin1(control), element, change);
    }
    // Makes one page of the window's SSTab1 tab control unavailable, passing the page index as the
    // element.
    void tabOff(int tab) const { (*this)("SSTab1", tab, ControlChange::TabUnavailable); }
};

} // namespace

void ApplyHardwareOptionLimits(AppContext &ctx)
{
    const Controls analysis{ctx.windows.loaded(QStringLiteral("frmAnalysisOptions"))};
    const Controls car{ctx.windows.loaded(QStringLiteral("frmCarOptions"))};
    const QString &acfg = ctx.paths.AnalysisCfgPath;
    const QString &ccfg = ctx.paths.CarCfgPath;
    const BuildFlags &f = ctx.flags;

    // The family limits come before the vehicle limits, so where both touch a control the
    // vehicle's change is the one that stays. For example, TK7WheelSpdFrame is shown for TK7 but
    // hidden again for Boat.
    switch (f.family()) {
    case Family::TK40:
        car("TK7WheelSpdFrame", -1, ControlChange::Hide);
        break;
    case Family::KM60:
        analysis.tabOff(3);
        SetConfig(ctx, acfg, QStringLiteral("TrustAccels"), 0);
        SetConfig(ctx, acfg, QStringLiteral("UseRawGPSData"), 0);
        break;
    case Family::TK7:
        car("TK7WheelSpdFrame", -1, ControlChange::Show);
        car("TK40WheelSpdFrame", -1, ControlChange::Hide);
        // Hiding the checkbox and unticking it, together with the key write below, keeps the
        // dialog and the car configuration file in step.
        car("UseWheelForRpm", -1, ControlChange::Hide);
        car("UseWheelForRpm", -1, ControlChange::Untick);
        SetConfig(ctx, ccfg, QStringLiteral("UseWheelForRpm"), 0);
        break;
    case Family::KW60:
        car("TK7WheelSpdFrame", -1, ControlChange::Hide);
        car("TK40WheelSpdFrame", -1, ControlChange::Hide);
        car("UseWheelForRpm", -1, ControlChange::Hide);
        car("UseWheelForRpm", -1, ControlChange::Untick);
        SetConfig(ctx, ccfg, QStringLiteral("UseWheelForRpm"), 0);
        break;
    case Family::None:
        break;
    }

    switch (f.vehicle()) {
    case Vehicle::Car:
        break;
    case Vehicle::Kart:
        // A kart loses analysis tabs 1 and 2. The two GPS and accelerometer boxes are disabled,
        // hidden and unticked, and their keys are forced to 0 below.
        analysis.tabOff(1);
        analysis.tabOff(2);
        for (const char *box : {"UseRawGpsData", "TrustAccels"}) {
            analysis(box, -1, ControlChange::Disable);
            analysis(box, -1, ControlChange::Hide);
            analysis(box, -1, ControlChange::Untick);
        }
        car("UseWheelForRpm", -1, ControlChange::Hide);
        car("UseWheelForRpm", -1, ControlChange::Untick);
        // DistanceMode 1 stands, because ApplyCommonOptionLimits rewrites DistanceMode only when
        // it reads exactly 0.
        SetConfig(ctx, acfg, QStringLiteral("DistanceMode"), 1);
        SetConfig(ctx, acfg, QStringLiteral("TrustAccels"), 0);
        SetConfig(ctx, acfg, QStringLiteral("UseRawGPSData"), 0);
        SetConfig(ctx, ccfg, QStringLiteral("UseWheelForRpm"), 0);
        break;
    case Vehicle::Bike:
        analysis.tabOff(1);
        analysis.tabOff(3);
        SetConfig(ctx, acfg, QStringLiteral("TrustAccels"), 0);
        SetConfig(ctx, acfg, QStringLiteral("UseRawGPSData"), 1);
        break;
    case Vehicle::Boat:
        analysis.tabOff(1);
        analysis.tabOff(3);
        car("TK7WheelSpdFrame", -1, ControlChange::Hide);
        car("TK40WheelSpdFrame", -1, ControlChange::Hide);
        car.tabOff(0);
        SetConfig(ctx, acfg, QStringLiteral("TrustAccels"), 0);
        SetConfig(ctx, acfg, QStringLiteral("UseRawGPSData"), 1);
        break;
    case Vehicle::None:
        break;
    }

    // The main window is looked up separately from the dialogs above, and only here.
    const Controls main{ctx.windows.loaded(QStringLiteral("frmMain"))};
    // The raw export item is both visible and enabled only in DebugMode; otherwise it is hidden
    // and disabled.
    main("MnuExportRaw", -1, f.DebugMode ? ControlChange::Show : ControlChange::Hide);
    main("MnuExportRaw", -1, f.DebugMode ? ControlChange::Enable : ControlChange::Disable);

    // The common limits must run after the family and vehicle limits so their settings take
    // precedence.
    ApplyCommonOptionLimits(ctx);
}

void ApplyCommonOptionLimits(AppContext &ctx)
{
    const Controls main{ctx.windows.loaded(QStringLiteral("frmMain"))};
    const Controls analysis{ctx.windows.loaded(QStringLiteral("frmAnalysisOptions"))};
    const Controls car{ctx.windows.loaded(QStringLiteral("frmCarOptions"))};
    const QString &acfg = ctx.paths.AnalysisCfgPath;

    main("mnuRefOptions", -1, ControlChange::Hide);
    // The wheel speed channels are marked unavailable in the channel table for every build,
    // whatever the dialogs show.
    ctx.vars.entry(ch::WheelSpeedMph).Available = false;
    ctx.vars.entry(ch::WheelSpeedKph).Available = false;
    analysis("PowerSpeedFrame", -1, ControlChange::Hide);
    analysis("PowerSpeedFrame", -1, ControlChange::Disable);
    SetConfig(ctx, acfg, QStringLiteral("PowerSpeedSource"), 1);
    // Option 0 of DistanceOption is hidden and disabled, so the stored mode is moved off 0 below.
    analysis("DistanceOption", 0, ControlChange::Hide);
    analysis("DistanceOption", 0, ControlChange::Disable);
    // Only a stored DistanceMode of exactly 0 is changed, to 1; any other value is kept.
    if (GetConfig(ctx, acfg, QStringLiteral("DistanceMode")) == 0.0f)
        SetConfig(ctx, acfg, QStringLiteral("DistanceMode"), 1);
    SetConfig(ctx, acfg, QStringLiteral("MappingMode"), 0);
    analysis("MappingSourceFrame", -1, ControlChange::Hide);
    // Ticks option 0 of MappingMode to match the MappingMode key written as 0 just above.
    analysis("MappingMode", 0, ControlChange::Tick);
    analysis("AllDataOntoTrack", -1, ControlChange::Hide);
    SetConfig(ctx, acfg, QStringLiteral("AllDataOntoTrack"), 0);
    car("TK40WheelSpdFrame", -1, ControlChange::Hide);
    car("TK40WheelSpdFrame", -1, ControlChange::Disable);
}
