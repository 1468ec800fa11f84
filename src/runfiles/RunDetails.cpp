/*
 * Handlers for three per-run dialogs, each looking up one RunRecord in the context's store by
 * RunNumber every time it runs. The activate and load handlers fill the text members the window
 * shows. Edits in those boxes reach the record only through the OK handlers. Every handler runs
 * inside trapErrors under its own name. The vehicle picker writes its answer only through the
 * reference it was given.
 */
#include "runfiles/RunDetails.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/RunStore.h"

void RunDetails::Form_Activate()
{
    // Each activation reloads both boxes from the record, replacing any text typed but not
    // confirmed.
    trapErrors(m_ctx, "Form_Activate", [&] {
        const RunRecord &run = m_ctx.store.run(RunNumber);
        RunDetailsBox = run.Notes;
        UserRunDetailsBox = run.UserComments;
    });
}

void RunDetails::Okay_Click()
{
    // RunDetailsBox is never written back, so the processing notes stay as they were.
    trapErrors(m_ctx, "Okay_Click", [&] { m_ctx.store.run(RunNumber).UserComments = UserRunDetailsBox; });
}

void SetAmbientConditions::Form_Activate()
{
    trapErrors(m_ctx, "Form_Activate", [&] {
        RunRecord &run = m_ctx.store.run(RunNumber);
        // Zero counts as unset. Only temperature and pressure get a default; a humidity of 0 is
        // shown as 0.
        if (run.AmbientTemperature == 0)
            run.AmbientTemperature = 30;
        if (run.AmbientPressure == 0)
            run.AmbientPressure = 101;
        const QString point = kv::userDecimalPoint();
        AmbientTempTxt = kv::generalNumber(run.AmbientTemperature, point);
        AmbientRhTxt = kv::generalNumber(run.AmbientHumidity, point);
        AmbientPressTxt = kv::generalNumber(run.AmbientPressure, point);
    });
}

bool SetAmbientConditions::OkBtn_Click()
{
    bool close = false;
    trapErrors(m_ctx, "OkBtn_Click", [&] {
        m_ctx.DebugLog(QStringLiteral("setting ambient conditions-----------------------------------------"));
        // Each entry holds a box's text, its inclusive range and its message. value is filled in
        // the loop so the stores below reuse the parsed numbers.
        struct Check {
            QString text;
            double low, high;
            const char *message;
            double value = 0;
        };
        Check checks[] = {
            {AmbientTempTxt, -30, 50, "The specified ambient temperature is outside the allowable range"},
            {AmbientPressTxt, 80, 120, "The specified ambient pressure is outside the allowable range"},
            {AmbientRhTxt, 0, 150, "The specified ambient relative humidity is outside the allowable range"},
        };
        for (Check &c : checks) {
            c.value = kv::GetVal(c.text);
            // With temperature "55" and valid pressure and humidity, the first check fails at 55 >
            // 50. The message is shown, the lambda returns, close stays false and nothing is
            // stored.
            if (c.value < c.low || c.value > c.high) {
                NormOkOnly(m_ctx, QLatin1String(c.message));
                return;
            }
        }
        // Reached only when all three pass, so a refused OK leaves all three fields as they were.
        // The doubles are narrowed to float.
        RunRecord &run = m_ctx.store.run(RunNumber);
        run.AmbientTemperature = static_cast<float>(checks[0].value);
        run.AmbientPressure = static_cast<float>(checks[1].value);
        run.AmbientHumidity = static_cast<float>(checks[2].value);
        close = true;
    });
    // Also false when trapErrors catches an error before close is set.
    return close;
}

void SelectKm60Car::Form_Load()
{
    // Set before trapErrors, so the caller sees -1 even if loading fails.
    m_selected = -1;
    trapErrors(m_ctx, "Form_Load", [&] {
        CarNumberCmbo.clear();
        // Entry n reads the key Car(n-1)Name, so entry 1 shows Car0Name. The list position then
        // equals the vehicle index that RunManager stores as CarFile.
        for (int n = 1; n <= 4; ++n)
            CarNumberCmbo << QStringLiteral("Vehicle ") + QString::number(n) + QStringLiteral(" : ") +
                                 GetConfigString(m_ctx, m_ctx.paths.CarCfgPath,
                                                 QStringLiteral("Car") + QString::number(n - 1) + QStringLiteral("Name"));
        ListIndex = 0;
    });
}

void SelectKm60Car::Okaybtn_Click()
{
    trapErrors(m_ctx, "Okaybtn_Click", [&] {
        // A ListIndex outside 0 to size-1, such as -1 when nothing is chosen, gives -1.
        m_selected = ListIndex >= 0 && ListIndex < CarNumberCmbo.size() ? ListIndex : -1;
    });
}
