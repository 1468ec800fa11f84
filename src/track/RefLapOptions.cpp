/*
 * Holds the logic of a dialog that picks the reference lap's run and the number of lap beacons.
 * form_load fills the run name list, its zero-based selection and the beacon text from the store,
 * or one placeholder entry when no runs are loaded. Okay_Click checks the count, writes it to the
 * analysis config and stores run and count, asking first whether all loaded runs may be
 * reprocessed and reprocessing them after closing. closeDialog and the reprocess hook are optional
 * callbacks, tested before each call, and every handler runs inside trapErrors under its own name.
 */
#include "track/RefLapOptions.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/OptionWrites.h"

namespace track {

namespace {

// The beacon matching needs two beacons a lap to tell laps apart, and every
// lap's passes are kept in a table sized by the count.
constexpr double kFewestBeacons = 2;
constexpr double kMostBeacons = 100;

} // namespace

// A copy of the text goes to kv::GetVal, so the caller's text is left as it was; kv::Int then cuts
// the value read from it to a whole number.
double RefLapOptions::beaconCount(const QString &text)
{
    QString typed = text;
    return kv::Int(kv::GetVal(typed));
}

void RefLapOptions::form_load()
{
    trapErrors(m_ctx, "form_load", [&] {
        const RunStore &s = m_ctx.store;
        runNames.clear();
        selected = -1;
        if (s.NumRuns > 0) {
            for (int32_t r = 1; r <= s.NumRuns; ++r)
                runNames << s.run(r).Name;
            // Run r sits at list index r - 1; a stored run outside 1 to NumRuns leaves the list
            // with no selection (-1).
            const int32_t run = s.ReferenceLap.Run;
            if (run >= 1 && run <= s.NumRuns)
                selected = run - 1;
        } else {
            // The placeholder is selected at index 0, so Ok with no runs loaded takes run 1.
            runNames << QStringLiteral("No Runs Loaded");
            selected = 0;
        }
        beaconsText = QString::number(s.ReferenceLap.BeaconsPerLap);
    });
}

void RefLapOptions::Okay_Click()
{
    trapErrors(m_ctx, "Okay_Click", [&] {
        RunStore &s = m_ctx.store;
        // With no selection (-1) this gives run 0.
        const int32_t run = selected + 1;
        const double beacons = beaconCount(beaconsText);
        const bool newCount = beacons != double(s.ReferenceLap.BeaconsPerLap);
        // When neither run nor count changed, the dialog closes without checking the range or
        // writing anything.
        if (run == s.ReferenceLap.Run && !newCount) {
            if (closeDialog)
                closeDialog();
            return;
        }
        // Both limits are allowed; for example "150" reads as 150 and is refused, and the dialog
        // stays open.
        if (beacons < kFewestBeacons || beacons > kMostBeacons) {
            NormOkOnly(m_ctx, QStringLiteral("The number of lap beacons must be between 2 and 100"));
            return;
        }
        // The run lives in memory only; a new count must reach the file, or
        // the next clear of the analysis would read the old one back.
        if (newCount && !ConfigWritesAllowed(m_ctx)) {
            TellConfigNotWritten(m_ctx);
            return;
        }
        // The prompt appears only when runs are loaded; any answer but Yes leaves the dialog open
        // with nothing stored.
        const bool reprocess = s.NumRuns > 0;
        if (reprocess &&
            m_ctx.prompts().ask(QStringLiteral("This will require that all the runs are\nreprocessed. Do you wish to "
                                               "continue?"),
                                QStringLiteral("Reprocess Data"), Buttons::YesNo, Icon::Question) != Answer::Yes)
            return;

        const auto count = static_cast<int32_t>(beacons);
        // The count is written even when only the run changed, but a failed write stops the change
        // only when the count is new.
        const bool written =
            SetConfig(m_ctx, m_ctx.paths.AnalysisCfgPath, QStringLiteral("NumOfBeacons"), float(count));
        if (newCount && !written) {
            TellConfigNotWritten(m_ctx);
            return;
        }
        // The store changes only after the write has been tried, and the dialog closes before the
        // reprocessing starts.
        s.ReferenceLap.Run = run;
        s.ReferenceLap.BeaconsPerLap = count;
        if (closeDialog)
            closeDialog();
        if (reprocess && m_ctx.hooks.ReprocessAllRuns)
            m_ctx.hooks.ReprocessAllRuns(m_ctx);
    });
}

void RefLapOptions::Cancel_Click()
{
    trapErrors(m_ctx, "Cancel_Click", [&] {
        if (closeDialog)
            closeDialog();
    });
}

} // namespace track
